// The "Delete Task and Files" confirmation and its summary card.

#include "Features/Torrents/Views/TaskList/DeleteTaskAndFilesAlert.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vx {
namespace {

    TEST(DeleteTaskAndFilesAlertAccessoryView, KeepsItsWidthAndAtMostTwoNameLines)
    {
        const DeleteTaskAndFilesAlertAccessoryView shortName({ "Movie", "3 items", "1.2 GB" });
        // 60 letters, one space and 30 letters: 91 characters with a single place to break between
        // words. The greater height checked below shows that they need a second line at the card's
        // width.
        const DeleteTaskAndFilesAlertAccessoryView twoLines(
            { QString(60, QLatin1Char('a')) + " " + QString(30, QLatin1Char('b')), "Folder", "4.0 GB" });
        // 200 times five characters make 1000, far past two lines, so a height equal to that of
        // the two-line card can only come from cutting the name.
        const DeleteTaskAndFilesAlertAccessoryView longName({ QString("word ").repeated(200), "Folder", "4.0 GB" });
        EXPECT_EQ(shortName.width(), 360);
        EXPECT_EQ(longName.width(), 360);
        EXPECT_GT(twoLines.height(), shortName.height());
        // Past two lines the name is cut, so the card grows no further.
        EXPECT_EQ(longName.height(), twoLines.height());
    }

    TEST(DeleteTaskAndFilesAlert, ReturnAndEscapeCancelAndOnlyDeleteAccepts)
    {
        struct Case {
            const char* name;
            std::function<void(DeleteTaskAndFilesAlert&)> act;
            int result;
        };
        const Case cases[] = {
            { "Return with Delete focused",
                [](DeleteTaskAndFilesAlert& alert) {
                    // Focus on Delete is the hard case for Return: in a QDialog a focused push
                    // button normally becomes the default one, which Return would press. The key
                    // goes to the dialog itself, so the dialog's own handling decides the result.
                    alert.deleteButton()->setFocus();
                    QTest::keyClick(&alert, Qt::Key_Return);
                },
                QDialog::Rejected },
            { "Escape", [](DeleteTaskAndFilesAlert& alert) { QTest::keyClick(&alert, Qt::Key_Escape); },
                QDialog::Rejected },
            { "click on Delete",
                [](DeleteTaskAndFilesAlert& alert) { QTest::mouseClick(alert.deleteButton(), Qt::LeftButton); },
                QDialog::Accepted },
        };
        for (const Case& c : cases) {
            DeleteTaskAndFilesAlert alert(TorrentDeleteFilesSummary { "Movie", "3 items", "1.2 GB" });
            ASSERT_TRUE(alert.accessory()) << c.name;
            alert.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
            // The spy has to be connected before the action runs: the count is read right after
            // it, with no wait in between, so the dialog must finish within the key press or
            // click.
            QSignalSpy finished(&alert, &QDialog::finished);
            c.act(alert);
            // Exactly one finish is expected. The assertion also guards the next line, which reads
            // the result code from the first recorded signal and would fail on an empty list.
            ASSERT_EQ(finished.size(), 1) << c.name;
            EXPECT_EQ(finished[0][0].toInt(), c.result) << c.name;
        }
        // Without a summary there is no card, the question still stands.
        DeleteTaskAndFilesAlert bare(std::nullopt);
        EXPECT_FALSE(bare.accessory());
    }

} // namespace
} // namespace vx
