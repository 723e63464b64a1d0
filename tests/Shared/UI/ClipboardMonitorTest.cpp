/*
 * Follows copied text from the clipboard through the ClipboardMonitor to a recording import
 * coordinator. Most tests copy something, call pollPasteboard() themselves and look at the batches
 * the coordinator received, which keeps them independent of timing; one lets the timer do the
 * polling. Together they fix the limit of ten links, what counts as a new copy, how the
 * application's own copies are passed over, and what switching monitoring off does.
 */
#include "Shared/Platform/FakeImportFlow.h"
#include "Shared/Platform/PlatformTestSupport.h"

#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Clipboard/ClipboardMonitor.h"
#include "Shared/UI/QtClipboardPasteboard.h"

#include "support/TestSandbox.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace vx;
using namespace std::chrono_literals;

namespace {

// Pads the number with zeros to 40 hexadecimal digits, the length of a BitTorrent info hash: 10
// becomes 39 zeros followed by "a". Different numbers thus give different, predictable links.
QString hashOf(int i)
{
    return QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0'));
}

QString magnetOf(int i)
{
    return QStringLiteral("magnet:?xt=urn:btih:") + hashOf(i);
}

// The offscreen clipboard, a private settings file and the recording coordinator.
class ClipboardMonitorTest : public ::testing::Test {
protected:
    // The clipboard belongs to the whole process, so text left by the previous test is removed
    // before a monitor can see it.
    void SetUp() override
    {
        QGuiApplication::clipboard()->clear();
        defaults->setValue(QString::fromLatin1(ClipboardMonitor::monitoringEnabledKey), true);
    }
    std::unique_ptr<ClipboardMonitor> makeMonitor(std::chrono::milliseconds interval = 700ms)
    {
        // The coordinator is passed by address. It is a member of the fixture and so outlives the
        // monitors, which are locals of the tests.
        return std::make_unique<ClipboardMonitor>(ClipboardMonitor::Dependencies {
            defaults, pasteboard, &test::fakeExtractMagnetLinks, &coordinator, interval });
    }
    static void copy(const QString& text) { QGuiApplication::clipboard()->setText(text); }
    // Flattens the batches into one list in the order received. How many batches there were is
    // lost here, so tests check handled.size() where that matters.
    QStringList handledLinks() const
    {
        QStringList links;
        for (const auto& batch : coordinator.handled)
            for (const QUrl& url : batch)
                links.append(url.toString());
        return links;
    }

    // Declared ahead of the settings because members are initialised in this order and the
    // settings file's path comes from the sandbox.
    test::TestSandbox sandbox;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(sandbox.path("prefs.ini"));
    std::shared_ptr<QtClipboardPasteboard> pasteboard = std::make_shared<QtClipboardPasteboard>();
    test::RecordingImportCoordinator coordinator;
};

TEST_F(ClipboardMonitorTest, TwelveLinksReachTheImportAsTheFirstTenAfterTheLimitQuestion)
{
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines.append(i % 3 == 0 ? hashOf(i) : magnetOf(i)); // bare hashes among the links
    auto monitor = makeMonitor();
    // Monitoring starts before the copy, so the twelve links are not taken for text that was
    // already there.
    monitor->setMonitoringEnabled(true, true);
    test::LogCapture log;
    copy(lines.join(u'\n'));
    monitor->pollPasteboard();

    EXPECT_EQ(coordinator.limitConfirmations, 1);
    ASSERT_EQ(coordinator.handled.size(), 1);
    QStringList expected;
    for (int i = 1; i <= 10; ++i)
        expected.append(magnetOf(i));
    EXPECT_EQ(handledLinks(), expected);
    EXPECT_TRUE(log.contains("[App] Clipboard magnet import limited because the batch exceeds the limit"));
    EXPECT_TRUE(log.contains("[App] Detected magnet links in clipboard; presenting import count=10"));
}

TEST_F(ClipboardMonitorTest, CancellingTheLimitQuestionImportsNothing)
{
    // Makes the coordinator answer no. Eleven links, one more than the limit, are enough to raise
    // the question, and a refusal drops the whole batch instead of passing on the first ten.
    coordinator.confirmLimit = false;
    QStringList lines;
    for (int i = 1; i <= 11; ++i)
        lines.append(magnetOf(i));
    auto monitor = makeMonitor();
    copy(lines.join(u'\n'));
    monitor->pollPasteboard();
    EXPECT_EQ(coordinator.limitConfirmations, 1);
    EXPECT_TRUE(coordinator.handled.isEmpty());
}

TEST_F(ClipboardMonitorTest, BaselineAndSettingDecideWhatCounts)
{
    copy(magnetOf(1));
    auto monitor = makeMonitor();
    monitor->setMonitoringEnabled(true, true);
    monitor->pollPasteboard();
    EXPECT_TRUE(coordinator.handled.isEmpty()); // was there before monitoring started

    copy(magnetOf(1)); // the same text copied again is a new copy
    monitor->pollPasteboard();
    EXPECT_EQ(handledLinks(), QStringList { magnetOf(1) });
    monitor->pollPasteboard(); // nothing changed since
    EXPECT_EQ(coordinator.handled.size(), 1);

    // The poll made while the setting is off still takes note of the change. Switching the setting
    // on again therefore does not bring up the second link, which was copied in between.
    defaults->setValue(QString::fromLatin1(ClipboardMonitor::monitoringEnabledKey), false);
    copy(magnetOf(2));
    monitor->pollPasteboard(); // consumed while off
    defaults->setValue(QString::fromLatin1(ClipboardMonitor::monitoringEnabledKey), true);
    monitor->pollPasteboard();
    EXPECT_EQ(coordinator.handled.size(), 1);

    // A text without links and an emptied clipboard are both changes, but neither may lead to a
    // batch.
    copy(QStringLiteral("just some words"));
    monitor->pollPasteboard();
    QGuiApplication::clipboard()->clear();
    monitor->pollPasteboard();
    EXPECT_EQ(coordinator.handled.size(), 1);
}

TEST_F(ClipboardMonitorTest, OwnCopiesArePassedOverOnce)
{
    auto monitor = makeMonitor();
    monitor->setMonitoringEnabled(true, true);
    test::LogCapture log;
    // Only the announced link is taken out of the copied text, and the other one is still offered.
    // The announcement is used up by this, so the set is empty afterwards.
    monitor->suppressNextClipboardMagnetLink(magnetOf(1));
    copy(magnetOf(1) + u'\n' + magnetOf(2));
    monitor->pollPasteboard();
    EXPECT_EQ(handledLinks(), QStringList { magnetOf(2) });
    EXPECT_TRUE(monitor->suppressedMagnetLinks().isEmpty());

    monitor->suppressNextClipboardMagnetLink(magnetOf(3));
    copy(magnetOf(3));
    monitor->pollPasteboard();
    EXPECT_TRUE(log.contains("[App] Ignored self-copied magnet link from clipboard"));
    copy(magnetOf(3)); // the user copies it again: offered this time
    monitor->pollPasteboard();
    EXPECT_EQ(handledLinks(), (QStringList { magnetOf(2), magnetOf(3) }));

    monitor->suppressNextClipboardMagnetLink(magnetOf(4)); // never reaches the clipboard
    EXPECT_TRUE(monitor->suppressedMagnetLinks().contains(magnetOf(4)));
    // Switching monitoring off drops announcements that were never met. A leftover one would
    // otherwise swallow a later copy of that link made by the user.
    monitor->setMonitoringEnabled(false, false);
    EXPECT_TRUE(monitor->suppressedMagnetLinks().isEmpty());
}

TEST_F(ClipboardMonitorTest, LinksThatAreNoUrlsAreDropped)
{
    auto monitor = makeMonitor();
    test::LogCapture log;
    // Handed directly to the handler, without the clipboard and its link extraction, so that the
    // spaces reach the URL check itself.
    monitor->handleClipboardMagnetLinks({ QStringLiteral("magnet:?xt=urn:btih:has spaces") });
    EXPECT_TRUE(coordinator.handled.isEmpty());
    EXPECT_TRUE(log.contains("[App] Ignored invalid clipboard magnet link"));
}

TEST_F(ClipboardMonitorTest, TimerPollsOnItsOwnAndStartsOnce)
{
    auto monitor = makeMonitor(20ms);
    test::LogCapture log;
    monitor->setMonitoringEnabled(true, true);
    // Enabling twice must not add a second timer or a second log line. The timers are counted as
    // children of the monitor.
    monitor->setMonitoringEnabled(true, false);
    EXPECT_EQ(monitor->findChildren<QTimer*>().size(), 1);
    EXPECT_EQ(log.count("[App] Clipboard magnet monitoring enabled"), 1);

    copy(magnetOf(7));
    EXPECT_TRUE(test::waitUntil([&] { return !coordinator.handled.isEmpty(); }));
    EXPECT_EQ(handledLinks(), QStringList { magnetOf(7) });

    monitor->disableMonitoring();
    EXPECT_FALSE(monitor->isMonitoring());
    EXPECT_TRUE(log.contains("[App] Clipboard magnet monitoring disabled"));
    copy(magnetOf(8));
    // 100 ms spans five of the 20 ms intervals, enough for a timer still running to pick up the
    // new link.
    test::spinEventLoop(100ms);
    EXPECT_EQ(coordinator.handled.size(), 1);
}

} // namespace
