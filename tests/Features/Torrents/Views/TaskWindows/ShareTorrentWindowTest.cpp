// The share window over the real store: the link the store builds for a
// restored task, copied through the application's real clipboard.

#include "Features/Torrents/Views/TaskWindows/ShareTorrentWindowPresenter.h"

#include "Shared/UI/Toasts/ToastHost.h"

#include "TaskWindowTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

    // Each test starts with a presenter whose analytics service only records, and with a running
    // store. Whatever the window logs can then be read back from events in order. No window exists
    // until present() succeeds for the first time.
    class ShareTorrentWindowTest : public TaskWindowTest<ShareTorrentWindowPresenter> {
    protected:
        void SetUp() override
        {
            ShareTorrentWindowPresenter::Services services;
            services.logEvent = [this](AnalyticsEvent event, const AnalyticsParameters& parameters) {
                events.append({ event, parameters });
            };
            presenter = std::make_unique<ShareTorrentWindowPresenter>(std::move(services));
            // A fatal failure inside a helper only returns from that helper. The wrapper makes
            // SetUp return as well, and the test body is then skipped instead of running against a
            // store that did not start.
            ASSERT_NO_FATAL_FAILURE(startRunningStore());
        }

        // Looks the toast host up among the window's children at each call. A missing host and a
        // host with no current toast both give nullopt, so a comparison with expected text fails
        // instead of crashing. Call it only after a successful present(), since window() is null
        // before that.
        std::optional<QString> toastMessage() const
        {
            auto* host = presenter->window()->findChild<ToastHost*>();
            if (!host || !host->presenter()->currentToast())
                return std::nullopt;
            return host->presenter()->currentToast()->message;
        }

        QList<std::pair<AnalyticsEvent, AnalyticsParameters>> events;
    };

    TEST_F(ShareTorrentWindowTest, ShowsTheStoresLinkAndCopiesItWithOrWithoutTheMessage)
    {
        const TorrentTaskID id = storeFinishedTask("<b>x");
        runToEnd(store->waitForIdle());
        const std::optional<QUrl> url = store->shareURL(id);
        ASSERT_TRUE(url);
        // Fully encoded, because QUrl's default text form may show percent-encoded characters
        // decoded and would then not match the link.
        const QString link = url->toString(QUrl::FullyEncoded);

        ASSERT_TRUE(presenter->present(id.rawValue, *store));
        QApplication::processEvents();
        QWidget* window = presenter->window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Share Torrent"));
        EXPECT_EQ(window->size(), QSize(400, 358));
        // In Qt a widget has a fixed size when its minimum and maximum are equal.
        EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the share window can be resized";
        EXPECT_EQ(presenter->model().torrentID(), id.rawValue);
        EXPECT_EQ(presenter->model().shareMessage(), TorrentStore::shareMessage());
        EXPECT_EQ(presenter->model().shareLink(), link);
        auto* message = window->findChild<QLabel*>(QStringLiteral("ShareMessage"));
        ASSERT_NE(message, nullptr);
        // QLabel's default format guesses, and would render a text that looks like HTML as rich
        // text.
        EXPECT_EQ(message->textFormat(), Qt::PlainText);
        EXPECT_EQ(message->text(), TorrentStore::shareMessage());
        EXPECT_EQ(logs.count(QStringLiteral("[Share] Share window opened")), 1);
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0].first, AnalyticsEvent::TorrentShareOpened);
        EXPECT_TRUE(events[0].second.isEmpty());

        struct Case {
            QAbstractButton* button;
            QString text;
            QString kind;
            QString toast;
        };
        // The first button copies the message, four line breaks (three blank lines) and the link;
        // the second copies the bare link. The kind is also the value expected in the analytics
        // event.
        const Case cases[] = {
            { presenter->panel()->copyButton(), TorrentStore::shareMessage() + QStringLiteral("\n\n\n\n") + link,
                QStringLiteral("message_and_link"), QStringLiteral("Share message and link copied!") },
            { presenter->panel()->copyLinkButton(), link, QStringLiteral("link"),
                QStringLiteral("Share link copied!") },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind.toStdString());
            // Something else of several kinds was on the clipboard before.
            auto* before = new QMimeData;
            before->setHtml(QStringLiteral("<i>old</i>"));
            before->setText(QStringLiteral("old"));
            // The clipboard takes ownership of the data, so it is not deleted here.
            QGuiApplication::clipboard()->setMimeData(before);
            // Drops the opening event or the previous case's copy event, so that the count of one
            // below belongs to this click.
            events.clear();

            QTest::mouseClick(c.button, Qt::LeftButton);

            const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
            ASSERT_NE(copied, nullptr);
            // The whole format list is compared: a leftover text/html entry would let a rich-text
            // editor paste the old content.
            EXPECT_EQ(copied->formats(), QStringList { QStringLiteral("text/plain") });
            EXPECT_EQ(copied->text(), c.text);
            ASSERT_EQ(events.size(), 1);
            EXPECT_EQ(events[0].first, AnalyticsEvent::TorrentShareCopied);
            EXPECT_EQ(events[0].second, (AnalyticsParameters { { QStringLiteral("kind"), c.kind } }));
            EXPECT_EQ(toastMessage(), c.toast);
        }
    }

    TEST_F(ShareTorrentWindowTest, NoLinkReturnsFalseAndChangesNothing)
    {
        // Before any window exists.
        EXPECT_FALSE(presenter->present(QString(), *store));
        // A refused request must not leave an empty window behind.
        EXPECT_EQ(presenter->window(), nullptr);
        EXPECT_EQ(
            logs.count(QStringLiteral("[Share] Share window unavailable because share URL could not be built")), 1);
        EXPECT_TRUE(events.isEmpty());

        // With a window showing another task's link.
        const TorrentTaskID id = storeFinishedTask("shown");
        runToEnd(store->waitForIdle());
        ASSERT_TRUE(presenter->present(id.rawValue, *store));
        // Link, panel and task are compared after the refusal, to show that the window was left as
        // it was.
        const QString link = presenter->model().shareLink();
        ShareTorrentPanelContent* panel = presenter->panel();
        events.clear();
        logs.clear();

        EXPECT_FALSE(presenter->present(QString(), *store));
        EXPECT_EQ(
            logs.count(QStringLiteral("[Share] Share window unavailable because share URL could not be built")), 1);
        // The bare prefix also matches the "opened" line, so a count of one means that the refusal
        // was the single share entry.
        EXPECT_EQ(logs.count(QStringLiteral("[Share]")), 1) << logs.joined().toStdString();
        EXPECT_TRUE(events.isEmpty());
        EXPECT_EQ(presenter->model().torrentID(), id.rawValue);
        EXPECT_EQ(presenter->model().shareLink(), link);
        EXPECT_EQ(presenter->panel(), panel);
        EXPECT_TRUE(presenter->window()->isVisible());
    }

    TEST_F(ShareTorrentWindowTest, SharingAnotherTaskReusesTheOneWindow)
    {
        const TorrentTaskID first = storeFinishedTask("first-share");
        const TorrentTaskID second = storeFinishedTask("second-share");
        runToEnd(store->waitForIdle());
        ASSERT_TRUE(presenter->present(first.rawValue, *store));
        QWidget* window = presenter->window();
        // Escape hides the window without destroying it, so the same pointer can be compared after
        // the second presentation.
        QTest::keyClick(window, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(window->isVisible());

        ASSERT_TRUE(presenter->present(second.rawValue, *store));
        EXPECT_EQ(presenter->window(), window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(presenter->model().torrentID(), second.rawValue);
        // Read from the panel, not the model, so that a model updated without its view would fail
        // here.
        EXPECT_EQ(presenter->panel()->shareLink(), store->shareURL(second)->toString(QUrl::FullyEncoded));
    }

} // namespace
} // namespace vx::test
