/*
 * Exercises LogManager against real files: line format, level filtering, buffering, rotation,
 * pruning, export, permissions and threads, plus its output to the Qt message handler. A logged
 * line is first held as pending bytes and reaches the file on flush(), after half a second, at 64
 * KiB, or when a line no longer fits the current file. Tests that read a file therefore flush or
 * wait first. Those that start a manager do so on a folder in a new sandbox, often filled
 * beforehand to set up what the manager finds at start.
 */
#include "Shared/Logging/LogManager.h"
#include "Shared/Config/InfoBundle.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

using namespace std::chrono_literals;
using vx::LogCategory;
using vx::LogConfig;
using vx::LogLevel;
using vx::LogManager;

namespace {

// Console output is off so that test lines go to the file alone; limits and levels stay at their
// defaults until a test changes them.
LogConfig fileOnly()
{
    LogConfig c;
    c.consoleLoggingEnabled = false;
    return c;
}

// A file that can't be opened reads as empty, so a check that some text is absent also passes when
// there is no file.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The name filter ignores case and QDir::Files leaves out hidden entries, so this listing would
// count a .LOG file that logFiles() skips. Use it only in folders without such names.
QStringList logFileNames(const QString& dir)
{
    return QDir(dir).entryList({ QStringLiteral("*.log") }, QDir::Files, QDir::Name);
}

// Writes `size` bytes into a log file made before the manager starts.
QString makeLogFile(const QString& dir, const QString& name, qint64 size)
{
    // The folder has to be made here because no manager has run yet to create it.
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The file closes when f goes out of scope, so the full size is on disk before the caller
    // starts a manager.
    f.write(QByteArray(size, 'x'));
    return path;
}

// Every line we log in the size tests has this shape, so its length is fixed:
// "[" 23-char stamp "] [INFO] [app] [t.cpp:1] f - " message "\n".
constexpr qint64 kLineOverhead = 1 + 23 + 16 + 7 + 2 + 1 + 3 + 1;

// Makes a line of exactly lineLength bytes, newline included, by filling the message with what the
// fixed part leaves: 1024 gives 1024 - 54 = 970 characters. lineLength must be at least 54. Level,
// category, file, function and line number are all counted in the 54, so changing one here means
// changing kLineOverhead as well.
void logSized(LogManager& log, qint64 lineLength)
{
    log.log(LogLevel::Info, QString(lineLength - kLineOverhead, QLatin1Char('m')), LogCategory::App, "t.cpp", "f", 1);
}

} // namespace

TEST(LogManager, WritesTheLineFormatOnce)
{
    vx::test::TestSandbox sandbox;
    const QString dir = sandbox.path(QStringLiteral("Logs"));
    {
        LogManager log(dir, fileOnly());
        // The "[App]" in the message is plain text; the category in the line comes from the
        // argument and is torrent. The path is cut to its last part, while the function signature
        // is kept whole.
        log.log(LogLevel::Warning, QStringLiteral("[App] Started value=1"), LogCategory::Torrent, "/src/App/Thing.cpp",
            "void vx::Thing::start(int)", 42);
        log.flush();
        ASSERT_EQ(log.logFiles().size(), 1);
        const QByteArray text = readFile(log.logFiles().first().path);
        static const QRegularExpression line(
            QStringLiteral(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[WARNING\] \[torrent\] \[Thing\.cpp:42\] )"
                           R"(void vx::Thing::start\(int\) - \[App\] Started value=1\n$)"));
        EXPECT_TRUE(line.match(QString::fromUtf8(text)).hasMatch()) << text.constData();
        EXPECT_TRUE(QFileInfo(log.logFiles().first().path)
                        .fileName()
                        .contains(QRegularExpression(QStringLiteral(R"(^log_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.log$)"))));
    }
}

// Runs a table of settings, with a new sandbox and manager for each row. Two rules act together: a
// line below the minimum is dropped, and disableDebug drops debug lines even when the minimum
// would let them in.
TEST(LogManager, LevelsAndSettingsDecideWhatIsWritten)
{
    struct Case {
        const char* name;
        LogLevel minimum;
        bool disableDebug;
        LogLevel level;
        bool written;
    };
    const Case cases[] = {
        { "default drops debug", LogLevel::Info, true, LogLevel::Debug, false },
        { "default keeps info", LogLevel::Info, true, LogLevel::Info, true },
        { "debug minimum still drops debug in release", LogLevel::Debug, true, LogLevel::Debug, false },
        { "debug allowed", LogLevel::Debug, false, LogLevel::Debug, true },
        { "info minimum drops debug even when allowed", LogLevel::Info, false, LogLevel::Debug, false },
        { "warning minimum drops info", LogLevel::Warning, true, LogLevel::Info, false },
        { "warning minimum keeps warning", LogLevel::Warning, true, LogLevel::Warning, true },
        { "error minimum drops warning", LogLevel::Error, true, LogLevel::Warning, false },
        { "error minimum keeps error", LogLevel::Error, true, LogLevel::Error, true },
        { "fault minimum drops error", LogLevel::Fault, true, LogLevel::Error, false },
        { "fault is never dropped", LogLevel::Fault, true, LogLevel::Fault, true },
    };
    for (const Case& c : cases) {
        vx::test::TestSandbox sandbox;
        LogConfig config = fileOnly();
        config.minimumLogLevel = c.minimum;
        config.disableDebugInRelease = c.disableDebug;
        LogManager log(sandbox.path(QStringLiteral("Logs")), config);
        log.log(c.level, QStringLiteral("probe"), LogCategory::Ui, "a.cpp", "f", 1);
        log.flush();
        // value(0) gives a default entry when the list is empty, where first() would be invalid,
        // so a missing file shows up as a failed expectation and not as a crash.
        const QByteArray text = readFile(log.logFiles().value(0).path);
        EXPECT_EQ(text.contains("probe"), c.written) << c.name;
        if (c.written) {
            // Also checks that the kept line carries its own level and category, for instance "]
            // [WARNING] [ui] " when such a line is written there.
            const QByteArray marker = QByteArray("] [") + vx::logLevelName(c.level).toLatin1() + QByteArray("] [ui] ");
            EXPECT_TRUE(text.contains(marker)) << c.name;
        }
    }
}

TEST(LogManager, ControlCharactersCannotForgeLines)
{
    vx::test::TestSandbox sandbox;
    LogManager log(sandbox.path(QStringLiteral("Logs")), fileOnly());
    // The name carries a line break followed by a complete, believable log line, then a tab and a
    // terminal escape sequence.
    const QString name
        = QStringLiteral("evil.mkv\r\n[2020-01-01 00:00:00.000] [ERROR] [app] [x:1] f - owned\t\x1b[31m");
    log.log(LogLevel::Info, QStringLiteral("[Import] name=") + name, LogCategory::App, "a.cpp", "f", 1);
    log.flush();
    const QByteArray text = readFile(log.logFiles().first().path);
    EXPECT_EQ(text.count('\n'), 1) << text.constData();
    EXPECT_TRUE(
        text.endsWith("name=evil.mkv\\r\\n[2020-01-01 00:00:00.000] [ERROR] [app] [x:1] f - owned\\t\\x1b[31m\n"))
        << text.constData();
}

TEST(LogManager, UnicodeMessagesAreWrittenAsUtf8)
{
    vx::test::TestSandbox sandbox;
    LogManager log(sandbox.path(QStringLiteral("Logs")), fileOnly());
    log.log(LogLevel::Info, QStringLiteral("名前=Überraschung 🎬"), LogCategory::App, "a.cpp", "f", 1);
    log.flush();
    // Compares raw bytes, so a detour through another encoding would show. The last symbol lies
    // outside the 16-bit range: two units in the QString, four bytes in the file.
    EXPECT_TRUE(readFile(log.logFiles().first().path).endsWith(QStringLiteral("名前=Überraschung 🎬\n").toUtf8()));
}

TEST(LogManager, LinesWaitHalfASecondThenReachTheFile)
{
    vx::test::TestSandbox sandbox;
    LogManager log(sandbox.path(QStringLiteral("Logs")), fileOnly());
    const QString file = log.logFiles().first().path;
    QElapsedTimer clock;
    clock.start();
    log.log(LogLevel::Info, QStringLiteral("first"), LogCategory::App, "a.cpp", "f", 1);
    log.log(LogLevel::Info, QStringLiteral("second"), LogCategory::App, "a.cpp", "f", 2);
    // Read before the clock, so if less than 400 ms have passed by the next line, the count was
    // surely taken inside the half second.
    const qint64 pending = log.pendingByteCount();
    if (clock.elapsed() < 400) { // a stalled machine may already have passed the half second
        EXPECT_GT(pending, 0);
    }
    EXPECT_TRUE(vx::test::waitUntil([&] { return log.pendingByteCount() == 0; }, 10s));
    // The clock started before the first line was logged, so it can't show less than the full
    // delay. There is no upper bound besides the 10 s wait, which leaves room for slow machines.
    EXPECT_GE(clock.elapsed(), 500);
    const QByteArray text = readFile(file);
    EXPECT_TRUE(text.contains("first") && text.contains("second"));
    EXPECT_LT(text.indexOf("first"), text.indexOf("second"));
}

TEST(LogManager, SixtyFourKibibytesAreWrittenAtOnce)
{
    vx::test::TestSandbox sandbox;
    // A delay of one hour rules out the timed write, so only the amount of pending data can cause
    // the one tested here.
    LogManager log(sandbox.path(QStringLiteral("Logs")), fileOnly(), std::chrono::hours(1));
    const QString file = log.logFiles().first().path;
    for (int i = 0; i < 63; ++i)
        logSized(log, 1024);
    // 63 * 1024 + 1023 = 65,535, one byte short of 64 KiB, so everything must still be waiting and
    // the file empty.
    logSized(log, 1023); // 65,535 bytes in all
    EXPECT_EQ(log.pendingByteCount(), 65'535);
    EXPECT_EQ(QFileInfo(file).size(), 0);
    // The shortest line with a message, 55 bytes, takes the total to 65,590. The whole buffer goes
    // out, this line included, and nothing is left pending.
    logSized(log, kLineOverhead + 1);
    EXPECT_EQ(log.pendingByteCount(), 0);
    EXPECT_EQ(QFileInfo(file).size(), 65'535 + kLineOverhead + 1);
}

TEST(LogManager, FlushWritesEverythingPending)
{
    vx::test::TestSandbox sandbox;
    LogManager log(sandbox.path(QStringLiteral("Logs")), fileOnly());
    for (int i = 0; i < 10; ++i)
        logSized(log, 100);
    log.flush();
    EXPECT_EQ(log.pendingByteCount(), 0);
    EXPECT_EQ(QFileInfo(log.logFiles().first().path).size(), 1000);
}

// Only the newest file is a candidate for continuing. The older one has just 10 bytes and plenty
// of room, yet it is not picked up when the newest is full.
TEST(LogManager, StartContinuesTheNewestFileOnlyBelowTheLimit)
{
    struct Case {
        qint64 existingSize;
        bool continued;
    };
    // The edge lies at the limit of 1000 itself: 999 bytes are still continued, exactly 1000 are
    // not.
    for (const Case c : { Case { 900, true }, Case { 999, true }, Case { 1000, false }, Case { 1500, false } }) {
        vx::test::TestSandbox sandbox;
        const QString dir = sandbox.path(QStringLiteral("Logs"));
        makeLogFile(dir, QStringLiteral("log_2020-01-01_00-00-00.log"), 10);
        const QString newest = makeLogFile(dir, QStringLiteral("log_2020-01-02_00-00-00.log"), c.existingSize);
        LogConfig config = fileOnly();
        config.maxFileSize = 1000;
        LogManager log(dir, config);
        // A new file is made at start only when the newest one is full.
        EXPECT_EQ(logFileNames(dir).size(), c.continued ? 2 : 3) << c.existingSize;
        // Logging to the continued file must append: 900 + 80 = 980, which would be 80 if the file
        // were cut on opening.
        if (c.existingSize == 900) {
            logSized(log, 80);
            log.flush();
            EXPECT_EQ(QFileInfo(newest).size(), 980);
        }
    }
}

TEST(LogManager, ALineThatWouldPassTheSizeLimitStartsANewFile)
{
    vx::test::TestSandbox sandbox;
    const QString dir = sandbox.path(QStringLiteral("Logs"));
    const QString old = makeLogFile(dir, QStringLiteral("log_2020-01-01_00-00-00.log"), 100);
    LogConfig config = fileOnly();
    // A limit of 250: the old content and two lines make 220, and a third line would make 280.
    // Pending bytes have to count toward the limit, since the first two lines are not on disk yet
    // when the third arrives.
    config.maxFileSize = 100 + 2 * 60 + 30;
    LogManager log(dir, config);
    logSized(log, 60);
    logSized(log, 60); // both still fit and stay pending
    logSized(log, 60); // would pass the limit: the two go to the old file, this one to a new file
    log.flush();
    EXPECT_EQ(QFileInfo(old).size(), 220);
    const auto files = log.logFiles();
    ASSERT_EQ(files.size(), 2);
    EXPECT_NE(files.first().path, old);
    EXPECT_EQ(files.first().size, 60);
}

TEST(LogManager, ALineLongerThanTheLimitIsStillWritten)
{
    vx::test::TestSandbox sandbox;
    const QString dir = sandbox.path(QStringLiteral("Logs"));
    const QString old = makeLogFile(dir, QStringLiteral("log_2020-01-01_00-00-00.log"), 10);
    LogConfig config = fileOnly();
    config.maxFileSize = 200;
    LogManager log(dir, config);
    // 10 + 500 passes the limit of 200, so a new file is started. The line is too long for that
    // one as well, but it is written whole there and not dropped, split or moved on through
    // further files.
    logSized(log, 500);
    log.flush();
    EXPECT_EQ(QFileInfo(old).size(), 10);
    ASSERT_EQ(log.logFiles().size(), 2);
    EXPECT_EQ(log.logFiles().first().size, 500);
}

TEST(LogManager, PruningDeletesTheOldestFilesButNeverTheCurrentOne)
{
    vx::test::TestSandbox sandbox;
    const QString dir = sandbox.path(QStringLiteral("Logs"));
    const QString a = makeLogFile(dir, QStringLiteral("log_2020-01-01_00-00-00.log"), 400);
    const QString b = makeLogFile(dir, QStringLiteral("log_2020-01-02_00-00-00.log"), 400);
    const QString c = makeLogFile(dir, QStringLiteral("log_2020-01-03_00-00-00.log"), 400);
    // These three are large enough to break the total limit on their own. They must be neither
    // counted nor deleted: if they were counted, b would have to go as well in the first round.
    const QString other = makeLogFile(dir, QStringLiteral("notes.txt"), 5000);
    const QString upper = makeLogFile(dir, QStringLiteral("old.LOG"), 5000);
    const QString hidden = makeLogFile(dir, QStringLiteral(".hidden.log"), 5000);
    LogConfig config = fileOnly();
    // Far above anything written here, so the lines stay in c and no rotation mixes with the
    // pruning.
    config.maxFileSize = 10'000;
    config.maxTotalSize = 1000;
    LogManager log(dir, config); // appends to c, the newest
    logSized(log, 100);
    log.flush(); // 400 + 400 + 500 > 1000: a goes, then 900 fits
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(b));
    EXPECT_TRUE(QFile::exists(c));
    for (const QString& untouched : { other, upper, hidden })
        EXPECT_TRUE(QFile::exists(untouched)) << untouched.toStdString();

    // Changes the limit on the running manager. At 1000 the next line would leave b alone, as 400
    // + 600 = 1000 does not pass the limit; at 100 b has to go.
    log.configure([&] {
        LogConfig tight = config;
        tight.maxTotalSize = 100;
        return tight;
    }());
    logSized(log, 100);
    log.flush(); // the current file alone passes the limit and is kept
    EXPECT_FALSE(QFile::exists(b));
    ASSERT_TRUE(QFile::exists(c));
    EXPECT_EQ(QFileInfo(c).size(), 600);
}

// Exporting and listing differ: broken.log is counted among the four listed files, but its bytes
// are not valid UTF-8 and it is missing from the text. Listing runs newest first, the export
// oldest first.
TEST(LogManager, ListsExportsOnlyVisibleLogFilesOldestFirst)
{
    vx::test::TestSandbox sandbox;
    const QString dir = sandbox.path(QStringLiteral("Logs"));
    QDir().mkpath(dir);
    sandbox.writeFile(QStringLiteral("Logs/log_2020-01-01_00-00-00.log"), "one\n");
    sandbox.writeFile(QStringLiteral("Logs/log_2020-01-02_00-00-00.log"), "two\n");
    // The literal is split because "\x00bad" would be read as one long hex escape, b, a and d
    // being hex digits. The length 6 is given since the zero byte would otherwise end the data
    // after two bytes.
    sandbox.writeFile(QStringLiteral("Logs/broken.log"),
        QByteArray("\xff\xfe\x00"
                   "bad",
            6));
    sandbox.writeFile(QStringLiteral("Logs/log_2020-01-03_00-00-00.log"), "three\n");
    sandbox.writeFile(QStringLiteral("Logs/.secret.log"), "hidden\n");
    sandbox.writeFile(QStringLiteral("Logs/extra.LOG"), "upper\n");
    sandbox.writeFile(QStringLiteral("Logs/log.log.1"), "rotated\n");
    LogConfig config = fileOnly();
    config.fileLoggingEnabled = false;
    LogManager log(dir, config);
    // The newest of four is the one the manager continues.
    const auto files = log.logFiles();
    ASSERT_EQ(files.size(), 4);
    EXPECT_TRUE(files.first().path.endsWith(QStringLiteral("log_2020-01-03_00-00-00.log")));
    // Two newlines are put between sections on top of the one that ends each file, and none are
    // added after the last.
    EXPECT_EQ(log.exportText(),
        QStringLiteral("=== log_2020-01-01_00-00-00.log ===\none\n\n\n"
                       "=== log_2020-01-02_00-00-00.log ===\ntwo\n\n\n"
                       "=== log_2020-01-03_00-00-00.log ===\nthree\n"));
}

TEST(LogManager, FileOutputOffStillOpensAFileButWritesNothing)
{
    vx::test::TestSandbox sandbox;
    // Neither folder exists yet, so the manager has to create the whole path even with file output
    // off.
    const QString dir = sandbox.path(QStringLiteral("Nested/Logs"));
    LogConfig config = fileOnly();
    config.fileLoggingEnabled = false;
    LogManager log(dir, config);
    log.log(LogLevel::Error, QStringLiteral("not written"), LogCategory::App, "a.cpp", "f", 1);
    log.flush();
    ASSERT_EQ(log.logFiles().size(), 1);
    EXPECT_EQ(log.logFiles().first().size, 0);
    // An empty file still gets its heading in the export, with nothing after it.
    EXPECT_EQ(log.exportText(),
        QStringLiteral("=== ") + QFileInfo(log.logFiles().first().path).fileName() + QStringLiteral(" ===\n"));
}

TEST(LogManager, FolderAndFilesArePrivateToTheUser)
{
    vx::test::TestSandbox sandbox;
    const QString dir = sandbox.path(QStringLiteral("Caches/Logs"));
    LogManager log(dir, fileOnly());
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &st), 0);
    // The mask removes the file type bits from st_mode and leaves only the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(log.logFiles().first().path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The private mode is meant for folders the manager creates. One that was there before may be
// shared with others, so its 0755 has to survive the start.
TEST(LogManager, AnExistingFolderKeepsItsMode)
{
    vx::test::TestSandbox sandbox;
    const QString dir = sandbox.makeDir(QStringLiteral("Shared"));
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    LogManager log(dir, fileOnly());
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

// On POSIX an open handle follows a file that is renamed or deleted, so writing through it would
// send lines where nobody looks. The manager must notice that the path is gone and start a new
// file.
TEST(LogManager, AFileRemovedOrRotatedAwayIsReplaced)
{
    for (const bool renamed : { false, true }) {
        vx::test::TestSandbox sandbox;
        const QString dir = sandbox.path(QStringLiteral("Logs"));
        LogManager log(dir, fileOnly());
        log.log(LogLevel::Info, QStringLiteral("before"), LogCategory::App, "a.cpp", "f", 1);
        // Puts "before" on disk while the first file is still in place; left pending, it could end
        // up in the replacement.
        log.flush();
        const QString first = log.logFiles().first().path;
        if (renamed)
            ASSERT_TRUE(QFile::rename(first, first + QStringLiteral(".1")));
        else
            ASSERT_TRUE(QFile::remove(first));
        log.log(LogLevel::Info, QStringLiteral("after"), LogCategory::App, "a.cpp", "f", 2);
        log.flush();
        // A renamed file now ends in .log.1 and no longer counts as a log file, so one entry is
        // expected in both rounds.
        ASSERT_EQ(log.logFiles().size(), 1) << renamed;
        // File names are stamped to the second, so the replacement may have the same name as the
        // first file. The content tells them apart, not the path.
        const QByteArray text = readFile(log.logFiles().first().path);
        EXPECT_TRUE(text.contains("after")) << renamed;
        EXPECT_FALSE(text.contains("before")) << renamed;
    }
}

// Order is promised within a thread, not between threads. The lines come to at most 8000 * 62 =
// 496,000 bytes and only the newest file is read, so the default size limit has to hold them all
// in one file.
TEST(LogManager, LinesFromManyThreadsKeepEachThreadsOrder)
{
    vx::test::TestSandbox sandbox;
    LogManager log(sandbox.path(QStringLiteral("Logs")), fileOnly());
    constexpr int kThreads = 4;
    constexpr int kLines = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kLines; ++i)
                log.log(LogLevel::Info, QStringLiteral("t%1 n%2").arg(t).arg(i), LogCategory::App, "a.cpp", "f", 1);
        });
    }
    // All threads must end before the flush, or lines logged later would be missing from the file.
    // They also use log by reference and must not outlive it.
    for (auto& th : threads)
        th.join();
    log.flush();
    const QList<QByteArray> lines = readFile(log.logFiles().first().path).split('\n');
    // Holds for each thread the number its next line must carry, so a lost, repeated or swapped
    // line shows as a mismatch.
    std::array<int, kThreads> next {};
    int total = 0;
    for (const QByteArray& line : lines) {
        const qsizetype at = line.lastIndexOf(" - t");
        if (at < 0)
            continue;
        // Skips the four characters of " - t", so "... - t2 n17" becomes "2 n17" and splits into
        // thread 2 and "n17". The empty piece after the last newline has no match and was passed
        // over above.
        const QList<QByteArray> parts = line.mid(at + 4).split(' ');
        const int t = parts[0].toInt();
        EXPECT_EQ(parts[1], "n" + QByteArray::number(next[t]));
        ++next[t];
        ++total;
    }
    EXPECT_EQ(total, kThreads * kLines);
}

namespace {
struct Captured {
    QtMsgType type;
    QString category;
    QString message;
};
// Qt takes a plain function pointer as message handler, which can't capture anything, so the
// target is reached through this global. While it is null, messages are dropped.
std::vector<Captured>* captured = nullptr;
void captureHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The category is copied into a QString because the context only points at it. No lock is
    // taken, so messages must arrive from one thread at a time.
    if (captured)
        captured->push_back({ type, QString::fromLatin1(context.category), message });
}
} // namespace

TEST(LogManager, SystemLogGetsOneCategoryPerLoggerAndTheMappedType)
{
    vx::test::TestSandbox sandbox;
    std::vector<Captured> seen;
    captured = &seen;
    const QtMessageHandler previous = qInstallMessageHandler(captureHandler);
    {
        // Starts from the default settings, not fileOnly(), since console output has to be on
        // here; the debug line is dropped by the default level.
        LogConfig config;
        config.fileLoggingEnabled = false;
        LogManager log(sandbox.path(QStringLiteral("Logs")), config);
        log.log(LogLevel::Debug, QStringLiteral("dropped"), LogCategory::App, "/x/A.cpp", "f", 1);
        log.log(LogLevel::Info, QStringLiteral("hello\nthere"), LogCategory::Persistence, "/x/A.cpp", "void g()", 7);
        log.log(LogLevel::Warning, QStringLiteral("w"), LogCategory::Ui, "B.cpp", "h", 8);
        log.log(LogLevel::Error, QStringLiteral("e"), LogCategory::Analytics, "C.cpp", "k", 9);
        // Switched off on the running manager, so the error logged next must not reach the
        // handler, even at that level.
        config.consoleLoggingEnabled = false;
        log.configure(config);
        log.log(LogLevel::Error, QStringLiteral("silent"), LogCategory::App, "C.cpp", "k", 10);
    }
    // The old handler goes back before the pointer is cleared and before seen goes out of scope.
    // The manager is already destroyed by then, so anything it sends on its way out is still
    // caught.
    qInstallMessageHandler(previous);
    captured = nullptr;

    // The category prefix follows the bundle identifier, with a fixed fallback for a test program
    // that has none. The fallback has to match the one LogManager uses.
    const QString subsystem = vx::InfoBundle::main().bundleIdentifier().value_or(QStringLiteral("com.vendrel.client"));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].type, QtInfoMsg);
    EXPECT_EQ(seen[0].category, subsystem + QStringLiteral(".persistence"));
    // The text has no time, level or category of its own, as type and category travel beside it.
    // File name shortening and newline escaping apply just as in the file.
    EXPECT_EQ(seen[0].message, QStringLiteral("[A.cpp:7] void g() - hello\\nthere"));
    EXPECT_EQ(seen[1].type, QtWarningMsg);
    EXPECT_EQ(seen[1].category, subsystem + QStringLiteral(".ui"));
    EXPECT_EQ(seen[2].type, QtCriticalMsg);
    EXPECT_EQ(seen[2].category, subsystem + QStringLiteral(".analytics"));
}

// Raw levels run from 0 to 4, and a number on either side gives no value and is not moved to the
// nearest level. The joined names pin the spelling and order of the categories, and the lookup is
// case-sensitive.
TEST(LogManager, LevelAndCategoryRawValues)
{
    EXPECT_EQ(vx::logLevelFromRaw(0), LogLevel::Debug);
    EXPECT_EQ(vx::logLevelFromRaw(4), LogLevel::Fault);
    EXPECT_EQ(vx::logLevelFromRaw(5), std::nullopt);
    EXPECT_EQ(vx::logLevelFromRaw(-1), std::nullopt);
    QStringList names;
    for (LogCategory c : vx::allLogCategories()) {
        names << vx::toString(c);
        EXPECT_EQ(vx::logCategoryFromString(vx::toString(c)), c);
    }
    EXPECT_EQ(names.join(','), QStringLiteral("app,ui,torrent,persistence,bridge,analytics"));
    EXPECT_EQ(vx::logCategoryFromString(QStringLiteral("App")), std::nullopt);
}
