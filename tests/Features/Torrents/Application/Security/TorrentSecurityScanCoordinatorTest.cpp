/*
 * Drives a scan coordinator through published task lists and manual requests, and checks the
 * stored verdicts, pending outcomes, analytics and log lines that follow. The fixture wires it to
 * a real result store, a scanner whose scans stay suspended until a test finishes them, and a
 * clock the test moves. A publication passes the previous and the new list; a task that newly
 * enters downloading without a verdict starts a scan. Finishing a scan resumes the coordinator
 * before the call returns, so results can be checked on the next line. Cancelled scans end later,
 * on the event loop, so those tests spin it.
 */
#include "Features/Torrents/Application/Security/TorrentSecurityScanCoordinator.h"
#include "Features/Torrents/Infrastructure/Security/TorrentSecurityScanResultStore.h"

#include "Features/Torrents/Infrastructure/Security/SecurityTestSupport.h"
#include "Shared/Config/UserDefaults.h"
#include "support/TestSandbox.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <coroutine>

using namespace std::chrono_literals;

namespace vx {
namespace {

    // The variable exists only to make this call run during static initialization, before the
    // tests start. GoogleTest takes ownership of the environment.
    [[maybe_unused]] ::testing::Environment* const environment
        = ::testing::AddGlobalTestEnvironment(new test::SecurityTestEnvironment);

    using L = TorrentSecurityRiskLevel;
    using Source = TorrentSecurityScanOutcome::Source;
    using ScanResult = SecurityScanExpected<TorrentSecurityScanResult>;
    using AuthorizationResult = SecurityScanExpected<std::optional<RemoteSecurityScanAuthorization>>;

    // The hashes consist of lower-case hex letters only, so toUpper() yields another spelling of
    // the same hash, and tests can check that both are treated as one.
    const QString kA = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    const QString kB = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    const QString kC = QStringLiteral("cccccccccccccccccccccccccccccccccccccccc");
    const QString kD = QStringLiteral("dddddddddddddddddddddddddddddddddddddddd");

    // The file entries are left at their defaults; only their number matters, as it is reported to
    // analytics.
    TorrentTaskViewState task(const QString& id, TorrentState state, int fileCount = 1)
    {
        TorrentTaskViewState view;
        view.id = id;
        view.state = state;
        for (int i = 0; i < fileCount; ++i)
            view.files.append(TorrentImportFileEntry {});
        return view;
    }

    // One scan the test finishes by hand; a cancelled scan finishes itself (on
    // the event loop, as the real client does) with the cancellation.
    struct PendingScan {
        QString infoHash;
        std::optional<RemoteSecurityScanAuthorization> authorization;
        CancellationToken token;
        // Empty while the scan runs. It stays filled afterwards, so a test holding the scan can
        // see that it has ended.
        std::optional<ScanResult> result;
        // The suspended scanner coroutine, or null when nothing waits.
        std::coroutine_handle<> waiter;
        // Kept with the scan, so it lasts as long as the scan it can cancel.
        CancellationRegistration registration;

        // The first result wins. A test may finish a scan whose cancellation is already queued;
        // the late cancellation then finds a result and does nothing.
        void finish(ScanResult value)
        {
            if (result)
                return;
            // Stored before resuming, because the resumed coroutine reads it at once.
            result = std::move(value);
            // The handle is cleared before the call: the coroutine may run to its end inside
            // resume(), after which the old handle would dangle.
            if (auto handle = std::exchange(waiter, {}))
                handle.resume();
        }
    };

    struct PendingScanAwaiter {
        std::shared_ptr<PendingScan> scan;
        // A scan that already has its result does not suspend, since no later finish would come to
        // resume it.
        bool await_ready() const { return scan->result.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { scan->waiter = handle; }
        // Returns a copy and leaves the result in place for checks made after the scan has ended.
        ScanResult await_resume() const { return *scan->result; }
    };

    // Hands out a scanner function and keeps each scan it starts, in order. The function captures
    // this, so the object has to outlive the calls made through it.
    class FakeScanner {
    public:
        TorrentSecurityScanCoordinator::Scanner function()
        {
            // The captured pointer lives in the closure, not in the coroutine frame. It is used
            // only before the suspension, so a scan resumed after its coordinator is gone does not
            // touch it.
            return [this](QString infoHash, std::optional<RemoteSecurityScanAuthorization> authorization,
                       CancellationToken token) -> QCoro::Task<ScanResult> {
                auto scan = std::make_shared<PendingScan>();
                scan->infoHash = infoHash;
                scan->authorization = authorization;
                scan->token = token;
                // The callback belongs to a registration stored in the scan itself; a strong
                // pointer here could keep the scan alive through its own member.
                std::weak_ptr<PendingScan> weak = scan;
                scan->registration = token.onCancel([weak] {
                    // Deferred to the next turn of the event loop, so that cancelling never
                    // resumes the scan in the middle of the coordinator's own work.
                    QTimer::singleShot(0, [weak] {
                        if (auto pending = weak.lock())
                            pending->finish(SecurityScanFailure::urlLoading(-999, QStringLiteral("cancelled")));
                    });
                });
                // Added before suspending, so a test finds the scan as soon as the call that
                // started it returns.
                scans.append(scan);
                // A named awaiter: g++ 12 may destroy a temporary one twice.
                PendingScanAwaiter awaiter { scan };
                co_return co_await awaiter;
            };
        }

        // Searches from the newest, since a hash can be scanned more than once. Returns null if it
        // never was.
        std::shared_ptr<PendingScan> last(const QString& infoHash) const
        {
            for (auto it = scans.crbegin(); it != scans.crend(); ++it)
                if ((*it)->infoHash == infoHash)
                    return *it;
            return nullptr;
        }

        // Finished and cancelled scans stay in the list, so its size is the number of scans ever
        // started.
        QList<std::shared_ptr<PendingScan>> scans;
    };

    // Keeps each event in call order, so tests can compare whole lists and notice an extra event
    // as well as a missing one.
    struct RecordingAnalytics final : TorrentSecurityScanAnalytics {
        struct Started {
            QString source;
            TorrentState taskState;
            qint64 fileCount;
            friend bool operator==(const Started&, const Started&) = default;
        };
        struct Completed {
            QString result;
            qint64 duration;
            qint64 fileCount;
            friend bool operator==(const Completed&, const Completed&) = default;
        };
        void trackSecurityScanStarted(const QString& source, TorrentState taskState, qint64 fileCount) override
        {
            started.append({ source, taskState, fileCount });
        }
        void trackSecurityScanCompleted(const QString& result, qint64 durationSeconds, qint64 fileCount) override
        {
            completed.append({ result, durationSeconds, fileCount });
        }
        QList<Started> started;
        QList<Completed> completed;
    };

    class TorrentSecurityScanCoordinatorTest : public ::testing::Test {
    protected:
        // Done in the constructor body, when all members exist: the dependencies take the store's
        // address and capture this.
        TorrentSecurityScanCoordinatorTest() { coordinator = makeCoordinator(); }

        void TearDown() override
        {
            // Lets the scans cancelled with the coordinator run to their end.
            coordinator.reset();
            // A cancelled scan ends through a zero-delay timer, so the loop has to turn once more
            // before the fixture's members go away.
            test::spinEventLoop(std::chrono::milliseconds(5));
        }

        // Builds a coordinator on the fixture's members; passing false stands for a setup without
        // automatic scans.
        std::unique_ptr<TorrentSecurityScanCoordinator> makeCoordinator(bool automaticScansEnabled = true)
        {
            TorrentSecurityScanCoordinator::Dependencies dependencies;
            dependencies.resultStore = &store;
            // Reads the member when a scan asks for it, not when the coordinator is built, so a
            // test can change the credential in between. The date provider below works the same
            // way.
            dependencies.authorizationProvider
                = [this]() -> QCoro::Task<AuthorizationResult> { co_return authorization; };
            dependencies.scanner = scanner.function();
            dependencies.analytics = analytics;
            dependencies.dateProvider = [this] { return now; };
            dependencies.automaticScansEnabled = automaticScansEnabled;
            return std::make_unique<TorrentSecurityScanCoordinator>(std::move(dependencies));
        }

        // Plays the part of the task store: the coordinator sees the last list next to the new
        // one, and that difference decides what starts, stops or is dropped.
        void publish(const QList<TorrentTaskViewState>& tasks, bool succeeded = true)
        {
            coordinator->scheduleAutomaticScans(published, tasks, succeeded);
            // Updated after the call, otherwise both arguments would be the same list and no task
            // would look new. A failed publication also becomes the previous list.
            published = tasks;
        }

        // Ends the newest scan of a hash, which must be given in the lower-case form the scanner
        // receives. The assertion leaves only this helper, not the calling test.
        void finish(const QString& hash, ScanResult result)
        {
            auto scan = scanner.last(hash);
            ASSERT_TRUE(scan) << hash.toStdString();
            scan->finish(std::move(result));
        }

        // Outcome ids are unique to each run, so they are blanked here to match the null ids made
        // by outcome().
        QList<TorrentSecurityScanOutcome> pendingWithoutIDs() const
        {
            QList<TorrentSecurityScanOutcome> outcomes = coordinator->pendingOutcomes();
            for (auto& outcome : outcomes)
                outcome.id = QUuid();
            return outcomes;
        }

        static TorrentSecurityScanOutcome outcome(const QString& hash, L level, Source source)
        {
            return { QUuid(), hash, level, source };
        }

        test::TestSandbox sandbox;
        // Declared before the store and the coordinator, whose clocks read it through the fixture.
        // It stands still unless a test moves it.
        QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
        TorrentSecurityScanResultStore store { std::make_shared<UserDefaults>(sandbox.path(QStringLiteral("scan.ini"))),
            [this] { return now; } };
        // Two levels of absence: an error means the provider failed, while an empty optional
        // inside a success means that there is no credential.
        AuthorizationResult authorization
            = std::optional<RemoteSecurityScanAuthorization>(RemoteSecurityScanAuthorization { "user", "proof" });
        FakeScanner scanner;
        std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
        // Declared after the store, scanner and analytics it uses, so it would be destroyed before
        // them even without the reset in TearDown.
        std::unique_ptr<TorrentSecurityScanCoordinator> coordinator;
        QList<TorrentTaskViewState> published;
        // A member, so it is ready before the constructor body runs and also captures lines logged
        // while the coordinator is being built.
        test::LogCapture log;
    };

    TEST_F(TorrentSecurityScanCoordinatorTest, firstPublicationScansDownloadingTasksWithoutAVerdict)
    {
        store.record(L::Safe, kC);
        // Nothing was published before, so each downloading task counts as new. Only A qualifies:
        // B is paused, D is seeding, and C has a verdict, which must be found despite its
        // upper-case spelling.
        publish({ task(kA, TorrentState::Downloading, 3), task(kB, TorrentState::Paused),
            task(kC.toUpper(), TorrentState::Downloading), task(kD, TorrentState::Seeding) });

        ASSERT_EQ(scanner.scans.size(), 1);
        EXPECT_EQ(scanner.scans[0]->infoHash, kA);
        EXPECT_EQ(scanner.scans[0]->authorization, (RemoteSecurityScanAuthorization { "user", "proof" }));
        EXPECT_EQ(coordinator->inProgressInfoHashes(), QSet<QString> { kA });
        EXPECT_EQ(
            analytics->started, (QList<RecordingAnalytics::Started> { { "automatic", TorrentState::Downloading, 3 } }));
        EXPECT_EQ(
            log.linesContaining(QStringLiteral("[TorrentStore] Security scan started source=automatic")).size(), 1);

        // The clock moves while the scan is suspended, which gives the duration of 4 seconds
        // expected in analytics and in the log.
        now = now.addSecs(4);
        finish(kA, TorrentSecurityScanResult::MediumRisk);
        EXPECT_TRUE(coordinator->inProgressInfoHashes().isEmpty());
        EXPECT_EQ(store.levelForInfoHash(kA), L::MediumRisk);
        EXPECT_EQ(pendingWithoutIDs(), (QList { outcome(kA, L::MediumRisk, Source::Automatic) }));
        // The 3 is the file count of the task that started the scan.
        EXPECT_EQ(analytics->completed, (QList<RecordingAnalytics::Completed> { { "mediumRisk", 4, 3 } }));
        EXPECT_EQ(log.linesContaining(
                         QStringLiteral("[TorrentStore] Security scan completed source=automatic result=mediumRisk "
                                        "durationSeconds=4"))
                      .size(),
            1)
            << log.joined().toStdString();
    }

    TEST_F(TorrentSecurityScanCoordinatorTest, onlyTasksThatNewlyEnterDownloadingAreCandidates)
    {
        // Sets the previous state: A is downloading and gets its verdict, while B and C are known
        // but paused.
        publish(
            { task(kA, TorrentState::Downloading), task(kB, TorrentState::Paused), task(kC, TorrentState::Paused) });
        finish(kA, TorrentSecurityScanResult::Safe);
        // A failure is stored as a verdict too, which is what keeps automatic scans from retrying
        // C.
        store.record(L::ScanFailed, kC);

        // A stays downloading; B and C resume, but C already has a (failed) verdict.
        publish({ task(kA, TorrentState::Downloading), task(kB, TorrentState::Downloading),
            task(kC, TorrentState::Downloading) });
        // One scan for A from the first list and one for B now.
        ASSERT_EQ(scanner.scans.size(), 2);
        EXPECT_EQ(scanner.scans[1]->infoHash, kB);

        // A task that pauses and resumes while a verdict is stored is not scanned again.
        publish({ task(kA, TorrentState::Paused), task(kB, TorrentState::Downloading),
            task(kC, TorrentState::Downloading) });
        publish({ task(kA, TorrentState::Downloading), task(kB, TorrentState::Downloading),
            task(kC, TorrentState::Downloading) });
        // A did enter downloading anew, but its stored Safe verdict rules it out.
        EXPECT_EQ(scanner.scans.size(), 2);

        // Only a manual scan renews a failed verdict.
        EXPECT_EQ(coordinator->startManualScan(QStringLiteral(" ") + kC.toUpper(),
                      TorrentSecurityScanTaskContext { TorrentState::Downloading, 2 }),
            false);
        finish(kC, TorrentSecurityScanResult::HighRisk);
        EXPECT_EQ(store.levelForInfoHash(kC), L::HighRisk);
        EXPECT_EQ(coordinator->pendingOutcomes().last().source, Source::Manual);
        EXPECT_EQ(analytics->started.last(), (RecordingAnalytics::Started { "manual", TorrentState::Downloading, 2 }));
        EXPECT_EQ(coordinator->startManualScan(QStringLiteral("  "), std::nullopt), std::nullopt);
    }

    TEST_F(TorrentSecurityScanCoordinatorTest, removingATaskDuringItsScanCancelsItWithoutATrace)
    {
        store.record(L::Safe, kB);
        publish({ task(kA, TorrentState::Downloading), task(kB, TorrentState::Seeding),
            task(kC, TorrentState::Downloading) });
        // Gives C both a verdict and a pending outcome, so that removing the task has something to
        // clear.
        finish(kC, TorrentSecurityScanResult::Unknown);
        ASSERT_EQ(coordinator->pendingOutcomes().size(), 1);
        // Held here so that the test can watch this scan end after the coordinator has let go of
        // it.
        auto scanOfA = scanner.last(kA);

        // Both A and C are missing from this list: A's running scan is cancelled, and C loses its
        // outcome and its verdict. B is still listed and keeps its own.
        publish({ task(kB, TorrentState::Seeding) });
        EXPECT_TRUE(coordinator->inProgressInfoHashes().isEmpty()) << "at once";
        EXPECT_TRUE(scanOfA->token.isCancelled());
        EXPECT_TRUE(coordinator->pendingOutcomes().isEmpty());
        EXPECT_EQ(store.levelForInfoHash(kC), std::nullopt);
        EXPECT_EQ(store.levelForInfoHash(kB), L::Safe);

        // The cancellation now reaches the scan through the event loop as a URL error. For a live
        // scan that error would be recorded as a failure; here the session is already gone, so it
        // must leave no verdict, outcome or log line.
        ASSERT_TRUE(test::waitUntil([&] { return scanOfA->result.has_value(); }));
        test::spinEventLoop(20ms);
        EXPECT_EQ(store.levelForInfoHash(kA), std::nullopt);
        EXPECT_TRUE(coordinator->pendingOutcomes().isEmpty());
        EXPECT_EQ(analytics->completed.size(), 1) << "only C's scan completed";
        EXPECT_TRUE(log.linesContaining(QStringLiteral("Security scan failed")).isEmpty());
    }

    TEST_F(TorrentSecurityScanCoordinatorTest, aScanThatEndsAfterBeingCancelledAndRestartedLeavesTheNewSessionAlone)
    {
        publish({ task(kA, TorrentState::Downloading) });
        auto first = scanner.last(kA);
        // The empty list cancels the first scan, and listing A again starts a second one for the
        // same hash.
        publish({});
        publish({ task(kA, TorrentState::Downloading) });
        auto second = scanner.last(kA);
        ASSERT_NE(first, second);

        // The cancelled scan comes back with a verdict after all: it is ignored.
        first->finish(TorrentSecurityScanResult::HighRisk);
        // Two scans have carried this hash, so the hash alone cannot tell whose result came in.
        // The late one must neither end the new session nor store its verdict.
        EXPECT_EQ(coordinator->inProgressInfoHashes(), QSet<QString> { kA });
        EXPECT_EQ(store.levelForInfoHash(kA), std::nullopt);

        // Looks up the newest scan, so this finishes the second one, whose verdict does count.
        finish(kA, TorrentSecurityScanResult::Safe);
        EXPECT_EQ(store.levelForInfoHash(kA), L::Safe);
        EXPECT_TRUE(coordinator->inProgressInfoHashes().isEmpty());
    }

    TEST_F(TorrentSecurityScanCoordinatorTest, duplicateAlertSuppressesTheRunningAutomaticOutcomeOnly)
    {
        publish({ task(kA, TorrentState::Downloading), task(kB, TorrentState::Downloading) });
        // Given in upper case, yet it has to match the running scan.
        coordinator->suppressAutomaticOutcomes(kA.toUpper());
        EXPECT_EQ(coordinator->automaticallySuppressedInfoHashes(), QSet<QString> { kA });

        finish(kA, TorrentSecurityScanResult::LowRisk);
        EXPECT_EQ(store.levelForInfoHash(kA), L::LowRisk) << "the verdict is stored";
        EXPECT_TRUE(coordinator->pendingOutcomes().isEmpty()) << "but not presented";
        // Suppression lasts only as long as the scan it was set for; a later scan of the same hash
        // is presented again.
        EXPECT_TRUE(coordinator->automaticallySuppressedInfoHashes().isEmpty());

        // Without a running scan the alert only drops pending automatic outcomes.
        finish(kB, TorrentSecurityScanResult::Safe);
        // A manual scan runs even though A already has a verdict.
        coordinator->startManualScan(kA, std::nullopt);
        finish(kA, TorrentSecurityScanResult::Safe);
        ASSERT_EQ(coordinator->pendingOutcomes().size(), 2);
        // B's outcome is automatic and is dropped; A's came from a manual request and survives the
        // same call.
        coordinator->suppressAutomaticOutcomes(kB);
        coordinator->suppressAutomaticOutcomes(kA);
        EXPECT_EQ(pendingWithoutIDs(), (QList { outcome(kA, L::Safe, Source::Manual) }));
        // With no scan running nothing may be remembered, or the next automatic scan would be
        // silenced by an old alert.
        EXPECT_TRUE(coordinator->automaticallySuppressedInfoHashes().isEmpty());
    }

    TEST_F(TorrentSecurityScanCoordinatorTest, manualRequestDuringAnAutomaticScanJoinsItAndLiftsSuppression)
    {
        publish({ task(kA, TorrentState::Downloading) });
        coordinator->suppressAutomaticOutcomes(kA);
        // Returns true because it joins the running scan: no second scan starts and analytics gets
        // no second event.
        EXPECT_EQ(
            coordinator->startManualScan(kA, TorrentSecurityScanTaskContext { TorrentState::Downloading, 1 }), true);
        EXPECT_EQ(scanner.scans.size(), 1);
        EXPECT_EQ(analytics->started.size(), 1);

        finish(kA, TorrentSecurityScanResult::Safe);
        // The outcome keeps the source of the scan that produced it. It appears at all only
        // because the manual request lifted the suppression.
        EXPECT_EQ(pendingWithoutIDs(), (QList { outcome(kA, L::Safe, Source::Automatic) }));
    }

    TEST_F(TorrentSecurityScanCoordinatorTest, pendingOutcomesKeepOnlyTheLatestPerHashAndCanBeDismissed)
    {
        publish({ task(kA, TorrentState::Downloading), task(kB, TorrentState::Downloading) });
        finish(kA, TorrentSecurityScanResult::Safe);
        finish(kB, TorrentSecurityScanResult::Safe);
        coordinator->startManualScan(kA, std::nullopt);
        finish(kA, TorrentSecurityScanResult::HighRisk);
        // The new outcome for A replaces the old one and goes to the end, so B now comes first.
        EXPECT_EQ(pendingWithoutIDs(),
            (QList { outcome(kB, L::Safe, Source::Automatic), outcome(kA, L::HighRisk, Source::Manual) }));

        // Connected after the scans are done, so that only dismissals are counted.
        int changes = 0;
        QObject::connect(
            coordinator.get(), &TorrentSecurityScanCoordinator::pendingOutcomesChanged, [&] { ++changes; });
        coordinator->dismissOutcome(coordinator->pendingOutcomes().first().id);
        EXPECT_EQ(pendingWithoutIDs(), (QList { outcome(kA, L::HighRisk, Source::Manual) }));
        // An unknown id and a blank hash change nothing and must not emit the signal, so the count
        // stays at 1.
        coordinator->dismissOutcome(QUuid::createUuid());
        coordinator->dismissOutcomes(QStringLiteral("   "));
        EXPECT_EQ(changes, 1);
        coordinator->dismissOutcomes(QStringLiteral("\n") + kA.toUpper());
        EXPECT_TRUE(coordinator->pendingOutcomes().isEmpty());
        EXPECT_EQ(store.levelForInfoHash(kA), L::HighRisk) << "dismissal leaves the verdict";
    }

    TEST_F(TorrentSecurityScanCoordinatorTest, missingCredentialBecomesAFailedVerdict)
    {
        // The provider still succeeds but has no credential to give; a provider that fails is
        // covered by its own test.
        authorization = std::optional<RemoteSecurityScanAuthorization>();
        // The real client answers a missing credential with `unavailable`.
        TorrentSecurityScanCoordinator::Dependencies dependencies;
        // automaticScansEnabled is left at its default, which has to allow automatic scans for the
        // publication below to start one.
        dependencies.resultStore = &store;
        dependencies.authorizationProvider = [this]() -> QCoro::Task<AuthorizationResult> { co_return authorization; };
        // Neither coroutine suspends, so the whole scan runs from start to verdict inside
        // publish(), and no finish is needed.
        dependencies.scanner = [](QString, std::optional<RemoteSecurityScanAuthorization> credential,
                                   CancellationToken) -> QCoro::Task<ScanResult> {
            if (!credential)
                co_return SecurityScanFailure::scan(TorrentSecurityScanError::unavailable());
            co_return TorrentSecurityScanResult::Safe;
        };
        dependencies.analytics = analytics;
        dependencies.dateProvider = [this] { return now; };
        coordinator = std::make_unique<TorrentSecurityScanCoordinator>(std::move(dependencies));

        publish({ task(kA, TorrentState::Downloading, 2) });
        EXPECT_TRUE(coordinator->inProgressInfoHashes().isEmpty());
        EXPECT_EQ(store.levelForInfoHash(kA), L::ScanFailed);
        EXPECT_EQ(pendingWithoutIDs(), (QList { outcome(kA, L::ScanFailed, Source::Automatic) }));
        // A failed scan still counts as completed in analytics. The duration is 0 because the
        // clock did not move.
        EXPECT_EQ(analytics->completed, (QList<RecordingAnalytics::Completed> { { "scanFailed", 0, 2 } }));
        const auto failures = log.linesContaining(QStringLiteral("[TorrentStore] Security scan failed"));
        ASSERT_EQ(failures.size(), 1) << log.joined().toStdString();
        EXPECT_TRUE(failures[0].contains(QStringLiteral(
            "Security scan failed source=automatic category=authorization_unavailable durationSeconds=0")))
            << failures[0].toStdString();
        // The log does keep the two apart: a failure writes its own line and no completion line.
        EXPECT_TRUE(log.linesContaining(QStringLiteral("Security scan completed")).isEmpty());
    }

    TEST_F(TorrentSecurityScanCoordinatorTest, failureCategoriesAndWhatTheyRecord)
    {
        struct Case {
            SecurityScanFailure failure;
            std::optional<QString> category; // none: nothing is recorded
        };
        // A cancellation reported by the URL layer is an ordinary failure and is recorded, while
        // the cancelled() failure and a scan already in progress leave no trace.
        const Case cases[] = {
            { SecurityScanFailure::scan(TorrentSecurityScanError::invalidInfoHash()),
                QStringLiteral("invalid_info_hash") },
            { SecurityScanFailure::scan(TorrentSecurityScanError::unavailable()),
                QStringLiteral("authorization_unavailable") },
            { SecurityScanFailure::scan(TorrentSecurityScanError::invalidResponse()),
                QStringLiteral("invalid_response") },
            { SecurityScanFailure::scan(TorrentSecurityScanError::httpStatus(503)), QStringLiteral("http_status_503") },
            { SecurityScanFailure::urlLoading(-1001, QStringLiteral("timed out")), QStringLiteral("url_error_-1001") },
            { SecurityScanFailure::urlLoading(-999, QStringLiteral("cancelled")), QStringLiteral("url_error_-999") },
            { SecurityScanFailure::unexpected(QStringLiteral("boom")), QStringLiteral("unexpected") },
            { SecurityScanFailure::scan(TorrentSecurityScanError::scanAlreadyInProgress()), std::nullopt },
            { SecurityScanFailure::cancelled(), std::nullopt },
        };
        for (const Case& c : cases) {
            if (c.category) {
                EXPECT_EQ(TorrentSecurityScanCoordinator::failureCategory(c.failure), *c.category);
            }
            // A fresh capture for each case, so the line count does not include failures from
            // earlier rounds.
            test::LogCapture caseLog;
            const auto before = analytics->completed.size();
            coordinator->startManualScan(kA, std::nullopt);
            // The failure converts to the error side of the scan result.
            finish(kA, c.failure);
            EXPECT_TRUE(coordinator->inProgressInfoHashes().isEmpty());
            const auto lines = caseLog.linesContaining(QStringLiteral("Security scan failed"));
            if (c.category) {
                ASSERT_EQ(lines.size(), 1) << c.category->toStdString();
                // The trailing blank makes the whole category match, so a longer one with the same
                // beginning would not pass.
                EXPECT_TRUE(lines[0].contains(QStringLiteral(" category=") + *c.category + u' '))
                    << lines[0].toStdString();
                EXPECT_EQ(store.levelForInfoHash(kA), L::ScanFailed);
                EXPECT_EQ(analytics->completed.size(), before + 1);
                EXPECT_EQ(pendingWithoutIDs(), (QList { outcome(kA, L::ScanFailed, Source::Manual) }));
            } else {
                EXPECT_TRUE(lines.isEmpty());
                EXPECT_EQ(analytics->completed.size(), before);
            }
            // Pruning to a list that names only B removes A's verdict. Together with the dismissal
            // this gives the next case a clean start.
            store.prune({ kB });
            coordinator->dismissOutcomes(kA);
        }
        // The category has a name although such a failure is never logged.
        EXPECT_EQ(TorrentSecurityScanCoordinator::failureCategory(
                      SecurityScanFailure::scan(TorrentSecurityScanError::scanAlreadyInProgress())),
            "already_in_progress");
    }

    TEST_F(TorrentSecurityScanCoordinatorTest, failingCredentialProviderGivesItsCategory)
    {
        TorrentSecurityScanCoordinator::Dependencies dependencies;
        dependencies.resultStore = &store;
        dependencies.authorizationProvider = []() -> QCoro::Task<AuthorizationResult> {
            co_return SecurityScanFailure::unexpected(QStringLiteral("keyring locked"));
        };
        dependencies.scanner = scanner.function();
        dependencies.analytics = analytics;
        coordinator = std::make_unique<TorrentSecurityScanCoordinator>(std::move(dependencies));

        coordinator->startManualScan(kA, std::nullopt);
        // A failing provider ends the session before the scanner is called, and the provider's own
        // failure decides the category.
        EXPECT_TRUE(scanner.scans.isEmpty());
        EXPECT_EQ(store.levelForInfoHash(kA), L::ScanFailed);
        EXPECT_EQ(log.linesContaining(QStringLiteral("category=unexpected")).size(), 1);
    }

    TEST_F(TorrentSecurityScanCoordinatorTest, durationsRoundHalfAwayFromZero)
    {
        // Exact halves move away from zero in both directions: 500 ms gives 1 and -1500 ms gives
        // -2, where rounding halves up would give -1. Negative spans occur when the clock is set
        // back.
        const std::pair<qint64, qint64> cases[] = { { 2500, 3 }, { 2400, 2 }, { 499, 0 }, { 500, 1 }, { -1500, -2 } };
        for (const auto& [msecs, seconds] : cases)
            EXPECT_EQ(TorrentSecurityScanCoordinator::durationSeconds(now, now.addMSecs(msecs)), seconds) << msecs;

        // Both scans start at the same moment. A ends after 2500 ms and rounds to 3; stepping back
        // 100 ms makes B's span 2400 ms, which rounds to 2.
        publish({ task(kA, TorrentState::Downloading), task(kB, TorrentState::Downloading) });
        now = now.addMSecs(2500);
        finish(kA, TorrentSecurityScanResult::Safe);
        now = now.addMSecs(-100);
        finish(kB, TorrentSecurityScanResult::Safe);
        EXPECT_EQ(analytics->completed[0].duration, 3);
        EXPECT_EQ(analytics->completed[1].duration, 2);
    }

    TEST_F(TorrentSecurityScanCoordinatorTest, emptyOrFailedPublicationDropsSessionsAndOutcomesButKeepsVerdicts)
    {
        publish({ task(kA, TorrentState::Downloading), task(kB, TorrentState::Downloading) });
        finish(kA, TorrentSecurityScanResult::Safe);
        ASSERT_EQ(coordinator->inProgressInfoHashes(), QSet<QString> { kB });

        // A successful but empty list ends B's scan and clears the outcomes, yet A's verdict
        // stays: an empty list is no reason to prune.
        publish({});
        EXPECT_TRUE(coordinator->inProgressInfoHashes().isEmpty());
        EXPECT_TRUE(coordinator->pendingOutcomes().isEmpty());
        EXPECT_EQ(store.levelForInfoHash(kA), L::Safe);

        publish({ task(kB, TorrentState::Paused) }, false);
        EXPECT_EQ(store.levelForInfoHash(kA), L::Safe) << "a failed publication prunes nothing";

        // This list is successful and not empty, so verdicts for hashes missing from it are
        // removed now.
        publish({ task(kB, TorrentState::Paused) });
        EXPECT_EQ(store.levelForInfoHash(kA), std::nullopt);
    }

    TEST_F(TorrentSecurityScanCoordinatorTest, withoutAServiceNoAutomaticScansAndOneLineSaysSo)
    {
        // Replaces the coordinator the fixture built, which had automatic scans on.
        coordinator = makeCoordinator(false);
        publish({ task(kA, TorrentState::Downloading) });
        // Both publications contain a candidate, yet the notice is logged once, not once per
        // publication.
        publish({ task(kA, TorrentState::Paused), task(kB, TorrentState::Downloading) });
        EXPECT_TRUE(scanner.scans.isEmpty());
        EXPECT_EQ(log.linesContaining(QStringLiteral("automatic scans are off")).size(), 1);

        // The switch covers automatic scans only; a manual request still starts one, hence false
        // for "not joined".
        EXPECT_EQ(coordinator->startManualScan(kB, std::nullopt), false);
        EXPECT_EQ(scanner.scans.size(), 1);
    }

    TEST_F(TorrentSecurityScanCoordinatorTest, aScanOutlivingItsCoordinatorDoesNothing)
    {
        publish({ task(kA, TorrentState::Downloading) });
        // Keeps the scan reachable after the coordinator is gone.
        auto scan = scanner.last(kA);
        coordinator.reset();
        EXPECT_TRUE(scan->token.isCancelled());
        // Resumes the coroutine with a verdict before the queued cancellation arrives. The code
        // that continues must notice that its coordinator no longer exists and store nothing.
        scan->finish(TorrentSecurityScanResult::HighRisk);
        test::spinEventLoop(20ms);
        EXPECT_EQ(store.levelForInfoHash(kA), std::nullopt);
        EXPECT_TRUE(analytics->completed.isEmpty());
    }

    TEST_F(TorrentSecurityScanCoordinatorTest, repeatedHashInAListStartsOneScan)
    {
        // The same hash in two spellings is one candidate, so the second entry must not start
        // another scan.
        publish({ task(kA, TorrentState::Downloading), task(kA.toUpper(), TorrentState::Downloading) });
        EXPECT_EQ(scanner.scans.size(), 1);
        // The list now shows the hash as both paused and downloading. It was downloading before
        // and its scan is still running, so nothing new starts.
        publish({ task(kA, TorrentState::Paused), task(kA, TorrentState::Downloading) });
        EXPECT_EQ(scanner.scans.size(), 1);
    }

} // namespace
} // namespace vx
