// The drop action the window and the add sheet's zone take: a dragged file
// is read where it lies, so the drop must never be taken as a move, which a
// file manager answers by deleting the file. Real drag and drop events are
// sent to the main window, whose answer is what the source is told.

#include "MainViewFixture.h"

#include "Shared/UI/DropActions.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace vx::test {
namespace {

    TEST(DropAsCopyTest, CopyFirstThenLinkAndNeverAMove)
    {
        struct Case {
            const char* label;
            Qt::DropActions offered;
            bool accepted;
            Qt::DropAction taken;
        };
        const QList<Case> cases = {
            { "copy or move, as a file manager offers", Qt::CopyAction | Qt::MoveAction, true, Qt::CopyAction },
            { "copy, move or link", Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, true, Qt::CopyAction },
            { "move or link", Qt::MoveAction | Qt::LinkAction, true, Qt::LinkAction },
            { "move only", Qt::MoveAction, false, Qt::IgnoreAction },
        };
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/a.torrent")) });
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            // Shift asks for a move wherever the source allows one.
            QDragEnterEvent enter(QPoint(1, 1), c.offered, &data, Qt::LeftButton, Qt::ShiftModifier);
            QDropEvent drop(QPointF(1, 1), c.offered, &data, Qt::LeftButton, Qt::ShiftModifier);
            for (QDropEvent* event : { static_cast<QDropEvent*>(&enter), &drop }) {
                EXPECT_EQ(acceptDropAsCopy(event), c.accepted);
                EXPECT_EQ(event->isAccepted(), c.accepted);
                if (c.accepted) {
                    EXPECT_EQ(event->dropAction(), c.taken);
                }
            }
        }
    }

    class DropAsCopyViewTest : public MainViewFixture { };

    TEST_F(DropAsCopyViewTest, TheWindowTakesAMoveAsACopyAndStillImports)
    {
        QStringList prepared;
        MainView::Dependencies d = dependencies();
        d.import.enqueueFilePreparation = [&](const QString& path, bool) { prepared.append(path); };
        MainView& v = open(d);
        const QString file = sandbox.writeFile(QStringLiteral("Dropped/a.torrent"), "d4:infoe");
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(file) });
        const QPoint at = v.rect().center();
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;

        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(&v, &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(&v, &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
        EXPECT_EQ(prepared, QStringList { file });
        EXPECT_TRUE(QFileInfo::exists(file));

        // A drag that can only move is refused before anything is read.
        QDragEnterEvent moveOnly(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&v, &moveOnly);
        EXPECT_FALSE(moveOnly.isAccepted());
    }

} // namespace
} // namespace vx::test
