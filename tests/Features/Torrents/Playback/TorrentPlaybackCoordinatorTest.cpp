// The playback coordinator and its sessions over the real engine client (a
// loopback bridge session holding complete and empty tasks) and the real
// byte-range reader; the range server, the resource loader and the Matroska
// analyzer are recording doubles, and the transport-stream probe is the real
// one or a scripted one.

#include "UseCaseFixture.h"

#include "Features/Torrents/Model/TorrentPlaybackStopReason.h"
#include "Features/Torrents/Playback/TorrentPlaybackCoordinator.h"
#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"
#include "Features/Torrents/Playback/TorrentPlaybackMatroskaIndexAnalyzer.h"
#include "Features/Torrents/Playback/TorrentPlaybackServingSourceFactory.h"
#include "Shared/Concurrency/CancellableSleep.h"
#include "support/ProbeProcess.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

namespace vx::test {
namespace {

    using namespace std::chrono_literals;
    using Reader = TorrentPlaybackByteRangeReader;
    using SessionPtr = std::shared_ptr<TorrentPlaybackSession>;

    // Sources no back end can make: every preparation that gets as far as its
    // source fails.
    class UnavailableSourceFactory final : public TorrentPlaybackSourceFactory {
    public:
        // Both source methods throw instead of returning null, so a preparation meets the failure
        // as an exception on the libVLC path (range server) as well as on the native path
        // (resource loader).
        std::shared_ptr<TorrentPlaybackRangeServer> makeRangeServer(
            std::shared_ptr<TorrentPlaybackByteRangeReader>, TorrentStreamFileDescriptor) override
        {
            throw TorrentPlaybackException(TorrentPlaybackError::StreamFileUnavailable);
        }
        std::shared_ptr<TorrentPlaybackResourceLoader> makeResourceLoader(
            std::shared_ptr<TorrentPlaybackByteRangeReader>, TorrentStreamFileDescriptor) override
        {
            throw TorrentPlaybackException(TorrentPlaybackError::StreamFileUnavailable);
        }
        // Only the sources are refused. The analyzer is a real one, so a failure seen with this
        // factory comes from the two methods above.
        std::shared_ptr<TorrentPlaybackMatroskaIndexAnalyzer> makeContainerIndexAnalyzer(
            QString filePath, qint64 fileSize) override
        {
            return std::make_shared<TorrentPlaybackMatroskaIndexAnalyzer>(std::move(filePath), fileSize);
        }
    };

    // The engine's file lookup, which tests hold to keep a preparation at its
    // first wait (a loaded machine may otherwise answer it before the next step).
    const QString kLookup = QStringLiteral("streamFileDescriptor");

    // --- recording sources ----------------------------------------------------------------

    // What the doubles did, in order: "start <file>", "stop server <file>",
    // "loader <file>", "stop loader <file>", "analyzer <absolute path> <size>".
    struct SourceLog {
        // One list shared by the factory, the servers and the loaders. Several tests compare it
        // whole, so the order of entries matters as much as their number, and adding a new kind of
        // event changes those expectations.
        QStringList events;
        // Thrown by the next server starts when set.
        std::exception_ptr startFailure;
        // A server start waits while this holds.
        bool holdStart = false;

        // Matches by prefix: count("start") covers every file's start, while count("stop server
        // clip.mkv") is about one file. A prefix that is too short also counts neighbours, as
        // "stop" would take in servers and loaders alike.
        int count(const QString& prefix) const
        {
            return int(std::count_if(
                events.cbegin(), events.cend(), [&](const QString& event) { return event.startsWith(prefix); }));
        }
    };

    // The last path section names the double in the log: "media/clip.mkv" gives "clip.mkv". A path
    // without a slash, as a single-file torrent has, comes back unchanged.
    QString fileName(const TorrentStreamFileDescriptor& descriptor)
    {
        return descriptor.relativePath.section(u'/', -1);
    }

    // Ends the reader's requests on stop, as the real server does.
    class RecordingRangeServer final : public TorrentPlaybackRangeServer {
    public:
        RecordingRangeServer(std::shared_ptr<Reader> reader, QString name, std::shared_ptr<SourceLog> log)
            : reader_(std::move(reader))
            , name_(std::move(name))
            , log_(std::move(log))
        {
        }

        QCoro::Task<QUrl> start() override
        {
            // Copies of the members live in the coroutine frame, so nothing after the wait below
            // goes through this object, which could be released while the start is suspended.
            const std::shared_ptr<SourceLog> log = log_;
            const QString name = name_;
            // Logged before the wait, so a test can see that the start was entered while holdStart
            // still keeps it from finishing.
            log->events << QStringLiteral("start ") + name;
            // Polls the flag and takes no cancellation token: a stop does not end this wait. A
            // test that sets holdStart has to clear it again, or the preparation stays here until
            // the test's own time limit.
            while (log->holdStart)
                co_await sleepFor(10ms);
            // Looked at after the hold, so a failure set while the start is held still counts. The
            // exception surfaces where the caller awaits the task.
            if (log->startFailure)
                std::rethrow_exception(log->startFailure);
            // The file name in the address lets a test tell which file a session was given. Tests
            // using this double compare the address and do not fetch from it.
            co_return QUrl(QStringLiteral("http://127.0.0.1:9/") + name);
        }

        QCoro::Task<> stop() override
        {
            // The local copy keeps the reader alive across the await even if the server itself
            // goes away in the meantime.
            const std::shared_ptr<Reader> reader = reader_;
            const std::shared_ptr<SourceLog> log = log_;
            const QString name = name_;
            co_await reader->endAllRequests();
            // Written only after the reader's requests have ended, so this entry also says that
            // the teardown finished, not merely that it was asked for.
            log->events << QStringLiteral("stop server ") + name;
        }

    private:
        std::shared_ptr<Reader> reader_;
        QString name_;
        std::shared_ptr<SourceLog> log_;
    };

    class RecordingResourceLoader final : public TorrentPlaybackResourceLoader {
    public:
        RecordingResourceLoader(std::shared_ptr<Reader> reader, QString name, std::shared_ptr<SourceLog> log)
            : reader_(std::move(reader))
            , name_(std::move(name))
            , log_(std::move(log))
        {
            // The loader logs on construction, whereas the server logs in start(). No test here
            // that uses this double calls makeSource(), so an entry written there would not show
            // that a loader had been made.
            log_->events << QStringLiteral("loader ") + name_;
        }

        QCoro::Task<QUrl> makeSource() override { co_return QUrl(QStringLiteral("http://127.0.0.1:9/") + name_); }
        std::optional<TorrentPlaybackFailureReason> recordedFailureReason() const override { return std::nullopt; }

        // Same order as the server's stop: end the requests first, then log, with the frame
        // holding its own references to the reader and the log.
        QCoro::Task<> stop() override
        {
            const std::shared_ptr<Reader> reader = reader_;
            const std::shared_ptr<SourceLog> log = log_;
            const QString name = name_;
            co_await reader->endAllRequests();
            log->events << QStringLiteral("stop loader ") + name;
        }

    private:
        std::shared_ptr<Reader> reader_;
        QString name_;
        std::shared_ptr<SourceLog> log_;
    };

    class RecordingSourceFactory final : public TorrentPlaybackSourceFactory {
    public:
        explicit RecordingSourceFactory(std::shared_ptr<SourceLog> log)
            : log_(std::move(log))
        {
        }

        // Hands the reader on and keeps no reference of its own, so the double does not lengthen
        // the reader's life beyond that of the server or loader that holds it.
        std::shared_ptr<TorrentPlaybackRangeServer> makeRangeServer(
            std::shared_ptr<Reader> reader, TorrentStreamFileDescriptor descriptor) override
        {
            return std::make_shared<RecordingRangeServer>(std::move(reader), fileName(descriptor), log_);
        }
        std::shared_ptr<TorrentPlaybackResourceLoader> makeResourceLoader(
            std::shared_ptr<Reader> reader, TorrentStreamFileDescriptor descriptor) override
        {
            return std::make_shared<RecordingResourceLoader>(std::move(reader), fileName(descriptor), log_);
        }
        std::shared_ptr<TorrentPlaybackMatroskaIndexAnalyzer> makeContainerIndexAnalyzer(
            QString filePath, qint64 fileSize) override
        {
            // Path and size go into the event so a test can check them along with the order, for
            // example "analyzer", the absolute path of clip.mkv and then 300000.
            log_->events << QStringLiteral("analyzer %1 %2").arg(filePath).arg(fileSize);
            return std::make_shared<TorrentPlaybackMatroskaIndexAnalyzer>(filePath, fileSize);
        }

    private:
        std::shared_ptr<SourceLog> log_;
    };

    // --- a scripted duration probe ---------------------------------------------------------

    // One run of the probe: a value, an error, or a wait that only
    // cancellation ends.
    struct ProbeRun {
        // runScriptedProbe looks at hangs first, then error, then value. With no error and no
        // value the run stands for a probe that finished but found no duration.
        std::optional<double> value;
        std::exception_ptr error;
        bool hangs = false;
    };
    ProbeRun probeValue(std::optional<double> value)
    {
        return { value, nullptr, false };
    }
    // make_exception_ptr stores the error under its static type E, so callers should pass the
    // concrete exception; the catch clauses in the coordinator and in describe() then see that
    // very type.
    template <class E> ProbeRun probeError(E error)
    {
        return { std::nullopt, std::make_exception_ptr(error), false };
    }
    ProbeRun probeHang()
    {
        return { std::nullopt, nullptr, true };
    }

    // Runs in order; the last one repeats.
    struct ProbeScript {
        QList<ProbeRun> runs;
        // Counts runs begun, not runs finished, and doubles as the index into runs. Tests that
        // install several scripts in one body set it back to 0, since scriptProbe() replaces only
        // the list.
        int calls = 0;
    };

    // The script is taken by shared pointer and the run is copied out, so a later scriptProbe()
    // call cannot change a run that is already waiting.
    QCoro::Task<std::optional<double>> runScriptedProbe(
        std::shared_ptr<ProbeScript> script, CancellationToken cancellation)
    {
        // Clamps the index to the last run: with four runs, a fifth call (calls is 4) still reads
        // index 3. An empty list gives index -1, for which QList::value returns a default run,
        // that is, no duration.
        const ProbeRun run = script->runs.value(std::min<qsizetype>(script->calls, script->runs.size() - 1));
        // Counted before the wait, so a test that sees the number rise knows this run has been
        // entered and can then stop or cancel it.
        ++script->calls;
        if (run.hangs) {
            // Waits far longer than the few seconds a test allows. If the sleep returns instead of
            // throwing, the next line still makes the run end as cancelled, so a hanging run
            // cannot yield a value.
            co_await sleepFor(60s, cancellation);
            throw TorrentPlaybackCancelled();
        }
        if (run.error)
            std::rethrow_exception(run.error);
        co_return run.value;
    }

    // --- outcomes -------------------------------------------------------------------------

    // "ok", "error:<case>", "stopped:<reason>", "cancelled" or "other".
    QString describe(const std::exception_ptr& error)
    {
        // A null pointer means nothing was thrown. For the rest, rethrowing is the way to get at
        // the type behind an exception_ptr, and the catch clauses turn it into text that a table
        // of cases can hold.
        if (!error)
            return QStringLiteral("ok");
        try {
            std::rethrow_exception(error);
        } catch (const TorrentPlaybackException& exception) {
            return QStringLiteral("error:") + playbackErrorName(exception.error());
        } catch (const TorrentPlaybackPreparationStopped& stopped) {
            return QStringLiteral("stopped:") + toString(stopped.reason());
        } catch (const TorrentPlaybackCancelled&) {
            return QStringLiteral("cancelled");
        } catch (...) {
            // Exceptions outside the playback types land here, such as the std::system_error that
            // a scripted probe throws in one of the tests below.
            return QStringLiteral("other");
        }
    }

    // A preparation running on its own; filled in when it ends.
    struct Preparation {
        // Read this before the rest. While the preparation still runs, error is null and outcome()
        // would already say "ok", so tests call finish() or prepare() before they look at the
        // outcome.
        bool done = false;
        SessionPtr session;
        std::exception_ptr error;
        QString outcome() const { return describe(error); }
    };

    // Takes the task and the state by value, so the coroutine frame owns both and the test may
    // drop its own pointer early. Every exception is kept in the state, which leaves the driver
    // task itself without an error that nobody collects.
    QCoro::Task<> drive(QCoro::Task<SessionPtr> task, std::shared_ptr<Preparation> state)
    {
        try {
            state->session = co_await task;
        } catch (...) {
            state->error = std::current_exception();
        }
        // Set last, after session or error, because waiting tests read those two as soon as they
        // see it.
        state->done = true;
    }

    // 282,000 bytes, which is a whole number (1500) of 188-byte transport-stream packets, so the
    // payload does not end in the middle of a packet.
    constexpr qint64 kTsSize = 188 * 1500;

    // SetUp() prepares the options and the media task but builds no coordinator. A test first
    // adjusts options, installs a probe script or picks an engine client, then calls make(), and
    // only after that start(), prepare() or stop(), which all go through the coordinator pointer.
    class PlaybackCoordinatorTest : public UseCaseFixture {
    protected:
        void SetUp() override
        {
            // The base comes first because addComplete() below already needs the engine and the
            // folders it sets up.
            UseCaseFixture::SetUp();
            // Short delays keep a preparation that misses three times down to two 30 ms pauses.
            // Tests that need a wait to last, or a probe to give up sooner, change single options
            // before make().
            options.durationRetryDelay = 30ms;
            options.fallbackDurationRetryDelay = 30ms;
            options.durationProbeTimeout = 1s;
            options.prefetchTimeout = 5s;
            options.readConfiguration.pollingInterval = 20ms;
            options.readConfiguration.stallTimeout = 5s;
            options.readerTimings.deferredCleanupDelay = 50ms;
            // One task serves most tests. Its files cover the choices made by extension: Matroska
            // and WebM, another libVLC format, a native format, a transport stream and a type that
            // is not playable. Paths inside the task begin with its name, as in "media/clip.ts".
            media = addComplete("media",
                { { "clip.mkv", 300'000 }, { "clip.webm", 70'000 }, { "clip.avi", 70'000 }, { "clip.mp4", 70'000 },
                    { "clip.ts", kTsSize }, { "notes.txt", 1'000 } });
        }

        // The order is deliberate: let every preparation end, stop the active session, then drop
        // the coordinator and the drivers, and only then the base fixture, whose engine client the
        // coordinator refers to.
        void TearDown() override
        {
            // Waits for abandoned preparations as well, such as those of a test that left early on
            // a failed ASSERT. A coroutine still running here would otherwise go on while the
            // objects it uses are being destroyed.
            for (const auto& preparation : preparations)
                EXPECT_TRUE(waitUntil([&] { return preparation->done; }, 30s)) << "a preparation never ended";
            // Null when a test made no coordinator, for example after a skip. The result is
            // ignored, since having nothing left to stop is normal here.
            if (coordinator)
                runToEnd(coordinator->stop(std::nullopt, TorrentPlaybackStopReason::ApplicationTerminating));
            coordinator.reset();
            drivers.clear();
            UseCaseFixture::TearDown();
        }

        // A task over a complete payload, checked and seeding.
        TorrentTaskID addComplete(const std::string& name, std::vector<std::pair<std::string, std::int64_t>> files)
        {
            const MadeTorrent torrent
                = makeTorrent({ .name = name, .files = std::move(files), .layout = TorrentLayout::v1 });
            const QString save = savePath(QString::fromStdString(name));
            // The payload has to be in place before the task reaches the engine, so that the check
            // finds all pieces and the task finishes without any peer.
            copyPayload(torrent, save);
            const TorrentTaskID id = addToEngine(torrent, save);
            runToEnd(engine.resumeTorrent(id));
            EXPECT_TRUE(waitForEngine(id, [](const TorrentEngineStatus& status) { return status.isFinished; }))
                << name << " never finished its check";
            // Remembered for absolutePath(). addEmpty() records nothing, so absolutePath() gives
            // no useful path for the tasks it makes.
            saveFolders[id.rawValue] = save;
            return id;
        }
        // A task with nothing downloaded and nobody to download from.
        TorrentTaskID addEmpty(const std::string& name, std::vector<std::pair<std::string, std::int64_t>> files)
        {
            const MadeTorrent torrent
                = makeTorrent({ .name = name, .files = std::move(files), .layout = TorrentLayout::v1 });
            const TorrentTaskID id = addToEngine(torrent, savePath(QString::fromStdString(name)));
            runToEnd(engine.resumeTorrent(id));
            return id;
        }

        // Without an argument the coordinator uses the plain engine client. Passing countingEngine
        // lets a test hold the file lookup. Calling this again replaces the previous coordinator,
        // so tests that loop over cases get a fresh one each time.
        TorrentPlaybackCoordinator& make(TorrentEngineClient* client = nullptr)
        {
            coordinator = std::make_unique<TorrentPlaybackCoordinator>(client ? *client : engine, sources, options);
            return *coordinator;
        }
        // The probe runs `script` instead of reading the file.
        void scriptProbe(QList<ProbeRun> runs)
        {
            // The script object is kept and only its runs are swapped, so the lambda below and the
            // test share one call counter. Call this before make(), which is where the options
            // reach the coordinator.
            probe->runs = std::move(runs);
            options.durationProbe
                = [script = probe](TorrentPlaybackVerifiedRangeSource&, qint64, std::chrono::duration<double>,
                      CancellationToken cancellation) { return runScriptedProbe(script, std::move(cancellation)); };
        }

        // Returns without waiting for the end. QCoro tasks start at once, so the preparation has
        // already run up to its first suspension by the time the state comes back, which is what
        // lets a test order two overlapping preparations.
        std::shared_ptr<Preparation> start(
            const TorrentTaskID& task, const QString& path, CancellationToken cancel = {})
        {
            auto state = std::make_shared<Preparation>();
            // Kept by the fixture too, so TearDown() can wait for a preparation whose test has
            // already returned.
            preparations.push_back(state);
            drivers.push_back(drive(coordinator->prepare(task, path, std::move(cancel)), state));
            return state;
        }
        std::shared_ptr<Preparation> prepare(const TorrentTaskID& task, const QString& path)
        {
            auto state = start(task, path);
            finish(state);
            return state;
        }
        // Reports a time-out but does not leave the test, so the assertions after it still run, on
        // a state that may not be filled in.
        void finish(const std::shared_ptr<Preparation>& state)
        {
            EXPECT_TRUE(waitUntil([&] { return state->done; }, 30s)) << "the preparation never ended";
        }
        // Without a task the stop applies to whatever runs or is being prepared. The result tells
        // whether there was anything to stop.
        bool stop(std::optional<TorrentTaskID> task, TorrentPlaybackStopReason reason)
        {
            return runToEnd(coordinator->stop(std::move(task), reason));
        }

        // The captured lines containing `text`, from their "[Playback]" on.
        QStringList playbackLines(const QString& text) const
        {
            QStringList lines = logs.linesContaining(text);
            // Cuts off whatever the logger puts in front of the marker, so a test can compare
            // whole lines for equality. Callers search for text that itself begins with
            // "[Playback]", so the marker is found in each line.
            for (QString& line : lines)
                line = line.mid(line.indexOf(QStringLiteral("[Playback]")));
            return lines;
        }

        // For a file of the media task this is the task's save folder followed by, say,
        // "/media/clip.mkv". It works only for tasks added through addComplete().
        QString absolutePath(const TorrentTaskID& task, const QString& relative) const
        {
            return saveFolders.value(task.rawValue) + u'/' + relative;
        }

        TorrentPlaybackCoordinator::Options options;
        // Declared before sources, whose initializer passes this log on. Members are initialized
        // in declaration order, so swapping the two would hand the factory an empty pointer.
        std::shared_ptr<SourceLog> sourceLog = std::make_shared<SourceLog>();
        std::shared_ptr<RecordingSourceFactory> sources = std::make_shared<RecordingSourceFactory>(sourceLog);
        std::shared_ptr<ProbeScript> probe = std::make_shared<ProbeScript>();
        std::unique_ptr<TorrentPlaybackCoordinator> coordinator;
        std::vector<std::shared_ptr<Preparation>> preparations;
        // Keeps the task objects of all started drivers until TearDown() has seen each of them
        // end.
        std::vector<QCoro::Task<>> drivers;
        QHash<QString, QString> saveFolders;
        TorrentTaskID media;
    };

    // --- the stop reason's text -----------------------------------------------------------

    TEST(PlaybackStopReasonTest, TextIsTheCaseNameAndAnythingElseReadsAsNoReason)
    {
        // Parallel to allTorrentPlaybackStopReasons(): entry i is the text of reason i. A new
        // reason has to be added here in the same position.
        const QStringList texts { "requested", "replaced", "taskRemoved", "taskUpdated", "sessionStopped",
            "applicationTerminating", "storageUnavailable", "playbackFailed" };
        // An ASSERT, since the loop indexes both lists with the same counter and must not run past
        // the shorter one.
        ASSERT_EQ(qsizetype(allTorrentPlaybackStopReasons().size()), texts.size());
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const TorrentPlaybackStopReason reason = allTorrentPlaybackStopReasons()[i];
            EXPECT_EQ(toString(reason), texts[i]);
            EXPECT_EQ(torrentPlaybackStopReasonFromString(texts[i]), reason);
        }
        // Near misses: empty text, a different capital, snake case, a trailing space and an
        // unknown word. The parser must match exactly, without trimming or folding case.
        for (const char* text : { "", "Requested", "task_removed", "replaced ", "none" })
            EXPECT_EQ(torrentPlaybackStopReasonFromString(QString::fromLatin1(text)), std::nullopt) << text;
    }

    // --- preparing ------------------------------------------------------------------------

    TEST_F(PlaybackCoordinatorTest, PreparedSessionCarriesTheFileItsSourceAndTheLogLines)
    {
        make();
        const auto prepared = prepare(media, QStringLiteral("media/clip.mkv"));
        ASSERT_EQ(prepared->outcome(), "ok");
        // A reference to the pointer inside prepared, not a second owner. Once that pointer is
        // reset near the end of the test, this name is null too.
        const SessionPtr& session = prepared->session;
        EXPECT_EQ(coordinator->activeSession(), session);
        EXPECT_FALSE(coordinator->hasPendingPreparation());
        EXPECT_EQ(coordinator->stoppedPreparationCount(), 0);
        EXPECT_EQ(session->taskID(), media);
        EXPECT_EQ(session->descriptor().relativePath, "media/clip.mkv");
        EXPECT_EQ(session->descriptor().absolutePath, absolutePath(media, "media/clip.mkv"));
        EXPECT_EQ(session->descriptor().size, 300'000);
        EXPECT_EQ(session->source().engineKind(), TorrentPlaybackEngineKind::Vlc);
        EXPECT_EQ(session->source().mediaURL, QUrl("http://127.0.0.1:9/clip.mkv"));
        EXPECT_FALSE(session->isStopped());
        EXPECT_EQ(session->stopReason(), std::nullopt);
        EXPECT_EQ(session->initialDuration(), std::nullopt);
        EXPECT_EQ(logs.count("[Playback] Preparing playback session"), 1);
        EXPECT_EQ(logs.count("[Playback] Playback session prepared"), 1);

        // The prefetch reads verified bytes through the session's reader, and
        // once the session and its server are gone there is nothing to read.
        const TorrentPlaybackRangePrefetch prefetch = session->prefetchContainerIndexRanges();
        ASSERT_TRUE(prefetch);
        // The first 4096 bytes and the last 10,000 of a 300,000-byte file. The task is complete,
        // so both ranges can be verified without a peer and the prefetch has to succeed.
        const QList<TorrentStreamByteRange> ranges { { 0, 4096 }, { 290'000, 300'000 } };
        EXPECT_TRUE(runToEnd(prefetch(ranges)));

        EXPECT_TRUE(stop(std::nullopt, TorrentPlaybackStopReason::Requested));
        EXPECT_EQ(logs.count("[Playback] Playback session stopped reason=requested"), 1);
        EXPECT_TRUE(session->isStopped());
        EXPECT_EQ(sourceLog->count("stop server clip.mkv"), 1);
        // Drops the test's own hold on the session. The prefetch function lives on in a local
        // variable, and it must answer false instead of keeping the reader alive or reaching into
        // a session that is gone.
        prepared->session.reset();
        EXPECT_FALSE(runToEnd(prefetch(ranges)));
    }

    // The sources the application installs: the player of a prepared file,
    // libVLC's or the system's, reads the file's bytes from loopback.
    TEST_F(PlaybackCoordinatorTest, TheApplicationsSourcesServePreparedFilesOverLoopback)
    {
        // Built by hand because make() installs the recording factory, whose addresses lead
        // nowhere.
        coordinator = std::make_unique<TorrentPlaybackCoordinator>(
            engine, std::make_shared<ServingTorrentPlaybackSourceFactory>(), options);
        for (const QString& path : { QStringLiteral("media/clip.mkv"), QStringLiteral("media/clip.mp4") }) {
            const auto prepared = prepare(media, path);
            ASSERT_EQ(prepared->outcome(), "ok") << path.toStdString();
            const TorrentPlaybackSource& source = prepared->session->source();
            // The two players get their address differently: a libVLC source carries it
            // ready-made, while a native source has an empty mediaURL and produces one through its
            // resource loader.
            const QUrl url = source.engineKind() == TorrentPlaybackEngineKind::Vlc
                ? source.mediaURL
                : runToEnd(source.resourceLoader->makeSource());
            EXPECT_EQ(url.host(), QStringLiteral("127.0.0.1")) << path.toStdString();

            QProcess curl;
            curl.start(QStringLiteral("curl"), { "-s", "--max-time", "30", url.toString() });
            // Watches the process state instead of calling QProcess::waitForFinished, which would
            // block this thread without running its event loop. The 40 s limit lies above curl's
            // own 30 s, so a stuck transfer ends with curl giving up and the byte comparison
            // failing.
            EXPECT_TRUE(waitUntil([&] { return curl.state() == QProcess::NotRunning; }, 40s));
            QFile file(absolutePath(media, path));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(curl.readAllStandardOutput(), file.readAll()) << path.toStdString();
        }
        EXPECT_TRUE(stop(std::nullopt, TorrentPlaybackStopReason::Requested));
    }

    // Which parts a file gets, by its extension and so its player.
    TEST_F(PlaybackCoordinatorTest, AnalyzerAndPrefetchOnlyForMatroskaAndWebMOnTheLibVlcPath)
    {
        struct Case {
            QString path;
            TorrentPlaybackEngineKind engine;
            bool analyzer;
        };
        // The avi row separates the two conditions: it goes to libVLC like mkv and webm but gets
        // no analyzer, so being on the libVLC path is not enough by itself.
        const Case cases[] = {
            { "media/clip.mkv", TorrentPlaybackEngineKind::Vlc, true },
            { "media/clip.webm", TorrentPlaybackEngineKind::Vlc, true },
            { "media/clip.avi", TorrentPlaybackEngineKind::Vlc, false },
            { "media/clip.mp4", TorrentPlaybackEngineKind::Native, false },
        };
        make();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path.toStdString());
            // Emptied for each case, because the counts below look for exactly one entry and the
            // previous file has left its own.
            sourceLog->events.clear();
            const auto prepared = prepare(media, c.path);
            ASSERT_EQ(prepared->outcome(), "ok");
            const SessionPtr& session = prepared->session;
            const QString name = c.path.section(u'/', -1);
            EXPECT_EQ(session->source().engineKind(), c.engine);
            EXPECT_EQ(bool(session->containerIndexAnalyzer()), c.analyzer);
            EXPECT_EQ(bool(session->prefetchContainerIndexRanges()), c.analyzer);
            if (c.analyzer) {
                EXPECT_EQ(session->containerIndexAnalyzer()->filePath(), absolutePath(media, c.path));
                EXPECT_EQ(session->containerIndexAnalyzer()->fileSize(), session->descriptor().size);
            }
            // The kind of source shows in the log: a server start for libVLC, the making of a
            // loader for the native player. Both are expected exactly once.
            const QString made = c.engine == TorrentPlaybackEngineKind::Vlc ? QStringLiteral("start ") + name
                                                                            : QStringLiteral("loader ") + name;
            EXPECT_EQ(sourceLog->count(made), 1);
            EXPECT_EQ(sourceLog->count("analyzer"), c.analyzer ? 1 : 0);
            EXPECT_EQ(session->source().mediaURL.isEmpty(), c.engine == TorrentPlaybackEngineKind::Native);
        }
    }

    TEST_F(PlaybackCoordinatorTest, UnsupportedOrUnknownFileFailsWithoutDisturbingWhatRuns)
    {
        make();
        const auto playing = prepare(media, QStringLiteral("media/clip.avi"));
        ASSERT_EQ(playing->outcome(), "ok");
        // Cleared so that the zero count below speaks of the unsupported file alone and not of the
        // preparation that came before it.
        logs.clear();

        // Unsupported: nothing logged, nothing asked of the engine.
        const auto unsupported = prepare(media, QStringLiteral("media/notes.txt"));
        EXPECT_EQ(unsupported->outcome(), "error:unsupportedFileType");
        EXPECT_EQ(logs.count("[Playback]"), 0);

        // No such file in the task, and no such task: the session keeps playing.
        const auto missing = prepare(media, QStringLiteral("media/other.mkv"));
        EXPECT_EQ(missing->outcome(), "error:streamFileUnavailable");
        // Forty hexadecimal digits, so the id has a regular form; it simply names no task in the
        // engine.
        const auto unknownTask = prepare(TorrentTaskID(QStringLiteral("0123456789abcdef0123456789abcdef01234567")),
            QStringLiteral("media/clip.mkv"));
        EXPECT_EQ(unknownTask->outcome(), "error:streamFileUnavailable");
        // A preparation that fails at the lookup comes too early to replace anything. Compare
        // ReplacedSessionStaysStoppedWhenTheNextPreparationFails, where the failure comes later
        // and the old session is already gone.
        EXPECT_EQ(coordinator->activeSession(), playing->session);
        EXPECT_FALSE(playing->session->isStopped());
        EXPECT_EQ(coordinator->stoppedPreparationCount(), 0);
        EXPECT_FALSE(coordinator->hasPendingPreparation());
    }

    TEST_F(PlaybackCoordinatorTest, UnsupportedFileLeavesAPendingPreparationAlone)
    {
        make();
        // Started but not awaited. If the unsupported file were allowed to take over, this
        // preparation would end as "stopped:replaced" instead of "ok".
        const auto pending = start(media, QStringLiteral("media/clip.mkv"));
        const auto unsupported = prepare(media, QStringLiteral("media/notes.txt"));
        EXPECT_EQ(unsupported->outcome(), "error:unsupportedFileType");
        finish(pending);
        EXPECT_EQ(pending->outcome(), "ok");
        EXPECT_EQ(coordinator->activeSession(), pending->session);
    }

    // --- superseded and stopped preparations ------------------------------------------------

    TEST_F(PlaybackCoordinatorTest, SecondPreparationReplacesTheFirst)
    {
        make(&countingEngine);
        countingEngine.hold(kLookup);
        const auto first = start(media, QStringLiteral("media/clip.mkv"));
        // The second preparation must not begin before the first has reached the held lookup;
        // otherwise the test would not be about replacing a preparation that is under way.
        ASSERT_TRUE(waitUntil([&] { return countingEngine.waiting(kLookup) == 1; }));
        const auto second = start(media, QStringLiteral("media/clip.avi"));
        countingEngine.release(kLookup);
        finish(first);
        finish(second);
        EXPECT_EQ(first->outcome(), "stopped:replaced");
        ASSERT_EQ(second->outcome(), "ok");
        EXPECT_EQ(coordinator->activeSession(), second->session);
        // The first never got as far as its server.
        EXPECT_EQ(sourceLog->events, QStringList { "start clip.avi" });
        EXPECT_EQ(coordinator->stoppedPreparationCount(), 0);
        EXPECT_FALSE(coordinator->hasPendingPreparation());
    }

    TEST_F(PlaybackCoordinatorTest, PreparationWhosePlayerCancelledEndsAsCancelled)
    {
        make(&countingEngine);
        countingEngine.hold(kLookup);
        CancellationSource player;
        const auto first = start(media, QStringLiteral("media/clip.mkv"), player.token());
        ASSERT_TRUE(waitUntil([&] { return countingEngine.waiting(kLookup) == 1; }));
        // The player cancels before the second preparation arrives, so the first has two reasons
        // to end. Its own cancellation must win: "cancelled", not "stopped:replaced".
        player.cancel();
        const auto second = start(media, QStringLiteral("media/clip.avi"));
        countingEngine.release(kLookup);
        finish(first);
        finish(second);
        EXPECT_EQ(first->outcome(), "cancelled");
        EXPECT_EQ(second->outcome(), "ok");
        EXPECT_EQ(coordinator->activeSession(), second->session);
        EXPECT_EQ(coordinator->stoppedPreparationCount(), 0);
    }

    // A stop while the engine looks the file up, by the task or by no task.
    TEST_F(PlaybackCoordinatorTest, StopDuringTheDescriptorLookupEndsThePreparationWithItsReason)
    {
        struct Case {
            bool byTask;
            TorrentPlaybackStopReason reason;
            QString outcome;
        };
        const Case cases[] = {
            { true, TorrentPlaybackStopReason::TaskRemoved, "stopped:taskRemoved" },
            { true, TorrentPlaybackStopReason::StorageUnavailable, "stopped:storageUnavailable" },
            { false, TorrentPlaybackStopReason::ApplicationTerminating, "stopped:applicationTerminating" },
        };
        make(&countingEngine);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.outcome.toStdString());
            logs.clear();
            countingEngine.hold(kLookup);
            const auto preparation = start(media, QStringLiteral("media/clip.mkv"));
            ASSERT_TRUE(waitUntil([&] { return countingEngine.waiting(kLookup) == 1; }));
            // The stop is run to its end while the lookup is still held, so it must not wait for
            // the engine's answer. The release follows, and the preparation then has to report the
            // reason it was stopped with.
            EXPECT_TRUE(stop(c.byTask ? std::optional(media) : std::nullopt, c.reason));
            countingEngine.release(kLookup);
            finish(preparation);
            EXPECT_EQ(preparation->outcome(), c.outcome);
            EXPECT_EQ(coordinator->activeSession(), nullptr);
            EXPECT_EQ(coordinator->stoppedPreparationCount(), 0);
            // One line per stop, although no session existed yet: stopping a pending preparation
            // is logged in the same way as stopping a session.
            EXPECT_EQ(logs.count("[Playback] Playback session stopped reason=" + toString(c.reason)), 1);
        }
        // Checked after all three cases: in none of them did the coordinator go on to make a
        // source once the lookup was released.
        EXPECT_EQ(sourceLog->events, QStringList());
    }

    TEST_F(PlaybackCoordinatorTest, StopOfAnotherTaskStopsNothingAndStopOfAnyTaskStopsBoth)
    {
        const TorrentTaskID other = addComplete("other", { { "other.mkv", 90'000 } });
        const TorrentTaskID unrelated(QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
        make(&countingEngine);
        const auto playing = prepare(media, QStringLiteral("media/clip.mkv"));
        ASSERT_EQ(playing->outcome(), "ok");
        QList<TorrentPlaybackStopReason> handled;
        playing->session->setStopHandler([&](TorrentPlaybackStopReason reason) { handled << reason; });

        // Another task's file is being prepared; the session plays until its descriptor is known,
        // which the engine holds back here.
        countingEngine.hold(kLookup);
        const auto pending = start(other, QStringLiteral("other/other.mkv"));
        ASSERT_TRUE(waitUntil([&] { return countingEngine.waiting(kLookup) == 1; }));
        logs.clear();
        // The unrelated id matches neither the playing session nor the pending preparation, so the
        // stop returns false and logs nothing.
        EXPECT_FALSE(stop(unrelated, TorrentPlaybackStopReason::TaskRemoved));
        EXPECT_EQ(logs.count("[Playback]"), 0);
        EXPECT_TRUE(coordinator->hasPendingPreparation());

        // With no task given, a single call ends the playing session and the pending preparation
        // together, and the log still gets only one line for both.
        EXPECT_TRUE(stop(std::nullopt, TorrentPlaybackStopReason::PlaybackFailed));
        countingEngine.release(kLookup);
        finish(pending);
        EXPECT_EQ(pending->outcome(), "stopped:playbackFailed");
        EXPECT_TRUE(playing->session->isStopped());
        EXPECT_EQ(playing->session->stopReason(), TorrentPlaybackStopReason::PlaybackFailed);
        EXPECT_EQ(handled, QList { TorrentPlaybackStopReason::PlaybackFailed });
        EXPECT_EQ(coordinator->activeSession(), nullptr);
        EXPECT_EQ(logs.count("[Playback] Playback session stopped reason=playbackFailed"), 1);

        // Nothing left to stop.
        logs.clear();
        EXPECT_FALSE(stop(std::nullopt, TorrentPlaybackStopReason::Requested));
        EXPECT_EQ(logs.count("[Playback]"), 0);
    }

    TEST_F(PlaybackCoordinatorTest, StopByTaskOnlyStopsThatTasksSession)
    {
        const TorrentTaskID other = addComplete("other", { { "other.mkv", 90'000 } });
        make();
        const auto playing = prepare(media, QStringLiteral("media/clip.mkv"));
        ASSERT_EQ(playing->outcome(), "ok");
        // The false result and the untouched session belong together: a stop for another task must
        // leave no trace on the one that plays.
        EXPECT_FALSE(stop(other, TorrentPlaybackStopReason::TaskUpdated));
        EXPECT_FALSE(playing->session->isStopped());
        EXPECT_TRUE(stop(media, TorrentPlaybackStopReason::TaskUpdated));
        EXPECT_EQ(playing->session->stopReason(), TorrentPlaybackStopReason::TaskUpdated);
        EXPECT_EQ(sourceLog->count("stop server clip.mkv"), 1);
    }

    TEST_F(PlaybackCoordinatorTest, PreparingAnotherTasksFileReplacesThePlayingSessionOnce)
    {
        const TorrentTaskID other = addComplete("other", { { "other.mp4", 90'000 } });
        make();
        const auto first = prepare(media, QStringLiteral("media/clip.mkv"));
        ASSERT_EQ(first->outcome(), "ok");
        QList<TorrentPlaybackStopReason> handled;
        // Collects every call, so the comparisons below catch a second call as well as a wrong
        // reason.
        first->session->setStopHandler([&](TorrentPlaybackStopReason reason) { handled << reason; });

        const auto second = prepare(other, QStringLiteral("other/other.mp4"));
        ASSERT_EQ(second->outcome(), "ok");
        EXPECT_EQ(coordinator->activeSession(), second->session);
        EXPECT_TRUE(first->session->isStopped());
        EXPECT_EQ(first->session->stopReason(), TorrentPlaybackStopReason::Replaced);
        EXPECT_EQ(handled, QList { TorrentPlaybackStopReason::Replaced });
        // The old server went before the new loader came.
        EXPECT_EQ(sourceLog->events,
            (QStringList { "start clip.mkv", "analyzer " + absolutePath(media, "media/clip.mkv") + " 300000",
                "stop server clip.mkv", "loader other.mp4" }));

        // A session stopped twice calls its handler once and tears down once.
        runToEnd(first->session->stop(TorrentPlaybackStopReason::Requested));
        EXPECT_EQ(handled, QList { TorrentPlaybackStopReason::Replaced });
        EXPECT_EQ(first->session->stopReason(), TorrentPlaybackStopReason::Replaced);
        EXPECT_EQ(sourceLog->count("stop server clip.mkv"), 1);
    }

    TEST_F(PlaybackCoordinatorTest, ReplacedSessionStaysStoppedWhenTheNextPreparationFails)
    {
        make();
        const auto first = prepare(media, QStringLiteral("media/clip.avi"));
        ASSERT_EQ(first->outcome(), "ok");
        // Set after the first session is up, so only the second preparation fails, and it does so
        // past the point where it has already stopped the old session. The coordinator is then
        // left with no active session.
        sourceLog->startFailure = std::make_exception_ptr(std::runtime_error("port in use"));
        const auto second = prepare(media, QStringLiteral("media/clip.mkv"));
        EXPECT_EQ(second->outcome(), "error:streamFileUnavailable");
        EXPECT_TRUE(first->session->isStopped());
        EXPECT_EQ(coordinator->activeSession(), nullptr);
    }

    // What a failed server start becomes; the server is stopped either way.
    TEST_F(PlaybackCoordinatorTest, ServerStartFailureStopsTheServer)
    {
        struct Case {
            std::exception_ptr failure;
            QString outcome;
        };
        // Ordinary errors, even a playback error with its own code, all become
        // streamFileUnavailable. Cancellation and a stop keep their meaning, so the caller can
        // tell that nothing went wrong with the file.
        const Case cases[] = {
            { std::make_exception_ptr(std::runtime_error("no port")), "error:streamFileUnavailable" },
            { std::make_exception_ptr(TorrentPlaybackException(TorrentPlaybackError::LocalFileUnavailable)),
                "error:streamFileUnavailable" },
            { std::make_exception_ptr(TorrentPlaybackCancelled()), "cancelled" },
            { std::make_exception_ptr(TorrentPlaybackPreparationStopped(TorrentPlaybackStopReason::Requested)),
                "stopped:requested" },
        };
        make();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.outcome.toStdString());
            sourceLog->events.clear();
            sourceLog->startFailure = c.failure;
            const auto prepared = prepare(media, QStringLiteral("media/clip.mkv"));
            EXPECT_EQ(prepared->outcome(), c.outcome);
            // There is no analyzer entry between the two, although clip.mkv would get an analyzer:
            // that step comes after a successful start.
            EXPECT_EQ(sourceLog->events, (QStringList { "start clip.mkv", "stop server clip.mkv" }));
            EXPECT_EQ(coordinator->activeSession(), nullptr);
            EXPECT_EQ(coordinator->stoppedPreparationCount(), 0);
        }
    }

    TEST_F(PlaybackCoordinatorTest, StopWhileTheServerStartsStopsTheStartedServer)
    {
        make();
        sourceLog->holdStart = true;
        const auto preparation = start(media, QStringLiteral("media/clip.mkv"));
        ASSERT_TRUE(waitUntil([&] { return sourceLog->count("start") == 1; }, 10s));
        // The stop arrives and completes while the server is still starting. Only after that does
        // the start succeed, with an address nobody wants any more, and the preparation has to
        // stop that server itself.
        EXPECT_TRUE(stop(media, TorrentPlaybackStopReason::TaskRemoved));
        sourceLog->holdStart = false;
        finish(preparation);
        EXPECT_EQ(preparation->outcome(), "stopped:taskRemoved");
        EXPECT_EQ(sourceLog->events, (QStringList { "start clip.mkv", "stop server clip.mkv" }));
        EXPECT_EQ(coordinator->activeSession(), nullptr);
    }

    TEST_F(PlaybackCoordinatorTest, UnavailableSourcesFailEveryPreparation)
    {
        sources.reset();
        coordinator = std::make_unique<TorrentPlaybackCoordinator>(
            engine, std::make_shared<UnavailableSourceFactory>(), options);
        // The mkv file reaches makeRangeServer and the mp4 file makeResourceLoader, so each
        // throwing method of the factory is used once.
        for (const QString& path : { QStringLiteral("media/clip.mkv"), QStringLiteral("media/clip.mp4") }) {
            const auto prepared = prepare(media, path);
            EXPECT_EQ(prepared->outcome(), "error:streamFileUnavailable") << path.toStdString();
        }
        EXPECT_EQ(coordinator->activeSession(), nullptr);
        EXPECT_FALSE(coordinator->hasPendingPreparation());
    }

    // --- transport-stream duration ---------------------------------------------------------

    // The probe's answers during preparation, run by run (the last repeats).
    TEST_F(PlaybackCoordinatorTest, DurationIsRetriedUpToThreeRunsAndThenLeftToThePlayer)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        struct Case {
            const char* name;
            QList<ProbeRun> runs;
            int calls;
            std::optional<double> duration;
            int retries;
        };
        // Each row lists the script, the expected runs, the duration and the retries, which are
        // the runs minus one. In "third run" the answers are nothing, 0.0 and 61.0: zero counts as
        // a miss, so there are three runs, two retries and a duration of 61.0.
        const Case cases[] = {
            { "first run", { probeValue(1234.5) }, 1, 1234.5, 0 },
            { "third run", { probeValue(std::nullopt), probeValue(0.0), probeValue(61.0) }, 3, 61.0, 2 },
            { "none", { probeValue(std::nullopt) }, 3, std::nullopt, 2 },
            { "zero", { probeValue(0.0) }, 3, std::nullopt, 2 },
            { "negative", { probeValue(-4.0) }, 3, std::nullopt, 2 },
            { "not a number", { probeValue(nan) }, 3, std::nullopt, 2 },
            { "infinite", { probeValue(infinity) }, 3, std::nullopt, 2 },
            { "time-out", { probeError(TorrentPlaybackException(TorrentPlaybackError::TimedOutWaitingForData)) }, 1,
                std::nullopt, 0 },
            { "time-out after a miss",
                { probeValue(std::nullopt),
                    probeError(TorrentPlaybackException(TorrentPlaybackError::TimedOutWaitingForData)) },
                2, std::nullopt, 1 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            scriptProbe(c.runs);
            // The counter belongs to the shared script and still holds the previous row's runs.
            // Left alone, it would make this row begin in the middle of its list or at its last
            // entry.
            probe->calls = 0;
            make();
            logs.clear();
            sourceLog->events.clear();
            const auto prepared = prepare(media, QStringLiteral("media/clip.ts"));
            ASSERT_EQ(prepared->outcome(), "ok");
            EXPECT_EQ(probe->calls, c.calls);
            EXPECT_EQ(prepared->session->initialDuration(), c.duration);
            EXPECT_EQ(logs.count("[Playback] Retrying TS duration probe attempt="), c.retries);
            // Attempts are numbered from 1 and a retry logs the number of the run it begins, so
            // two retries log attempt=2 and attempt=3, once each.
            for (int attempt = 2; attempt <= c.retries + 1; ++attempt)
                EXPECT_EQ(logs.count("[Playback] Retrying TS duration probe attempt=" + QString::number(attempt)), 1);
            // Without a duration there are two endings: three runs used up, or a time-out, which
            // is not retried. The time-out line carries the run it happened in, so "time-out after
            // a miss" expects attempt=2 and no exhausted line.
            const bool exhausted = !c.duration && c.calls == 3;
            EXPECT_EQ(logs.count("[Playback] TS duration probe exhausted attempts"), exhausted ? 1 : 0);
            EXPECT_EQ(logs.count("[Playback] TS duration probe timed out attempt=" + QString::number(c.calls)),
                !c.duration && !exhausted ? 1 : 0);
            EXPECT_EQ(coordinator->activeSession(), prepared->session);
            // Going without a duration is not a failure: the server keeps running and the session
            // stays active.
            EXPECT_EQ(sourceLog->count("stop server"), 0);
            runToEnd(coordinator->stop(std::nullopt, TorrentPlaybackStopReason::Requested));
        }
    }

    // A probe that fails any other way fails the preparation after the server is stopped.
    TEST_F(PlaybackCoordinatorTest, DurationProbeFailuresOtherThanATimeOutFailThePreparation)
    {
        struct Case {
            ProbeRun run;
            QString outcome;
        };
        // The playback errors keep their own code here, unlike a failed server start, where
        // localFileUnavailable is reported as streamFileUnavailable. An exception of another type
        // passes through unchanged and reads as "other".
        const Case cases[] = {
            { probeError(TorrentPlaybackException(TorrentPlaybackError::FileMissing)), "error:fileMissing" },
            { probeError(TorrentPlaybackException(TorrentPlaybackError::LocalFileUnavailable)),
                "error:localFileUnavailable" },
            { probeError(std::system_error(std::make_error_code(std::errc::io_error))), "other" },
            { probeError(TorrentPlaybackCancelled()), "cancelled" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.outcome.toStdString());
            scriptProbe({ c.run });
            probe->calls = 0;
            make();
            sourceLog->events.clear();
            const auto prepared = prepare(media, QStringLiteral("media/clip.ts"));
            EXPECT_EQ(prepared->outcome(), c.outcome);
            // One run only: these failures end the preparation at once, without the retries that a
            // missing value gets.
            EXPECT_EQ(probe->calls, 1);
            EXPECT_EQ(sourceLog->events, (QStringList { "start clip.ts", "stop server clip.ts" }));
            EXPECT_EQ(coordinator->activeSession(), nullptr);
        }
    }

    TEST_F(PlaybackCoordinatorTest, StopOrCancellationDuringTheDurationWaitTearsTheServerDown)
    {
        struct Case {
            QList<ProbeRun> runs; // a hanging run: stopped while probing; else while sleeping between runs
            bool cancelByPlayer;
            QString outcome;
        };
        // Two waits times two ways to end them. A hanging run is interrupted inside the probe, a
        // run without a value in the pause before the next run.
        const Case cases[] = {
            { { probeHang() }, false, "stopped:taskUpdated" },
            { { probeHang() }, true, "cancelled" },
            { { probeValue(std::nullopt) }, false, "stopped:taskUpdated" },
            { { probeValue(std::nullopt) }, true, "cancelled" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.outcome.toStdString() + (c.runs.first().hangs ? " probing" : " sleeping"));
            scriptProbe(c.runs);
            probe->calls = 0;
            // Long enough that only the stop can end the sleep.
            options.durationRetryDelay = 20s;
            make();
            sourceLog->events.clear();
            CancellationSource player;
            const auto preparation = start(media, QStringLiteral("media/clip.ts"), player.token());
            // In both kinds of case the first run has been entered by now, and what follows it is
            // a long wait, so the stop or cancellation below lands there.
            ASSERT_TRUE(waitUntil([&] { return probe->calls == 1; }, 10s));
            if (c.cancelByPlayer)
                player.cancel();
            else
                EXPECT_TRUE(stop(media, TorrentPlaybackStopReason::TaskUpdated));
            // Three seconds is well under the 20 s pause and the 60 s hang, so a wait that merely
            // ran out cannot pass for one that was ended.
            EXPECT_TRUE(waitUntil([&] { return preparation->done; }, 3s)) << "the wait did not end promptly";
            EXPECT_EQ(preparation->outcome(), c.outcome);
            EXPECT_EQ(probe->calls, 1);
            EXPECT_EQ(sourceLog->events, (QStringList { "start clip.ts", "stop server clip.ts" }));
            EXPECT_EQ(coordinator->activeSession(), nullptr);
            EXPECT_EQ(coordinator->stoppedPreparationCount(), 0);
        }
    }

    // The real probe over the real reader: a stream without a usable clock,
    // and a swarm too slow for the probe, still play; a missing file does not.
    TEST_F(PlaybackCoordinatorTest, TransportStreamWithoutAReadableDurationIsPreparedWithoutOne)
    {
        // No script is installed, so options.durationProbe keeps its default and the preparation
        // reads the file itself.
        make();
        const auto noClock = prepare(media, QStringLiteral("media/clip.ts"));
        ASSERT_EQ(noClock->outcome(), "ok");
        EXPECT_EQ(noClock->session->initialDuration(), std::nullopt);
        EXPECT_EQ(logs.count("[Playback] Retrying TS duration probe attempt="), 2);
        EXPECT_EQ(logs.count("[Playback] TS duration probe exhausted attempts"), 1);

        const TorrentTaskID slow = addEmpty("slow", { { "slow.ts", kTsSize } });
        // The task has no data and no peer, so its reads can only wait. A limit of 300 ms ends the
        // probe quickly, and it stays below the 5 s stall time-out of the reader, so the probe's
        // own limit is the one that takes effect.
        options.durationProbeTimeout = 300ms;
        make();
        logs.clear();
        const auto timedOut = prepare(slow, QStringLiteral("slow/slow.ts"));
        ASSERT_EQ(timedOut->outcome(), "ok");
        EXPECT_EQ(timedOut->session->initialDuration(), std::nullopt);
        EXPECT_EQ(logs.count("[Playback] TS duration probe timed out attempt=1"), 1);
        EXPECT_EQ(logs.count("[Playback] Retrying TS duration probe"), 0);
    }

    // A stream with a clock, arriving from a seeder while the probe waits for
    // its head and tail: the duration is what ffprobe reads from the file.
    TEST_F(PlaybackCoordinatorTest, TransportStreamFromTheSwarmGetsItsDurationOnceItsEndsAreVerified)
    {
        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
        // The test makes its own stream and measures it with an independent tool. Without both
        // programs there is nothing to compare with, so it skips instead of failing.
        if (ffmpeg.isEmpty() || ffprobe.isEmpty())
            GTEST_SKIP() << "ffmpeg or ffprobe is not installed";
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString made = sandbox.makeDir(QStringLiteral("made")) + QStringLiteral("/recording.ts");
        // Twelve seconds of generated picture, encoded to a transport stream, which gives the file
        // the clock that the plain payload of clip.ts lacks.
        const ProbeResult encoded = runProbeProcess(ffmpeg,
            { "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                "testsrc=duration=12:size=160x120:rate=25", "-c:v", "mpeg2video", "-b:v", "600k", made },
            environment);
        ASSERT_EQ(encoded.exitCode, 0) << encoded.standardError.toStdString();
        const ProbeResult probed = runProbeProcess(
            ffprobe, { "-v", "error", "-show_entries", "format=duration", "-of", "json", made }, environment);
        ASSERT_EQ(probed.exitCode, 0) << probed.standardError.toStdString();
        // ffprobe writes the duration as a JSON string, so it is read as text and then converted;
        // reading it directly as a number would give 0.
        const double expected = probed.output["format"].toObject()["duration"].toString().toDouble();
        // A missing field or unreadable text converts to 0, which this catches before 0 could
        // serve as the expected value.
        ASSERT_GT(expected, 10.0);

        // Small pieces of 16 KiB let the head and the tail be verified on their own, without most
        // of the file having to arrive first.
        MadeTorrent torrent = makeTorrentOverFiles(work, made.toStdString(),
            { .layout = TorrentLayout::v1, .trackers = { tracker.announceURL() }, .pieceSize = 16 * 1024 });
        // Slow enough that the probe waits for the pieces it asked for.
        seeder.setUploadRateLimit(1024 * 1024);
        seeder.seed(torrent);
        // The seeder has to be known to the tracker before the task is added, so that the task can
        // find it when it announces.
        ASSERT_TRUE(pollUntil([&] { return tracker.peerCount(torrent.v1Hex) > 0; })) << "the seeder never announced";
        const TorrentTaskID id = addToEngine(torrent, savePath(QStringLiteral("swarm")));
        runToEnd(engine.resumeTorrent(id));

        // Replaces the fixture's 1 s, which could run out while the pieces are still on their way
        // and would leave the session without a duration.
        options.durationProbeTimeout = 20s;
        make();
        const auto prepared = prepare(id, QStringLiteral("recording.ts"));
        ASSERT_EQ(prepared->outcome(), "ok") << logs.joined().toStdString();
        ASSERT_TRUE(prepared->session->initialDuration().has_value());
        EXPECT_NEAR(*prepared->session->initialDuration(), expected, 0.1);
        // No retry means the first run waited for the data and succeeded, and did not take the
        // missing pieces for a stream without a clock.
        EXPECT_EQ(logs.count("[Playback] Retrying TS duration probe"), 0);
    }

    TEST_F(PlaybackCoordinatorTest, TransportStreamWhoseFileIsGoneFailsAsMissing)
    {
        make();
        // Removed only after the engine has checked the task as complete, so the lookup and the
        // server start still succeed and the probe is the first to notice.
        ASSERT_TRUE(QFile::remove(absolutePath(media, "media/clip.ts")));
        const auto prepared = prepare(media, QStringLiteral("media/clip.ts"));
        EXPECT_EQ(prepared->outcome(), "error:fileMissing");
        EXPECT_EQ(sourceLog->events, (QStringList { "start clip.ts", "stop server clip.ts" }));
        EXPECT_EQ(coordinator->activeSession(), nullptr);
    }

    // --- the fallback duration ----------------------------------------------------------------

    TEST_F(PlaybackCoordinatorTest, FallbackDurationIsNoneWithoutALoaderOrAfterAStop)
    {
        // The first three runs are used up by preparing clip.ts. The 42.0 is there to betray a
        // fallback probe that runs when it should not.
        scriptProbe({ probeValue(std::nullopt), probeValue(std::nullopt), probeValue(std::nullopt), probeValue(42.0) });
        make();
        const auto mkv = prepare(media, QStringLiteral("media/clip.mkv"));
        ASSERT_EQ(mkv->outcome(), "ok");
        // Only the transport stream gets a fallback loader. For the mkv session the call answers
        // at once with nothing, and the probe count checked further down confirms that no run was
        // spent on it.
        EXPECT_EQ(runToEnd(mkv->session->loadFallbackDuration()), std::nullopt);

        const auto ts = prepare(media, QStringLiteral("media/clip.ts"));
        ASSERT_EQ(ts->outcome(), "ok");
        ASSERT_EQ(probe->calls, 3);
        runToEnd(ts->session->stop(TorrentPlaybackStopReason::Requested));
        EXPECT_EQ(runToEnd(ts->session->loadFallbackDuration()), std::nullopt);
        // Still three: after the stop the loader is not asked, although the script had an answer
        // ready for it.
        EXPECT_EQ(probe->calls, 3);
        EXPECT_EQ(logs.count("[Playback] Starting verified TS duration probe"), 0);
    }

    TEST_F(PlaybackCoordinatorTest, OverlappingFallbackCallsShareOneProbeRun)
    {
        // Three misses while preparing, then the fallback's answer.
        scriptProbe({ probeValue(std::nullopt), probeValue(std::nullopt), probeValue(std::nullopt), probeValue(42.0) });
        make();
        const auto ts = prepare(media, QStringLiteral("media/clip.ts"));
        ASSERT_EQ(ts->outcome(), "ok");
        ASSERT_EQ(ts->session->initialDuration(), std::nullopt);
        ASSERT_EQ(probe->calls, 3);

        // Two levels: the outer optional is set once the call has returned, the inner one is the
        // duration it returned. A call that ended without a duration thus differs from one that is
        // still running.
        std::optional<std::optional<double>> first;
        std::optional<std::optional<double>> second;
        // Captures nothing and takes the session by value: parameters are copied into the
        // coroutine frame, whereas captures would stay in the lambda object. The result pointer
        // refers to locals of this test, which therefore waits for both calls.
        auto load = [](SessionPtr session, std::optional<std::optional<double>>* into) -> QCoro::Task<> {
            *into = co_await session->loadFallbackDuration();
        };
        auto a = load(ts->session, &first);
        auto b = load(ts->session, &second);
        ASSERT_TRUE(waitUntil([&] { return first && second; }, 10s));
        EXPECT_EQ(*first, 42.0);
        EXPECT_EQ(*second, 42.0);
        // A call made after the shared run has ended gets the same 42.0 and starts no further run,
        // so the result is kept: four runs in all, three of them from the preparation.
        EXPECT_EQ(runToEnd(ts->session->loadFallbackDuration()), 42.0);
        EXPECT_EQ(probe->calls, 4);
        EXPECT_EQ(logs.count("[Playback] Starting verified TS duration probe"), 1);
    }

    // Up to two attempts, every failure logged, never an error.
    TEST_F(PlaybackCoordinatorTest, FallbackProbeLogsItsFailuresAndGivesNone)
    {
        const auto missing = probeError(TorrentPlaybackException(TorrentPlaybackError::FileMissing));
        const auto ioError = probeError(std::system_error(std::make_error_code(std::errc::io_error)));
        struct Case {
            const char* name;
            QList<ProbeRun> runs; // after the three misses of the preparation
            std::optional<double> result;
            QStringList lines;
        };
        // Notable rows: -3.0 comes back as it is, although the preparation would count a negative
        // value as a miss; an error that is not a playback error is logged as read_failed; and
        // cancellation ends the probe without a line.
        const Case cases[] = {
            { "no clock", { probeValue(std::nullopt) }, std::nullopt,
                { "[Playback] TS duration probe found no supported boundary clock" } },
            { "unchecked value", { probeValue(-3.0) }, -3.0, {} },
            { "failure then value", { missing, probeValue(7.5) }, 7.5,
                { "[Playback] TS duration probe read failed attempt=1 reason=fileMissing" } },
            { "two failures", { missing, ioError }, std::nullopt,
                { "[Playback] TS duration probe read failed attempt=1 reason=fileMissing",
                    "[Playback] TS duration probe read failed attempt=2 reason=read_failed" } },
            { "cancelled", { probeError(TorrentPlaybackCancelled()) }, std::nullopt, {} },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The preparation takes runs 1 to 3 from the front of the script, so the first
            // fallback attempt reads the first entry of the case.
            QList<ProbeRun> runs { probeValue(std::nullopt), probeValue(std::nullopt), probeValue(std::nullopt) };
            runs += c.runs;
            scriptProbe(runs);
            probe->calls = 0;
            make();
            const auto ts = prepare(media, QStringLiteral("media/clip.ts"));
            ASSERT_EQ(ts->outcome(), "ok");
            // The preparation has just logged its own "TS duration probe" line about exhausted
            // attempts, which playbackLines() would otherwise pick up below.
            logs.clear();
            EXPECT_EQ(runToEnd(ts->session->loadFallbackDuration()), c.result);
            // Compares the full list, so an extra line, a missing one or a different order all
            // fail.
            EXPECT_EQ(playbackLines("[Playback] TS duration probe"), c.lines);
        }
    }

    TEST_F(PlaybackCoordinatorTest, StoppingTheSessionOrCancellingTheCallerEndsTheFallbackProbe)
    {
        for (const bool byStop : { true, false }) {
            SCOPED_TRACE(byStop ? "stop" : "caller");
            // The fourth run hangs, so the fallback probe is still busy when the stop or the
            // cancellation comes, and nothing else would end it within the time allowed.
            scriptProbe({ probeValue(std::nullopt), probeValue(std::nullopt), probeValue(std::nullopt), probeHang() });
            probe->calls = 0;
            make();
            const auto ts = prepare(media, QStringLiteral("media/clip.ts"));
            ASSERT_EQ(ts->outcome(), "ok");
            std::optional<std::optional<double>> result;
            CancellationSource caller;
            auto load = [](SessionPtr session, CancellationToken token,
                            std::optional<std::optional<double>>* into) -> QCoro::Task<> {
                *into = co_await session->loadFallbackDuration(token);
            };
            auto loading = load(ts->session, caller.token(), &result);
            // Three runs belong to the preparation; the fourth shows that the fallback has entered
            // its hanging run.
            ASSERT_TRUE(waitUntil([&] { return probe->calls == 4; }, 10s));
            if (byStop)
                runToEnd(ts->session->stop(TorrentPlaybackStopReason::Requested));
            else
                caller.cancel();
            EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 3s));
            ASSERT_TRUE(result.has_value());
            // The outer value is present and the inner one is empty: the caller gets an ordinary
            // answer without a duration, not an exception.
            EXPECT_EQ(*result, std::nullopt);
            // In the caller's case only the load was cancelled and the session still runs, so it
            // is stopped here before the next round replaces the coordinator.
            runToEnd(coordinator->stop(std::nullopt, TorrentPlaybackStopReason::Requested));
        }
    }

} // namespace
} // namespace vx::test
