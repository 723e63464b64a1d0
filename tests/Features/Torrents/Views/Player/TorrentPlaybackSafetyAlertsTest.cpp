// The player's safety alerts over a real scan result store (settings file in a
// sandbox), real widgets offscreen, and the process-wide breadcrumb recorder.

#include "Features/Torrents/Views/Player/TorrentPlaybackSafetyAlerts.h"

#include "Features/Torrents/Infrastructure/Security/TorrentSecurityScanResultStore.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/UI/AppLanguageSwitching.h"
#include "support/RecordingBreadcrumbs.h"
#include "support/TestSandbox.h"

#include <QApplication>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace vx::test {
namespace {

    // Drives a TorrentPlaybackSafetyAlerts object through lambdas that read the fixture's fields,
    // then checks what comes out: log lines, breadcrumbs, visible message boxes and requests to
    // close the player. A test usually records a risk level in the store, attempts playback
    // through block(), finds the resulting box with sheetOn() or receives it in onModal, and
    // presses its button with answer(). Since the lambdas read the fields at call time, a test can
    // change the request or the windows while an alert is up. Answering matters to the order of
    // steps, because an unanswered alert keeps its task marked as being alerted.
    const TorrentTaskID kTask(QStringLiteral("1111111111111111111111111111111111111111"));
    const TorrentTaskID kOtherTask(QStringLiteral("2222222222222222222222222222222222222222"));
    // Ends at "source=" so that a test can append the raw source name and match the full line, or
    // use it alone to count blocked attempts from whatever source.
    const QString kBlockedLine = QStringLiteral("[Playback] Playback blocked by high-risk security result source=");
    const QString kHighRiskText = QStringLiteral("Security Scan Result");
    const QString kHighRiskInformative
        = QStringLiteral("This torrent is likely unsafe. Deleting the task is recommended.");

    // The lines handed to Qt's message handler (the log manager's console side)
    // with their type and category, while it lives.
    class MessageCapture {
    public:
        struct Line {
            QtMsgType type;
            QString category;
            QString text;
        };

        // Installs the handler under the same mutex that handle() takes, so a message from another
        // thread waits until previous_ is stored. There is one current() slot for the process, so
        // two captures must not overlap: the inner one would clear the slot on destruction and the
        // outer one would record nothing more.
        MessageCapture()
        {
            std::lock_guard lock(mutex());
            current() = this;
            previous_ = qInstallMessageHandler(&MessageCapture::handle);
        }
        // Puts the former handler back before clearing the slot. A message that was already
        // waiting in handle() for the mutex then finds a null slot and is dropped instead of
        // reaching a dead object.
        ~MessageCapture()
        {
            std::lock_guard lock(mutex());
            qInstallMessageHandler(previous_);
            current() = nullptr;
        }
        MessageCapture(const MessageCapture&) = delete;
        MessageCapture& operator=(const MessageCapture&) = delete;

        // Returns copies, so the caller can inspect lines and run assertions after the lock is
        // released. The mutex is not recursive: code that logs while holding it would deadlock in
        // handle().
        std::vector<Line> containing(const QString& text) const
        {
            std::lock_guard lock(mutex());
            std::vector<Line> out;
            for (const Line& line : lines_)
                if (line.text.contains(text))
                    out.push_back(line);
            return out;
        }
        // Counts matching lines, not occurrences within a line.
        int count(const QString& text) const { return int(containing(text).size()); }
        bool contains(const QString& text) const { return count(text) > 0; }
        void clear()
        {
            std::lock_guard lock(mutex());
            lines_.clear();
        }

    private:
        static std::mutex& mutex()
        {
            static std::mutex m;
            return m;
        }
        static MessageCapture*& current()
        {
            static MessageCapture* capture = nullptr;
            return capture;
        }
        // Must be static to serve as a plain function pointer, hence the lookup through current().
        // Messages are not passed on to previous_, so they stay off the console while a capture
        // lives. The category is copied into a QString because the context's pointer need not
        // outlive the call.
        static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
        {
            std::lock_guard lock(mutex());
            if (current())
                current()->lines_.push_back({ type, QString::fromUtf8(context.category), text });
        }

        QtMessageHandler previous_ = nullptr;
        std::vector<Line> lines_;
    };

    // The part of a breadcrumb that differs between tests. Category and level are checked in
    // recorded() and left out here, which keeps the expected lists short. The defaulted comparison
    // covers both message and data, so an unexpected extra key in the data fails a test too.
    struct Crumb {
        QString message;
        QVariantMap data;
        friend bool operator==(const Crumb&, const Crumb&) = default;
        // Found by GoogleTest through argument-dependent lookup; a failed comparison then prints
        // the message and its data as compact JSON instead of raw bytes.
        friend void PrintTo(const Crumb& crumb, std::ostream* out)
        {
            *out << crumb.message.toStdString() << " "
                 << QString::fromUtf8(
                        QJsonDocument(QJsonObject::fromVariantMap(crumb.data)).toJson(QJsonDocument::Compact))
                        .toStdString();
        }
    };

    QVariantMap mode(const char* value)
    {
        return { { QStringLiteral("mode"), QString::fromLatin1(value) } };
    }

    // Gives the category that recorded() expects: "modal_presented" and "modal_dismissed" belong
    // to "ui.lifecycle", while names such as "high_risk_playback_blocked" belong to "ui.alert".
    QString categoryOf(const QString& message)
    {
        return message.startsWith(u"modal_") ? QStringLiteral("ui.lifecycle") : QStringLiteral("ui.alert");
    }

    // Every visible message box of the application.
    QList<QMessageBox*> visibleAlerts()
    {
        // A message box with a parent is still a window, so topLevelWidgets() includes sheets as
        // well as parentless boxes. Other dialogs are filtered out by the cast, which lets a test
        // put a plain QDialog on the player without it counting as an alert.
        QList<QMessageBox*> boxes;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                boxes << box;
        }
        return boxes;
    }

    // Presses the single button and then delivers pending deferred deletions, because
    // deleteLater() would otherwise wait for an event loop that the test does not run. The box may
    // be gone on return: callers that look at it afterwards hold a QPointer. A failed ASSERT here
    // leaves this function but not the calling test.
    void answer(QMessageBox& box)
    {
        ASSERT_EQ(box.buttons().size(), 1);
        box.buttons().first()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Member order matters. The store needs defaults, which needs the sandbox path, and alerts
    // comes last so that it is destroyed first, while the fields its lambdas reach through `this`
    // still exist.
    class TorrentPlaybackSafetyAlertsTest : public ::testing::Test {
    protected:
        TestSandbox sandbox;
        std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(sandbox.path("prefs.ini"));
        std::unique_ptr<TorrentSecurityScanResultStore> store
            = std::make_unique<TorrentSecurityScanResultStore>(defaults);
        RecordingBreadcrumbs crumbs;
        MessageCapture log;

        QWidget player;
        // A QPointer, so that deleting a window a test has put here makes the lookup return null
        // instead of a dangling pointer.
        QPointer<QWidget> playerWindow = &player;
        // Matches the task that block() uses by default, so unless a test changes it the visible
        // player counts as showing the blocked task and hosts the sheet.
        std::optional<TorrentTaskID> currentRequest = kTask;
        QWidget* activeWindow = nullptr;
        QWidget* mainWindow = nullptr;
        int closeCount = 0;
        int modalRuns = 0;
        // Answers an application-modal alert; the default answers OK.
        std::function<void(QMessageBox&)> onModal = [](QMessageBox& box) { answer(box); };
        std::unique_ptr<TorrentPlaybackSafetyAlerts> alerts = makeAlerts();

        TorrentPlaybackSafetyAlertsTest()
        {
            player.setWindowTitle(QStringLiteral("Player"));
            player.resize(640, 360);
            player.show();
        }

        // Captures `this` and not the current values. That is why a test may replace the store or
        // change currentRequest, playerWindow or onModal after the alerts object has been built.
        std::unique_ptr<TorrentPlaybackSafetyAlerts> makeAlerts()
        {
            TorrentPlaybackSafetyAlerts::Environment environment;
            environment.riskLevel = [this](const QString& infoHash) { return store->levelForInfoHash(infoHash); };
            environment.currentRequestTaskID = [this] { return currentRequest; };
            environment.playerWindow = [this] { return playerWindow.data(); };
            // Counts the request and closes the fixture's own player, whatever playerWindow points
            // to at that moment. Tests therefore check closeCount as well as the player's
            // visibility.
            environment.closePlayerWindow = [this] {
                ++closeCount;
                player.close();
            };
            environment.activeWindow = [this] { return activeWindow; };
            environment.mainWindow = [this] { return mainWindow; };
            // Takes the place of a blocking modal run. The hook answers the box synchronously, so
            // no nested event loop is needed and the presenting call returns with the alert
            // already finished. A hook that forgets to answer would return with the box still
            // unanswered.
            environment.runModal = [this](QMessageBox& box) {
                ++modalRuns;
                EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
                onModal(box);
            };
            return std::make_unique<TorrentPlaybackSafetyAlerts>(std::move(environment));
        }

        // Besides converting, checks category and level of each breadcrumb recorded since the last
        // clear(). A wrong one is reported by whichever test calls this, even if that test looks
        // at a single entry.
        std::vector<Crumb> recorded() const
        {
            std::vector<Crumb> out;
            for (const auto& crumb : crumbs.breadcrumbs()) {
                EXPECT_EQ(crumb.category, categoryOf(crumb.message)) << crumb.message.toStdString();
                EXPECT_EQ(crumb.level, CrashReportLevel::Info) << crumb.message.toStdString();
                out.push_back({ crumb.message, crumb.data });
            }
            return out;
        }

        // The one visible alert, which must hang window-modal off `host`.
        QMessageBox* sheetOn(QWidget& host)
        {
            // With no box or with several, records a failure and returns null, since ASSERT macros
            // cannot be used in a function that returns a value. Callers must test the pointer
            // before using it.
            const QList<QMessageBox*> boxes = visibleAlerts();
            if (boxes.size() != 1) {
                ADD_FAILURE() << "visible alerts: " << boxes.size();
                return nullptr;
            }
            EXPECT_EQ(boxes[0]->parentWidget(), &host);
            EXPECT_EQ(boxes[0]->windowModality(), Qt::WindowModal);
            return boxes[0];
        }

        // The defaults describe the plainest attempt: first playback of kTask without a request to
        // close the window. The result is true when playback was blocked, whether or not a new
        // alert appeared.
        bool block(HighRiskPlaybackSource source = HighRiskPlaybackSource::InitialPlayback, bool close = false,
            const TorrentTaskID& task = kTask)
        {
            return alerts->blockPlaybackIfHighRisk(task, source, close);
        }
    };

    // Leaves the window title out; the high-risk sheet test checks that separately. The button
    // count is asserted first because first() on an empty list is invalid.
    void expectTexts(QMessageBox& box, const QString& text, const QString& informative)
    {
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        EXPECT_EQ(box.text(), text);
        EXPECT_EQ(box.informativeText(), informative);
        ASSERT_EQ(box.buttons().size(), 1);
        EXPECT_EQ(box.buttons().first()->text(), QStringLiteral("OK"));
    }

    TEST_F(TorrentPlaybackSafetyAlertsTest, OnlyAStoredHighRiskResultOfTheTaskItselfBlocks)
    {
        // The other task's result must not count for this one.
        store->record(TorrentSecurityRiskLevel::HighRisk, kOtherTask.toString());
        struct Case {
            const char* name;
            std::optional<TorrentSecurityRiskLevel> level; // none: nothing stored for the task
            bool corruptStore = false;
        };
        const Case cases[] = {
            { "safe", TorrentSecurityRiskLevel::Safe },
            { "low risk", TorrentSecurityRiskLevel::LowRisk },
            { "medium risk", TorrentSecurityRiskLevel::MediumRisk },
            { "unknown", TorrentSecurityRiskLevel::Unknown },
            { "scan failed", TorrentSecurityRiskLevel::ScanFailed },
            { "no result", std::nullopt },
            { "unreadable store", std::nullopt, true },
        };
        for (const Case& c : cases) {
            // The broken bytes go in before the new store is built, so they are met whether a
            // store parses its settings on construction or on the first lookup.
            if (c.corruptStore)
                defaults->setValue(TorrentSecurityScanResultStore::storageKey, QByteArray("{not json"));
            store = std::make_unique<TorrentSecurityScanResultStore>(defaults);
            if (c.level)
                store->record(*c.level, kTask.toString());
            // Cleared after the store is prepared, so whatever preparing it may have logged cannot
            // be taken for output of the attempts below.
            crumbs.clear();
            log.clear();

            // Both attempts ask for the window to close. An attempt that is let through must drop
            // that wish as well, which the empty close set below and the zero closeCount at the
            // end confirm.
            for (const auto source : { HighRiskPlaybackSource::InitialPlayback, HighRiskPlaybackSource::Resume })
                EXPECT_FALSE(block(source, true)) << c.name;
            EXPECT_TRUE(crumbs.breadcrumbs().empty()) << c.name;
            EXPECT_FALSE(log.contains(QStringLiteral("[Playback]"))) << c.name;
            EXPECT_TRUE(visibleAlerts().isEmpty()) << c.name;
            EXPECT_EQ(modalRuns, 0) << c.name;
            EXPECT_TRUE(alerts->highRiskAlertTaskIDs().isEmpty()) << c.name;
            EXPECT_TRUE(alerts->closeWindowAfterHighRiskAlertTaskIDs().isEmpty()) << c.name;
        }
        EXPECT_EQ(closeCount, 0);
        EXPECT_TRUE(player.isVisible());
    }

    TEST_F(TorrentPlaybackSafetyAlertsTest, HighRiskIsLoggedRecordedAndShownAsASheetOnThePlayerWindow)
    {
        // Stored under an upper-case key, as an outside hash may come: the store normalizes.
        store->record(TorrentSecurityRiskLevel::HighRisk, QStringLiteral(" ") + kTask.toString().toUpper());

        EXPECT_TRUE(block(HighRiskPlaybackSource::InitialPlayback));
        const auto lines = log.containing(kBlockedLine);
        ASSERT_EQ(lines.size(), 1u);
        // Matching the end allows a prefix added by the logger but nothing after the source name.
        EXPECT_TRUE(lines[0].text.endsWith(kBlockedLine + QStringLiteral("initial_playback")))
            << lines[0].text.toStdString();
        EXPECT_EQ(lines[0].type, QtWarningMsg);
        EXPECT_TRUE(lines[0].category.endsWith(QStringLiteral(".ui"))) << lines[0].category.toStdString();
        EXPECT_EQ(recorded(),
            (std::vector<Crumb> { { QStringLiteral("high_risk_playback_blocked"),
                                      { { QStringLiteral("source"), QStringLiteral("initial_playback") } } },
                { QStringLiteral("high_risk_playback_alert_presented"), mode("sheet") } }));
        // The task stays in this set for as long as its alert is up; this is the state that
        // suppresses a second alert for the same task.
        EXPECT_EQ(alerts->highRiskAlertTaskIDs(), QSet<TorrentTaskID> { kTask });
        EXPECT_TRUE(alerts->closeWindowAfterHighRiskAlertTaskIDs().isEmpty());
        EXPECT_EQ(modalRuns, 0);

        // Held weakly because answering frees the sheet, and that is checked through isNull()
        // below.
        QPointer<QMessageBox> box = sheetOn(player);
        ASSERT_TRUE(box);
        expectTexts(*box, kHighRiskText, kHighRiskInformative);
        EXPECT_EQ(box->windowTitle(), kHighRiskText);

        answer(*box);
        EXPECT_TRUE(box.isNull()) << "the answered sheet is freed";
        EXPECT_EQ(recorded().back(), (Crumb { QStringLiteral("high_risk_playback_alert_completed"), {} }));
        EXPECT_EQ(recorded().size(), 3u);
        EXPECT_TRUE(alerts->highRiskAlertTaskIDs().isEmpty());
        EXPECT_EQ(closeCount, 0) << "this attempt did not ask for the window to close";
        EXPECT_TRUE(player.isVisible());
    }

    TEST_F(TorrentPlaybackSafetyAlertsTest, EverySourceIsNamedInTheLogAndTheBreadcrumb)
    {
        store->record(TorrentSecurityRiskLevel::HighRisk, kTask.toString());
        const std::pair<HighRiskPlaybackSource, const char*> sources[] = {
            { HighRiskPlaybackSource::InitialPlayback, "initial_playback" },
            { HighRiskPlaybackSource::Resume, "resume" },
            { HighRiskPlaybackSource::FileSwitch, "file_switch" },
            { HighRiskPlaybackSource::Retry, "retry" },
            { HighRiskPlaybackSource::PlaybackPreparation, "playback_preparation" },
        };
        for (const auto& [source, raw] : sources) {
            crumbs.clear();
            log.clear();
            EXPECT_EQ(toString(source), QString::fromLatin1(raw));
            EXPECT_TRUE(block(source)) << raw;
            EXPECT_EQ(log.count(kBlockedLine + QString::fromLatin1(raw)), 1) << raw;
            // Guards front() in the next check, which is undefined on an empty vector.
            ASSERT_FALSE(recorded().empty());
            EXPECT_EQ(
                recorded().front().data, (QVariantMap { { QStringLiteral("source"), QString::fromLatin1(raw) } }));
            QMessageBox* box = sheetOn(player);
            ASSERT_NE(box, nullptr) << raw;
            // Ends the alert before the next source is tried. Left open, it would make the next
            // attempt blocked without an alert of its own.
            answer(*box);
        }
    }

    TEST_F(TorrentPlaybackSafetyAlertsTest, ASecondAttemptWhileTheAlertIsUpShowsNoSecondAlertButMayAskForTheClose)
    {
        store->record(TorrentSecurityRiskLevel::HighRisk, kTask.toString());
        ASSERT_TRUE(block(HighRiskPlaybackSource::InitialPlayback, false));
        QPointer<QMessageBox> first = sheetOn(player);
        ASSERT_TRUE(first);

        EXPECT_TRUE(block(HighRiskPlaybackSource::Resume, true)) << "blocked even without a new alert";
        EXPECT_EQ(visibleAlerts(), (QList<QMessageBox*> { first.data() }));
        // Two attempts give two log lines but a single presentation, hence three breadcrumbs:
        // blocked, presented, blocked.
        EXPECT_EQ(log.count(kBlockedLine), 2);
        EXPECT_EQ(recorded(),
            (std::vector<Crumb> { { QStringLiteral("high_risk_playback_blocked"),
                                      { { QStringLiteral("source"), QStringLiteral("initial_playback") } } },
                { QStringLiteral("high_risk_playback_alert_presented"), mode("sheet") },
                { QStringLiteral("high_risk_playback_blocked"),
                    { { QStringLiteral("source"), QStringLiteral("resume") } } } }));
        // The first attempt passed false and the second true. One wish to close is enough, and it
        // is kept for the alert that is already up.
        EXPECT_EQ(alerts->closeWindowAfterHighRiskAlertTaskIDs(), QSet<TorrentTaskID> { kTask });

        // Dismissing the one alert on screen honours the later attempt's close.
        answer(*first);
        EXPECT_EQ(closeCount, 1);
        EXPECT_FALSE(player.isVisible());
        EXPECT_EQ(recorded().back().message, QStringLiteral("high_risk_playback_alert_completed"));
        EXPECT_TRUE(alerts->highRiskAlertTaskIDs().isEmpty());
        EXPECT_TRUE(alerts->closeWindowAfterHighRiskAlertTaskIDs().isEmpty());

        // The task may be alerted again afterwards, and that alert closes nothing.
        player.show();
        crumbs.clear();
        EXPECT_TRUE(block(HighRiskPlaybackSource::Retry, false));
        QMessageBox* again = sheetOn(player);
        ASSERT_NE(again, nullptr);
        answer(*again);
        // Still 1 from the first round: the wish to close was used up with that alert and does not
        // carry over to the next. The three breadcrumbs are blocked, presented and completed.
        EXPECT_EQ(closeCount, 1);
        EXPECT_EQ(recorded().size(), 3u);
    }

    TEST_F(TorrentPlaybackSafetyAlertsTest, WithASheetAlreadyOnThePlayerWindowItRunsModallyAndThenCloses)
    {
        store->record(TorrentSecurityRiskLevel::HighRisk, kTask.toString());
        // A visible window-modal dialog already occupies the player, so the alert cannot be a
        // second sheet there and takes the modal route instead.
        QDialog other(&player);
        other.setWindowModality(Qt::WindowModal);
        other.show();

        std::vector<Crumb> seenWhileUp;
        bool repeatedBlocked = false;
        onModal = [&](QMessageBox& box) {
            // A snapshot taken inside the run shows that "modal_presented" is recorded before the
            // box is handed over, which the final list alone could not tell.
            seenWhileUp = recorded();
            expectTexts(box, kHighRiskText, kHighRiskInformative);
            EXPECT_EQ(alerts->highRiskAlertTaskIDs(), QSet<TorrentTaskID> { kTask });
            // Another attempt meanwhile adds no alert and no nested run.
            repeatedBlocked = block(HighRiskPlaybackSource::FileSwitch, false);
            answer(box);
        };
        EXPECT_TRUE(block(HighRiskPlaybackSource::InitialPlayback, true));
        EXPECT_EQ(modalRuns, 1);
        EXPECT_TRUE(repeatedBlocked);
        const QVariantMap reason { { QStringLiteral("reason"), QStringLiteral("high_risk_playback_alert_modal") } };
        EXPECT_EQ(seenWhileUp,
            (std::vector<Crumb> { { QStringLiteral("high_risk_playback_blocked"),
                                      { { QStringLiteral("source"), QStringLiteral("initial_playback") } } },
                { QStringLiteral("high_risk_playback_alert_presented"), mode("modal") },
                { QStringLiteral("modal_presented"), reason } }));
        const std::vector<Crumb> all = recorded();
        // Three entries up to the start of the run, one from the nested attempt, then
        // "modal_dismissed" and "high_risk_playback_alert_completed". The nested attempt leaves
        // only its blocked entry in between.
        ASSERT_EQ(all.size(), 6u);
        EXPECT_EQ(all[3],
            (Crumb { QStringLiteral("high_risk_playback_blocked"),
                { { QStringLiteral("source"), QStringLiteral("file_switch") } } }));
        EXPECT_EQ(all[4], (Crumb { QStringLiteral("modal_dismissed"), reason }));
        EXPECT_EQ(all[5], (Crumb { QStringLiteral("high_risk_playback_alert_completed"), {} }));
        // The nested attempt passed false, yet the window closes once: a later attempt cannot
        // withdraw the wish to close made by the first.
        EXPECT_EQ(closeCount, 1);
        EXPECT_TRUE(alerts->highRiskAlertTaskIDs().isEmpty());
        EXPECT_TRUE(alerts->closeWindowAfterHighRiskAlertTaskIDs().isEmpty());
        // The answer was given inside the run, so a deletion posted after the run returned is
        // still pending and has to be delivered before looking for leftover boxes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(player.findChildren<QMessageBox*>().isEmpty()) << "the modal alert is freed";
    }

    TEST_F(TorrentPlaybackSafetyAlertsTest, DismissalClosesNothingOnceTheWindowPlaysAnotherRequestOrIsGone)
    {
        store->record(TorrentSecurityRiskLevel::HighRisk, kTask.toString());
        struct Case {
            const char* name;
            // Runs between presenting and answering. The conditions for closing must therefore be
            // checked at dismissal; values remembered from the time of the attempt would close the
            // player in these cases.
            std::function<void()> meanwhile;
        };
        const Case cases[] = {
            { "another task requested", [&] { currentRequest = kOtherTask; } },
            { "request ended", [&] { currentRequest.reset(); } },
            { "player window gone", [&] { playerWindow = nullptr; } },
        };
        for (const Case& c : cases) {
            // Undoes the previous case's change, so that the sheet is again presented on the
            // player and only the new change can prevent the close.
            currentRequest = kTask;
            playerWindow = &player;
            crumbs.clear();
            ASSERT_TRUE(block(HighRiskPlaybackSource::InitialPlayback, true)) << c.name;
            QMessageBox* box = sheetOn(player);
            ASSERT_NE(box, nullptr) << c.name;
            c.meanwhile();
            answer(*box);
            EXPECT_EQ(closeCount, 0) << c.name;
            EXPECT_TRUE(player.isVisible()) << c.name;
            EXPECT_EQ(recorded().back().message, QStringLiteral("high_risk_playback_alert_completed")) << c.name;
            EXPECT_TRUE(alerts->closeWindowAfterHighRiskAlertTaskIDs().isEmpty()) << c.name;
        }
    }

    TEST_F(TorrentPlaybackSafetyAlertsTest, TheAlertHangsOffThePlayerWindowOnlyWhenItShowsTheTask)
    {
        store->record(TorrentSecurityRiskLevel::HighRisk, kTask.toString());
        QWidget active;
        active.resize(300, 200);
        active.show();
        QMainWindow main;
        main.resize(300, 200);
        main.show();

        enum Host { Player, Active, Main, None };
        struct Case {
            const char* name;
            std::optional<TorrentTaskID> request;
            bool playerVisible;
            bool hasActive;
            bool hasMain;
            Host expected;
        };
        // The order of preference is player, active window, main window, then a modal run. The
        // player needs both the matching request and visibility: with kTask requested but the
        // player hidden, the active window is chosen, and without an active window the main one.
        const Case cases[] = {
            { "player shows the task", kTask, true, true, true, Player },
            { "player shows another task", kOtherTask, true, true, true, Active },
            { "no request", std::nullopt, true, false, true, Main },
            { "player hidden", kTask, false, true, true, Active },
            { "player hidden, no active window", kTask, false, false, true, Main },
            { "no window at all", kTask, false, false, false, None },
        };
        for (const Case& c : cases) {
            currentRequest = c.request;
            player.setVisible(c.playerVisible);
            activeWindow = c.hasActive ? &active : nullptr;
            mainWindow = c.hasMain ? &main : nullptr;
            crumbs.clear();
            // Reset per case so that the modal case can expect exactly 1, however many cases ran
            // before it.
            modalRuns = 0;

            ASSERT_TRUE(block()) << c.name;
            const std::vector<Crumb> all = recorded();
            ASSERT_GE(all.size(), 2u) << c.name;
            // The default hook has answered the box inside block(), so the task is no longer
            // marked and there is no sheet left to find or answer.
            if (c.expected == None) {
                EXPECT_EQ(all[1].data, mode("modal")) << c.name;
                EXPECT_EQ(modalRuns, 1) << c.name;
                EXPECT_TRUE(alerts->highRiskAlertTaskIDs().isEmpty()) << c.name;
                continue;
            }
            EXPECT_EQ(all[1].data, mode("sheet")) << c.name;
            // Each branch yields a QWidget lvalue, so `host` refers to the real window, whose
            // address sheetOn() compares with the box's parent.
            QWidget& host = c.expected == Player ? static_cast<QWidget&>(player)
                : c.expected == Active           ? active
                                                 : static_cast<QWidget&>(main);
            QMessageBox* box = sheetOn(host);
            ASSERT_NE(box, nullptr) << c.name;
            answer(*box);
        }
    }

    TEST_F(TorrentPlaybackSafetyAlertsTest, ASheetGoneWithItsWindowEndsTheAlert)
    {
        store->record(TorrentSecurityRiskLevel::HighRisk, kTask.toString());
        // Allocated on the heap so that the test can delete it while the sheet, its child, is
        // still up. Deleting it also turns playerWindow null.
        auto* window = new QWidget;
        window->resize(300, 200);
        window->show();
        playerWindow = window;
        ASSERT_TRUE(block(HighRiskPlaybackSource::InitialPlayback, true));
        ASSERT_NE(sheetOn(*window), nullptr);

        delete window;
        // The end of the alert is waited for, since it need not be noticed by the time the delete
        // returns.
        ASSERT_TRUE(waitUntil([&] { return alerts->highRiskAlertTaskIDs().isEmpty(); }));
        EXPECT_EQ(recorded().back().message, QStringLiteral("high_risk_playback_alert_completed"));
        EXPECT_TRUE(alerts->highRiskAlertTaskIDs().isEmpty()) << "a later attempt must alert again";
        // The attempt had asked for a close, but with its window gone there is nothing left to
        // close.
        EXPECT_EQ(closeCount, 0);

        playerWindow = &player;
        ASSERT_TRUE(block());
        QMessageBox* box = sheetOn(player);
        ASSERT_NE(box, nullptr);

        // Gone itself: the alert on screen is answered without effect.
        alerts.reset();
        crumbs.clear();
        // The box outlives the alerts object as a child of the player. Its button must not reach
        // back into the destroyed object, so no breadcrumb and no close may follow.
        answer(*box);
        EXPECT_TRUE(crumbs.breadcrumbs().empty());
        EXPECT_EQ(closeCount, 0);
    }

    TEST_F(TorrentPlaybackSafetyAlertsTest, FileMissingIsASheetOnTheVisiblePlayerWindow)
    {
        // Whatever the request: the player window is where the file was missed.
        currentRequest.reset();
        QMainWindow main;
        main.show();
        // Offers a second possible host, so that finding the sheet on the player shows a
        // preference and not merely the lack of an alternative.
        mainWindow = &main;

        alerts->presentFileMissingAlert();
        EXPECT_EQ(recorded(),
            (std::vector<Crumb> { { QStringLiteral("file_missing_playback_alert_presented"), mode("sheet") } }));
        QPointer<QMessageBox> box = sheetOn(player);
        ASSERT_TRUE(box);
        expectTexts(*box, QStringLiteral("File missing."), QString());
        answer(*box);
        EXPECT_TRUE(box.isNull());
        EXPECT_EQ(recorded().back(), (Crumb { QStringLiteral("file_missing_playback_alert_completed"), {} }));
        EXPECT_EQ(recorded().size(), 2u);
        EXPECT_EQ(closeCount, 0);
        EXPECT_TRUE(player.isVisible());
        // This alert belongs to no task: it marks nothing as being alerted and writes no
        // "[Playback]" line.
        EXPECT_TRUE(alerts->highRiskAlertTaskIDs().isEmpty());
        EXPECT_FALSE(log.contains(QStringLiteral("[Playback]")));
    }

    TEST_F(TorrentPlaybackSafetyAlertsTest, FileMissingRunsModallyWithoutAWindow)
    {
        // With activeWindow and mainWindow null by default, hiding the player leaves no host for a
        // sheet.
        player.hide();
        std::vector<Crumb> seenWhileUp;
        onModal = [&](QMessageBox& box) {
            seenWhileUp = recorded();
            expectTexts(box, QStringLiteral("File missing."), QString());
            answer(box);
        };
        alerts->presentFileMissingAlert();
        EXPECT_EQ(modalRuns, 1);
        const QVariantMap reason { { QStringLiteral("reason"), QStringLiteral("file_missing_playback_alert_modal") } };
        EXPECT_EQ(seenWhileUp,
            (std::vector<Crumb> { { QStringLiteral("file_missing_playback_alert_presented"), mode("modal") },
                { QStringLiteral("modal_presented"), reason } }));
        // The whole sequence: the run's own pair of breadcrumbs sits inside the alert's presented
        // and completed pair, and both modal entries carry the same reason.
        EXPECT_EQ(recorded(),
            (std::vector<Crumb> { { QStringLiteral("file_missing_playback_alert_presented"), mode("modal") },
                { QStringLiteral("modal_presented"), reason }, { QStringLiteral("modal_dismissed"), reason },
                { QStringLiteral("file_missing_playback_alert_completed"), {} } }));
        EXPECT_EQ(closeCount, 0);
    }

    TEST_F(TorrentPlaybackSafetyAlertsTest, AlertsSpeakTheChosenLanguage)
    {
        // These are the process-wide defaults and not the fixture's sandboxed ones, so the choice
        // would leak into later tests. The scope guard sets the preference to FollowSystem even
        // when an ASSERT leaves the test early.
        auto& appDefaults = *AppRuntimeEnvironment::shared().userDefaults;
        applyLanguagePreference(AppLanguagePreference::German, appDefaults);
        auto restore = qScopeGuard([&] { applyLanguagePreference(AppLanguagePreference::FollowSystem, appDefaults); });
        store->record(TorrentSecurityRiskLevel::HighRisk, kTask.toString());
        // Without a host window both alerts go through onModal, so one hook collects the texts of
        // each and answers it before the next is presented.
        player.hide();
        QStringList texts;
        onModal = [&](QMessageBox& box) {
            texts << box.text() << box.informativeText() << box.buttons().first()->text();
            answer(box);
        };
        ASSERT_TRUE(block());
        alerts->presentFileMissingAlert();
        // Three strings per alert: text, informative text and button. The file-missing alert has
        // no informative text, which gives the empty fifth entry.
        EXPECT_EQ(texts,
            (QStringList { QStringLiteral("Ergebnis des Sicherheitsscans"),
                QStringLiteral(
                    "Dieser Torrent ist wahrscheinlich unsicher. Es wird empfohlen, die Aufgabe zu löschen."),
                QStringLiteral("OK"), QStringLiteral("Datei fehlt."), QString(), QStringLiteral("OK") }));
    }

} // namespace
} // namespace vx::test
