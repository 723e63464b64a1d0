#include "Shared/Logging/LogManager.h"

#include "Shared/Concurrency/Core/SerialQueue.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Logging/LogFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace vx {

namespace {

    constexpr qsizetype kImmediateWriteThreshold = 65'536;
    constexpr std::chrono::milliseconds kDelayedWrite = 500ms;

    QString systemLogSubsystem()
    {
        const auto identifier = InfoBundle::main().bundleIdentifier();
        if (identifier && !identifier->isEmpty())
            return *identifier;
        return QStringLiteral("com.vendrel.client");
    }

    // Creation time of a log file. Not every Linux file system reports a birth
    // time; the stamp in our own file names is the next best record of it.
    QDateTime creationTimeOf(const QFileInfo& info)
    {
        QDateTime born = info.birthTime();
        if (born.isValid())
            return born;
        const QString name = info.completeBaseName();
        if (name.startsWith(QLatin1String("log_"))) {
            born = QDateTime::fromString(name.mid(4), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
            if (born.isValid())
                return born;
        }
        return {};
    }

    // Newest first; unknown creation times count as the oldest.
    bool newerThan(const LogFileInfo& a, const LogFileInfo& b)
    {
        if (a.created.isValid() != b.created.isValid())
            return a.created.isValid();
        if (a.created.isValid() && a.created != b.created)
            return a.created > b.created;
        return a.path > b.path;
    }

    bool writeAll(int fd, const char* data, size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    // One accepted line on its way to the file queue. The file and function
    // texts are the caller's own (static) strings, so nothing is copied for them.
    struct LineRecord {
        LogLevel level;
        LogCategory category;
        int line;
        std::string_view fileName;
        const char* function;
        QString message;
        LogConfig settings;
    };

} // namespace

class LogManagerPrivate {
public:
    LogManagerPrivate(const QString& directory, const LogConfig& initial, std::chrono::milliseconds delay)
        : logDirectory(QDir::cleanPath(QDir(directory).absolutePath()))
        , writeDelay(delay)
        , config(initial)
    {
    }

    LogConfig currentConfig() const
    {
        std::lock_guard lock(stateLock);
        return config;
    }

    bool accepts(LogLevel level, const LogConfig& settings) const
    {
        if (level == LogLevel::Debug)
            return settings.minimumLogLevel == LogLevel::Debug && !settings.disableDebugInRelease;
        if (level == LogLevel::Fault)
            return true;
        return static_cast<int>(settings.minimumLogLevel) <= static_cast<int>(level);
    }

    void emitSystemLog(LogLevel level, LogCategory category, const char* file, std::string_view fileName, int line,
        const char* function, const QString& message) const
    {
        const QLoggingCategory& logger = *loggers[static_cast<size_t>(category)];
        QtMsgType type = QtInfoMsg;
        switch (level) {
        case LogLevel::Debug:
            type = QtDebugMsg;
            break;
        case LogLevel::Info:
            type = QtInfoMsg;
            break;
        case LogLevel::Warning:
            type = QtWarningMsg;
            break;
        case LogLevel::Error:
        case LogLevel::Fault:
            type = QtCriticalMsg;
            break;
        }
        if (!logger.isEnabled(type))
            return;
        const QByteArray text = logformat::systemLogLine(fileName, line, function ? function : "", message);
        const QMessageLogger logSite(file, line, function, logger.categoryName());
        switch (type) {
        case QtDebugMsg:
            logSite.debug("%s", text.constData());
            break;
        case QtInfoMsg:
            logSite.info("%s", text.constData());
            break;
        case QtWarningMsg:
            logSite.warning("%s", text.constData());
            break;
        default:
            logSite.critical("%s", text.constData());
            break;
        }
    }

    // Reads only the folder: callers of logFiles() and exportText() use it too.
    QList<LogFileInfo> listLogFiles() const
    {
        QList<LogFileInfo> files;
        const QFileInfoList entries = QDir(logDirectory).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QFileInfo& info : entries) {
            if (info.suffix() != QLatin1String("log") || info.isHidden())
                continue;
            files.append(LogFileInfo { info.absoluteFilePath(), creationTimeOf(info), info.size() });
        }
        std::sort(files.begin(), files.end(), newerThan);
        return files;
    }

    // ---- everything below runs on the file queue only ----

    void closeCurrentFile()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        currentFileStartSecond = -1;
        currentFilePath.clear();
        currentFileSize = 0;
    }

    // Makes `path` the current file, opened for appending. Our files are private
    // to the user; `create` also makes the file when it is missing.
    void openCurrentFile(const QString& path, bool create)
    {
        closeCurrentFile();
        currentFilePath = path;
        int flags = O_WRONLY | O_APPEND | O_CLOEXEC;
        if (create)
            flags |= O_CREAT;
        fd = ::open(QFile::encodeName(path).constData(), flags, 0600);
        struct stat st { };
        if (fd >= 0 && ::fstat(fd, &st) == 0) {
            currentFileSize = st.st_size;
            currentDevice = st.st_dev;
            currentInode = st.st_ino;
        }
    }

    void startNewLogFile()
    {
        const timespec now = logformat::wallClockNow();
        const QString name = QStringLiteral("log_") + QString::fromLatin1(logformat::LineFormatter::fileStamp(now))
            + QStringLiteral(".log");
        openCurrentFile(logDirectory + QLatin1Char('/') + name, /*create=*/true);
        currentFileStartSecond = now.tv_sec;
    }

    // A file started now would be named after this second; when that is the
    // current file, starting it would only reopen the same file.
    bool newFileWouldBeCurrent() const { return fd >= 0 && currentFileStartSecond == logformat::wallClockNow().tv_sec; }

    void ensureLogFileOpen()
    {
        if (fd >= 0 && !currentFilePath.isEmpty())
            return;
        const QList<LogFileInfo> files = listLogFiles();
        if (files.isEmpty()) {
            startNewLogFile();
            return;
        }
        const LogFileInfo& newest = files.first();
        if (quint64(newest.size) < currentConfig().maxFileSize)
            openCurrentFile(newest.path, /*create=*/false);
        else
            startNewLogFile();
    }

    // A file deleted, renamed or replaced underneath us would swallow every
    // later line; notice it and move on to a file that is really there.
    void reopenIfFileVanished()
    {
        if (fd < 0)
            return;
        struct stat st { };
        const bool stillThere = ::stat(QFile::encodeName(currentFilePath).constData(), &st) == 0
            && st.st_dev == currentDevice && st.st_ino == currentInode;
        if (stillThere)
            return;
        closeCurrentFile();
        ensureLogFileOpen();
    }

    void flushPendingData(const std::optional<LogConfig>& given)
    {
        if (pendingFileData.isEmpty())
            return;
        const LogConfig settings = given ? *given : currentConfig();
        ensureLogFileOpen();
        reopenIfFileVanished();
        if (fd >= 0) {
            if (writeAll(fd, pendingFileData.constData(), size_t(pendingFileData.size()))) {
                currentFileSize += pendingFileData.size();
            } else {
                // A full disk or a broken file: drop this batch and start over
                // from the folder at the next one.
                closeCurrentFile();
            }
        }
        pendingFileData.clear();
        pruneLogFiles(settings.maxTotalSize);
    }

    void scheduleFlush(const LogConfig& settings)
    {
        if (pendingFlushScheduled)
            return;
        pendingFlushScheduled = true;
        queue.asyncAfter(writeDelay, [this, settings] {
            pendingFlushScheduled = false;
            flushPendingData(settings);
        });
    }

    // The bytes of all log files, counted the cheap way (one directory read and
    // one stat per file): pruning asks after every batch and rarely has work.
    quint64 totalLogBytes() const
    {
        DIR* dir = ::opendir(QFile::encodeName(logDirectory).constData());
        if (!dir)
            return 0;
        quint64 total = 0;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name(entry->d_name);
            const auto dot = name.rfind('.');
            if (name.empty() || name.front() == '.' || dot == std::string_view::npos || name.substr(dot + 1) != "log")
                continue;
            struct stat st { };
            if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
                total += quint64(st.st_size);
        }
        ::closedir(dir);
        return total;
    }

    void pruneLogFiles(quint64 maxTotalSize)
    {
        if (totalLogBytes() <= maxTotalSize)
            return;
        const QList<LogFileInfo> files = listLogFiles();
        quint64 total = 0;
        for (const LogFileInfo& f : files)
            total += quint64(f.size);
        for (auto it = files.crbegin(); it != files.crend() && total > maxTotalSize; ++it) {
            if (it->path == currentFilePath)
                continue;
            QFile::remove(it->path);
            total -= std::min(total, quint64(it->size));
        }
    }

    // Callers hand lines over in batches: the first line into an empty inbox
    // posts one drain to the queue and later ones ride along, so the queue's
    // lock and wake-up are paid per batch, not per line. The inbox is a list of
    // fixed-size chunks so that a long backlog never makes a caller wait while
    // everything queued is moved to a bigger buffer.
    static constexpr size_t kChunkSize = 256;
    static constexpr size_t kSpareChunks = 16;
    using Chunk = std::vector<LineRecord>;

    // Under stateLock. Returns whether the inbox was empty (a drain is needed).
    bool addToInbox(LineRecord&& record)
    {
        const bool wasEmpty = inbox.empty();
        if (inbox.empty() || inbox.back().size() == kChunkSize) {
            if (spareChunks.empty()) {
                inbox.emplace_back().reserve(kChunkSize);
            } else {
                inbox.push_back(std::move(spareChunks.back()));
                spareChunks.pop_back();
            }
        }
        inbox.back().push_back(std::move(record));
        return wasEmpty;
    }

    void drainInbox()
    {
        std::vector<Chunk> chunks;
        {
            std::lock_guard lock(stateLock);
            std::swap(inbox, chunks);
        }
        for (Chunk& chunk : chunks) {
            for (const LineRecord& record : chunk)
                writeLine(record);
            chunk.clear();
        }
        std::lock_guard lock(stateLock);
        for (Chunk& chunk : chunks) {
            if (spareChunks.size() >= kSpareChunks)
                break;
            spareChunks.push_back(std::move(chunk));
        }
    }

    void writeLine(const LineRecord& record)
    {
        ensureLogFileOpen();
        scratch.resize(0);
        logformat::appendFileLine(scratch, formatter, logformat::wallClockNow(), record.level, record.category,
            record.fileName, record.line, record.function ? record.function : "", record.message);
        const quint64 size = quint64(scratch.size());
        ensureLogFileOpen();
        const quint64 onDisk = fd >= 0 ? quint64(currentFileSize) : 0;
        // Past the size limit a new file is due, except when it would be this very
        // file (started within the same second): then the line simply joins it,
        // and more than 10 MiB a second don't cost a reopen per line.
        if (onDisk + quint64(pendingFileData.size()) + size > record.settings.maxFileSize && !newFileWouldBeCurrent()) {
            flushPendingData(record.settings);
            if (fd < 0 || quint64(currentFileSize) + size > record.settings.maxFileSize)
                startNewLogFile();
        }
        pendingFileData.append(scratch);
        if (pendingFileData.size() >= kImmediateWriteThreshold)
            flushPendingData(record.settings);
        else
            scheduleFlush(record.settings);
    }

    const QString logDirectory;
    const std::chrono::milliseconds writeDelay;
    mutable std::mutex stateLock; // guards config and inbox
    LogConfig config;
    std::vector<Chunk> inbox;
    std::vector<Chunk> spareChunks;
    std::array<QByteArray, 6> loggerNames;
    std::array<std::unique_ptr<QLoggingCategory>, 6> loggers;

    // File queue state.
    int fd = -1;
    QString currentFilePath;
    qint64 currentFileSize = 0;
    time_t currentFileStartSecond = -1; // when we started the current file, else -1
    dev_t currentDevice = 0;
    ino_t currentInode = 0;
    QByteArray pendingFileData;
    QByteArray scratch;
    bool pendingFlushScheduled = false;
    logformat::LineFormatter formatter;

    // Last, so it is destroyed first: items still queued run against live state.
    SerialQueue queue { "com.vendrel.client.log.file" };
};

LogManager& LogManager::shared()
{
    // Lives for the whole run, including static destructors that may still log.
    static LogManager* const instance = new LogManager(AppRuntimeEnvironment::shared().logDirectoryPath);
    return *instance;
}

LogManager::LogManager(const QString& logDirectory, std::optional<LogConfig> config)
    : LogManager(logDirectory, config, kDelayedWrite)
{
}

LogManager::LogManager(
    const QString& logDirectory, std::optional<LogConfig> config, std::chrono::milliseconds writeDelay)
    : d(std::make_unique<LogManagerPrivate>(logDirectory, config.value_or(LogConfig {}), writeDelay))
{
    // The folder holds what users do and name: private to them.
    const QByteArray folder = QFile::encodeName(d->logDirectory);
    QDir().mkpath(QFileInfo(d->logDirectory).absolutePath());
    ::mkdir(folder.constData(), 0700);

    const QString subsystem = systemLogSubsystem();
    for (LogCategory c : allLogCategories()) {
        const auto i = static_cast<size_t>(c);
        // QLoggingCategory keeps the pointer to its name: the bytes must outlive it.
        d->loggerNames[i] = (subsystem + QLatin1Char('.') + toString(c)).toUtf8();
        d->loggers[i] = std::make_unique<QLoggingCategory>(d->loggerNames[i].constData(), QtDebugMsg);
    }
    d->queue.sync([this] { d->ensureLogFileOpen(); });
}

LogManager::~LogManager()
{
    d->queue.sync([this] {
        d->drainInbox();
        d->flushPendingData(std::nullopt);
        d->closeCurrentFile();
    });
}

void LogManager::debug(const QString& message, LogCategory category, std::source_location where)
{
    shared().log(LogLevel::Debug, message, category, where.file_name(), where.function_name(), int(where.line()));
}

void LogManager::info(const QString& message, LogCategory category, std::source_location where)
{
    shared().log(LogLevel::Info, message, category, where.file_name(), where.function_name(), int(where.line()));
}

void LogManager::warning(const QString& message, LogCategory category, std::source_location where)
{
    shared().log(LogLevel::Warning, message, category, where.file_name(), where.function_name(), int(where.line()));
}

void LogManager::error(const QString& message, LogCategory category, std::source_location where)
{
    shared().log(LogLevel::Error, message, category, where.file_name(), where.function_name(), int(where.line()));
}

void LogManager::log(
    LogLevel level, const QString& message, LogCategory category, const char* file, const char* function, int line)
{
    const std::string_view fileName = logformat::fileNameOf(file);
    LogConfig settings;
    bool postDrain = false;
    {
        std::lock_guard lock(d->stateLock);
        settings = d->config;
        if (!d->accepts(level, settings))
            return;
        if (settings.fileLoggingEnabled)
            postDrain = d->addToInbox(LineRecord { level, category, line, fileName, function, message, settings });
    }
    if (settings.consoleLoggingEnabled)
        d->emitSystemLog(level, category, file, fileName, line, function, message);
    if (postDrain) {
        LogManagerPrivate* p = d.get();
        d->queue.async([p] { p->drainInbox(); });
    }
}

void LogManager::logToSystem(
    LogLevel level, const QString& message, LogCategory category, const char* file, const char* function, int line)
{
    LogConfig settings;
    {
        std::lock_guard lock(d->stateLock);
        settings = d->config;
        if (!d->accepts(level, settings))
            return;
    }
    if (settings.consoleLoggingEnabled)
        d->emitSystemLog(level, category, file, logformat::fileNameOf(file), line, function, message);
}

void LogManager::configure(const LogConfig& config)
{
    std::lock_guard lock(d->stateLock);
    d->config = config;
}

LogConfig LogManager::config() const
{
    return d->currentConfig();
}

void LogManager::flush()
{
    d->queue.sync([this] {
        d->drainInbox();
        d->flushPendingData(std::nullopt);
        if (d->fd >= 0)
            ::fsync(d->fd);
    });
}

qint64 LogManager::pendingByteCount() const
{
    return d->queue.sync([this] {
        d->drainInbox();
        return d->pendingFileData.size();
    });
}

QString LogManager::logDirectory() const
{
    return d->logDirectory;
}

QList<LogFileInfo> LogManager::logFiles() const
{
    return d->listLogFiles();
}

qint64 LogManager::fileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

QString LogManager::exportText() const
{
    QList<LogFileInfo> files = d->listLogFiles();
    std::reverse(files.begin(), files.end());
    QStringList sections;
    for (const LogFileInfo& f : files) {
        QFile file(f.path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(file.readAll());
        if (decoder.hasError())
            continue;
        sections.append(QStringLiteral("=== ") + QFileInfo(f.path).fileName() + QStringLiteral(" ===\n") + text);
    }
    return sections.join(QStringLiteral("\n\n"));
}

} // namespace vx
