// The media worker as a process of this one's: what it is given (the
// standard descriptors, its socket and its ring, nothing else of ours), the
// address-space limit it runs under, and how it ends: with this process (also
// when this process is killed), at the application's quit, and when it stops
// answering.

#include "Features/Torrents/Playback/Worker/MediaWorkerProcess.h"

#include "support/TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vx {
namespace {

    using namespace std::chrono_literals;
    using test::waitUntil;

    // A missing worker is reported with EXPECT and returned as null, because ASSERT cannot be used
    // in a function that returns a value; each caller has to ASSERT the result before using it.
    std::unique_ptr<MediaWorkerProcess> startWorker()
    {
        auto worker = MediaWorkerProcess::start(mediaworker::playerRingLayout(), QStringLiteral("a test"));
        EXPECT_TRUE(worker) << "no worker from " << MediaWorkerProcess::executablePath().toStdString();
        return worker;
    }

    // Whether the process is gone (or only waits to be reaped).
    bool ended(qint64 pid)
    {
        // A process that has exited but was not yet waited for keeps its /proc entry with state Z,
        // so an unreadable status file and a zombie both count as ended.
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        return !status.open(QIODevice::ReadOnly) || status.readAll().contains("State:\tZ");
    }

    // Where each open descriptor of `pid` leads.
    QMap<int, QString> descriptors(qint64 pid)
    {
        QMap<int, QString> found;
        const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
        // Links to sockets, pipes and memfds name no existing path, so QDir treats them as broken
        // links and lists them only with QDir::System. Without that flag the descriptors that
        // matter here would be missing.
        for (const QString& entry : QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
            char target[4096];
            const QByteArray link = QFile::encodeName(folder + u'/' + entry);
            // readlink writes no terminating zero, so the length it returns bounds the text. A
            // descriptor closed since the listing gives -1 and is left out.
            const ssize_t length = ::readlink(link.constData(), target, sizeof target);
            if (length > 0)
                found.insert(entry.toInt(), QFile::decodeName(QByteArray(target, length)));
        }
        return found;
    }

    // Builds the text that /proc shows for a socket, from its inode number: inode 4711 gives
    // "socket:[4711]". The descriptor must still be open here.
    QString socketTarget(int descriptor)
    {
        struct stat status { };
        ::fstat(descriptor, &status);
        return QStringLiteral("socket:[%1]").arg(status.st_ino);
    }

    TEST(MediaWorkerProcessTest, GetsItsSocketAndRingAndNothingElseOfOurs)
    {
        // A file and a socket of ours, open without close-on-exec.
        QTemporaryDir folder;
        const QByteArray canaryPath = QFile::encodeName(folder.filePath(QStringLiteral("canary")));
        const int canary = ::open(canaryPath.constData(), O_CREAT | O_RDWR, 0600);
        ASSERT_GE(canary, 0);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socket, 0);

        const auto worker = startWorker();
        ASSERT_TRUE(worker);
        // Once it runs its own code: it answers.
        QSignalSpy events(worker.get(), &MediaWorkerProcess::eventReceived);
        // Any event will do as the answer; whether the file can be opened does not matter to this
        // test.
        ASSERT_TRUE(
            worker->send(mediaworker::OpenPlayer { mediaworker::PlayerKind::Vlc, QUrl(QStringLiteral("file:///x")) }));
        ASSERT_TRUE(waitUntil([&] { return !events.isEmpty(); }, 60s)) << "the worker never answered";

        const QMap<int, QString> open = descriptors(worker->pid());
        // A closed descriptor has no entry and yields an empty string, so this also fails if the
        // worker has no standard input at all.
        EXPECT_EQ(open.value(0), QStringLiteral("/dev/null"));
        EXPECT_TRUE(open.value(mediaworker::kSocketDescriptor).startsWith(QLatin1String("socket:")));
        // The kernel appends " (deleted)" to the link of a memfd, hence a comparison of the
        // beginning only.
        EXPECT_TRUE(open.value(mediaworker::kRingDescriptor).startsWith(QLatin1String("/memfd:vendrel-media-frames")))
            << open.value(mediaworker::kRingDescriptor).toStdString();
        // The comparison is by target and not by number, since a leaked descriptor could sit at
        // another number in the worker. Both canaries stay open until after the loop, because
        // socketTarget needs the live socket.
        for (auto it = open.cbegin(); it != open.cend(); ++it) {
            EXPECT_NE(it.value(), QFile::decodeName(canaryPath)) << "descriptor " << it.key();
            EXPECT_NE(it.value(), socketTarget(socket)) << "descriptor " << it.key();
        }
        ::close(canary);
        ::close(socket);

        // Its address space is bounded, and it may not lift the bound.
        if (!MediaWorkerProcess::limitsAddressSpace)
            return;
        QFile limits(QStringLiteral("/proc/%1/limits").arg(worker->pid()));
        ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
        const QByteArray bound = QByteArray::number(MediaWorkerProcess::addressSpaceLimit);
        bool found = false;
        for (const QByteArray& line : limits.readAll().split('\n')) {
            if (!line.startsWith("Max address space"))
                continue;
            found = true;
            // Once simplified, the line splits into Max, address, space, soft limit, hard limit
            // and unit, so mid(3, 2) takes the two limits. The hard one must be equal too: an
            // unprivileged process can raise its soft limit up to the hard one.
            EXPECT_EQ(line.simplified().split(' ').mid(3, 2), (QList<QByteArray> { bound, bound })) << line.constData();
        }
        // Keeps the test from passing when no line matched and nothing was compared.
        EXPECT_TRUE(found);
    }

    TEST(MediaWorkerProcessTest, EndsAtTheApplicationsQuitAndWhenItStopsAnswering)
    {
        auto quitting = startWorker();
        ASSERT_TRUE(quitting);
        // The spy is connected before terminateAll, so an end signalled during that call is
        // counted too.
        QSignalSpy quit(quitting.get(), &MediaWorkerProcess::ended);
        const qint64 quitPid = quitting->pid();
        MediaWorkerProcess::terminateAll();
        ASSERT_TRUE(waitUntil([&] { return !quit.isEmpty(); }, 60s));
        EXPECT_EQ(quitting->endReason(), QStringLiteral("the application quits"));
        // The signal tells only what this process believes; the process table shows whether the
        // worker is really gone.
        EXPECT_TRUE(waitUntil([&] { return ended(quitPid); }, 60s));

        // Stopped (as a worker stuck in a decoder): it answers nothing.
        auto stuck = startWorker();
        ASSERT_TRUE(stuck);
        QSignalSpy stopped(stuck.get(), &MediaWorkerProcess::ended);
        const auto started = std::chrono::steady_clock::now();
        // SIGSTOP cannot be caught or ignored, and it leaves the process alive with its socket
        // open, so silence is the only sign of trouble.
        ASSERT_EQ(::kill(stuck->pid(), SIGSTOP), 0);
        ASSERT_TRUE(waitUntil([&] { return !stopped.isEmpty(); }, MediaWorkerProcess::answerLimit + 60s));
        // The lower bound catches a worker given up on too early; the wait above, with 60 seconds
        // to spare, catches one never given up on.
        EXPECT_GE(std::chrono::steady_clock::now() - started, MediaWorkerProcess::answerLimit);
        EXPECT_EQ(stuck->endReason(), QStringLiteral("stopped answering"));
        EXPECT_FALSE(stuck->isRunning());
        EXPECT_FALSE(stuck->send(mediaworker::Play {}));
    }

    // This process's children that run.
    QSet<qint64> children()
    {
        QSet<qint64> found;
        // Folders of /proc that are no process have no status file and are skipped below. "self"
        // does have one, but it describes this process, whose parent is another.
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile status(QStringLiteral("/proc/%1/status").arg(entry));
            if (!status.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = status.readAll();
            const qsizetype at = text.indexOf("\nPPid:\t");
            // The searched text is 7 characters long, so the number starts at at + 7 and runs to
            // the next newline: "\nPPid:\t812\n" gives 812. The leading newline ties the match to
            // the start of a line.
            if (at >= 0 && !text.contains("State:\tZ")
                && text.mid(at + 7, text.indexOf('\n', at + 7) - at - 7).toLongLong() == qint64(::getpid()))
                found.insert(entry.toLongLong());
        }
        return found;
    }

    // A player's worker started while its playback is prepared is the one
    // the player of that kind gets, once; the next one gets a new one, and so
    // does a player of the other kind.
    TEST(MediaWorkerProcessTest, APlayerTakesTheWorkerWarmedUpForItsKind)
    {
        using mediaworker::PlayerKind;
        // Children that already run are subtracted later, so that only workers started by this
        // test are counted.
        const QSet<qint64> before = children();
        MediaWorkerProcess::warmUp(PlayerKind::Vlc);
        const QSet<qint64> warmed = children() - before;
        // Exactly one new child must exist; the set is dereferenced below, which needs it not to
        // be empty.
        ASSERT_EQ(warmed.size(), 1);
        const auto taken = MediaWorkerProcess::startPlayer(PlayerKind::Vlc, QStringLiteral("a test"));
        ASSERT_TRUE(taken);
        EXPECT_EQ(qint64(taken->pid()), *warmed.begin());
        const auto next = MediaWorkerProcess::startPlayer(PlayerKind::Vlc, QStringLiteral("a test"));
        ASSERT_TRUE(next);
        // Both workers are held at the same time, so different ids prove that the warmed one was
        // not handed out twice.
        EXPECT_NE(next->pid(), taken->pid());

        MediaWorkerProcess::warmUp(PlayerKind::System);
        // What remains after taking away the earlier children and the two held workers is the one
        // warmed up for the System kind.
        const QSet<qint64> warmedForTheOther = children() - before - QSet<qint64> { taken->pid(), next->pid() };
        ASSERT_EQ(warmedForTheOther.size(), 1);
        const auto other = MediaWorkerProcess::startPlayer(PlayerKind::Vlc, QStringLiteral("a test"));
        ASSERT_TRUE(other);
        EXPECT_NE(qint64(other->pid()), *warmedForTheOther.begin());
        EXPECT_TRUE(waitUntil([&] { return ended(*warmedForTheOther.begin()); }, 60s))
            << "a worker warmed up for another kind is not kept";
    }

    // The child half of the next test: starts a worker, says its id, waits.
    TEST(MediaWorkerProcessTest, ChildHoldingAWorker)
    {
        // In an ordinary run the variable is unset and the test is skipped; otherwise its endless
        // loop would hang the whole suite.
        if (qEnvironmentVariable("VX_MEDIA_WORKER_CHILD") != QStringLiteral("1"))
            GTEST_SKIP() << "run by DiesWithAClientThatIsKilled";
        const auto worker = startWorker();
        ASSERT_TRUE(worker);
        std::printf("worker %lld\n", static_cast<long long>(worker->pid()));
        // Standard output is a pipe here and thus buffered in blocks; without the flush the parent
        // would wait for the id in vain.
        std::fflush(stdout);
        // Never returns, so the worker's destructor does not run and only a signal ends this
        // process.
        for (;;)
            QThread::sleep(1);
    }

    TEST(MediaWorkerProcessTest, DiesWithAClientThatIsKilled)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VX_MEDIA_WORKER_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        // Runs this same test binary again, filtered to the one test that holds a worker.
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=MediaWorkerProcessTest.ChildHoldingAWorker") });
        qint64 worker = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                child.waitForReadyRead(10);
                // The test framework prints lines of its own, so only one beginning with "worker "
                // counts: "worker 4321" gives 4321 from its eighth character on.
                for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
                    if (line.startsWith("worker "))
                        worker = line.mid(7).toLongLong();
                }
                return worker > 0;
            },
            60s))
            << child.readAllStandardError().toStdString();
        // Shows that the worker still ran before the kill; otherwise its end afterwards would
        // prove nothing.
        ASSERT_FALSE(ended(worker));
        ::kill(pid_t(child.processId()), SIGKILL);
        // SIGKILL leaves the child no chance to clean up, so whatever ends the worker cannot
        // depend on code run by its client.
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_TRUE(waitUntil([&] { return ended(worker); }, 60s)) << "the worker outlived its client";
    }

} // namespace
} // namespace vx
