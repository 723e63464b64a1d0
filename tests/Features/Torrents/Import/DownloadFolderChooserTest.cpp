// The download folder chooser with Qt's own file dialog (what a desktop
// without a platform theme gets; offscreen has no other): the folder typed and
// confirmed comes back, a dialog that goes before it is answered ends every
// wait on it, and the import flow records the end of its modal run either way.

#include "ImportFlowFixture.h"

#include "Features/Torrents/Views/Import/DownloadFolderChooser.h"
#include "support/TestSandbox.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

namespace vx::test {
namespace {

    // The visible file dialog, wherever it hangs; null when none is open.
    QFileDialog* shownDialog()
    {
        for (QWidget* window : QApplication::allWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // As a user does: types the folder into the name field and presses Return.
    void typeAndConfirm(QFileDialog* dialog, const QString& folder)
    {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(folder);
        QTest::keyClick(name, Qt::Key_Return);
    }

    struct Choice {
        bool ended = false;
        std::optional<QString> folder;
    };

    // Runs the real chooser; `choice` is filled when it ends.
    QCoro::Task<> choose(std::shared_ptr<Choice> choice, QWidget* host, QString startFolder)
    {
        choice->folder = co_await chooseDownloadFolder(host, startFolder);
        choice->ended = true;
    }

    TEST(DownloadFolderChooser, QtsOwnDialogGivesTheConfirmedFolderOrNone)
    {
        TestSandbox sandbox;
        const QString start = sandbox.makeDir(QStringLiteral("start"));
        const QString wanted = sandbox.makeDir(QStringLiteral("wanted"));
        QWidget window;
        window.show();
        struct Case {
            const char* name;
            QWidget* host;
            std::function<void(QFileDialog*)> answer;
            std::optional<QString> folder;
            Qt::WindowModality modality;
            QString startFolder;
            QString shownFolder;
        } cases[] = {
            { "a folder typed, on a window", &window, [&](QFileDialog* d) { typeAndConfirm(d, wanted); }, wanted,
                Qt::WindowModal, start, start },
            { "a folder typed, no window", nullptr, [&](QFileDialog* d) { typeAndConfirm(d, wanted); }, wanted,
                Qt::ApplicationModal, start, start },
            { "Escape, from a folder not made yet", &window, [](QFileDialog* d) { QTest::keyClick(d, Qt::Key_Escape); },
                std::nullopt, Qt::WindowModal, start + QStringLiteral("/Downloads/later"), start },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto choice = std::make_shared<Choice>();
            choose(choice, c.host, c.startFolder);
            QFileDialog* dialog = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog()) != nullptr; }));
            EXPECT_EQ(dialog->windowModality(), c.modality);
            EXPECT_EQ(dialog->parentWidget(), c.host);
            EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(c.shownFolder).canonicalPath());
            c.answer(dialog);
            ASSERT_TRUE(waitUntil([&] { return choice->ended; }));
            EXPECT_EQ(choice->folder, c.folder);
            // Gone with the answer (it deletes itself on close).
            EXPECT_TRUE(waitUntil([] { return shownDialog() == nullptr; }));
        }
    }

    TEST(DownloadFolderChooser, ADialogThatGoesWithItsWindowEndsTheWait)
    {
        auto window = std::make_unique<QWidget>();
        window->show();
        auto choice = std::make_shared<Choice>();
        choose(choice, window.get(), QDir::tempPath());
        ASSERT_TRUE(waitUntil([] { return shownDialog() != nullptr; }));
        window.reset();
        ASSERT_TRUE(waitUntil([&] { return choice->ended; }));
        EXPECT_EQ(choice->folder, std::nullopt);
    }

    class ImportFlowFolderTest : public ImportFlowFixture {
    protected:
        TorrentImportFlowController::Dependencies realChooser()
        {
            TorrentImportFlowController::Dependencies dependencies = flowDependencies();
            dependencies.chooseDownloadFolder = &chooseDownloadFolder;
            dependencies.previewTorrentSwarm
                = [](QString, double) -> QCoro::Task<std::optional<TorrentSwarmDetails>> { co_return std::nullopt; };
            return dependencies;
        }
    };

    // No panel to hang the dialog on: it runs on its own between the two modal
    // breadcrumbs, also when it is destroyed unanswered.
    TEST_F(ImportFlowFolderTest, TheRealChooserSetsTheFolderAndAnUnansweredDialogStillEndsItsModalRun)
    {
        auto store = startedStore();
        TorrentImportFlowController flow(*store, realChooser());
        TorrentImportDraft draft = TorrentImportDraft::makeEmpty(savePath(QStringLiteral("first")));
        draft.source = TorrentImportSource::remoteURL(QUrl(QStringLiteral("https://example.org/a.torrent")));
        flow.present(draft, presentation());
        const auto model = flow.model(flow.sessionIDs().value(0));
        ASSERT_TRUE(model);
        const auto count = [&](const char* name) { return int(breadcrumbNames().count(QString::fromLatin1(name))); };

        model->requestChooseDownloadFolder();
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog()) != nullptr; }));
        EXPECT_EQ(count("modal_presented"), 1);
        delete dialog;
        ASSERT_TRUE(waitUntil([&] { return count("modal_dismissed") == 1; }))
            << breadcrumbNames().join(u' ').toStdString();
        EXPECT_EQ(model->draft().downloadPath, savePath(QStringLiteral("first")));
        EXPECT_TRUE(eventsNamed(QStringLiteral("download_path_changed")).isEmpty());

        const QString chosen = savePath(QStringLiteral("second"));
        QDir().mkpath(chosen);
        model->requestChooseDownloadFolder();
        ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog()) != nullptr; }));
        typeAndConfirm(dialog, chosen);
        ASSERT_TRUE(waitUntil([&] { return model->draft().downloadPath == chosen; }))
            << model->draft().downloadPath.toStdString();
        EXPECT_EQ(eventsNamed(QStringLiteral("download_path_changed")).size(), 1);
        EXPECT_EQ(count("modal_presented"), 2);
        EXPECT_EQ(count("modal_dismissed"), 2);
    }

} // namespace
} // namespace vx::test
