#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <source_location>

namespace vx {

// Ordered levels of log lines. Raw values 0...4; anything else is no level.
enum class LogLevel : int { Debug = 0, Info = 1, Warning = 2, Error = 3, Fault = 4 };
std::optional<LogLevel> logLevelFromRaw(int raw);
QString logLevelName(LogLevel level); // "DEBUG", "INFO", "WARNING", "ERROR", "FAULT"

// Category of a log line; the raw value names it in files and the system log.
enum class LogCategory { App, Ui, Torrent, Persistence, Bridge, Analytics };
QString toString(LogCategory category); // "app", "ui", "torrent", "persistence", "bridge", "analytics"
std::optional<LogCategory> logCategoryFromString(const QString& raw);
const std::array<LogCategory, 6>& allLogCategories();

struct LogConfig {
    bool consoleLoggingEnabled = true;
    bool fileLoggingEnabled = true;
    LogLevel minimumLogLevel = LogLevel::Info;
    quint64 maxFileSize = 10'485'760; // a new file is started at this size
    quint64 maxTotalSize = 104'857'600; // oldest files are deleted past this total
    bool disableDebugInRelease = true;
    friend bool operator==(const LogConfig&, const LogConfig&) = default;
};

struct LogFileInfo {
    QString path;
    QDateTime created; // invalid when unknown (counts as oldest)
    qint64 size = 0;
};

class LogManagerPrivate;

// The logging service. Level operations may be called from any thread: the
// system-log half runs on the caller's thread, the file half is queued on the
// serial queue "com.vendrel.client.log.file", buffered, and written 0.5 s after
// the first pending line (or at once at 64 KiB). The caller never touches a file.
//
// System log: Qt logging categories "<bundle id>.<category>" ("com.vendrel.client"
// when the bundle has no identifier); debug/info/warning/error map to
// qCDebug/qCInfo/qCWarning/qCCritical, so QT_LOGGING_RULES can filter them. The
// text is "[file:line] function - message".
//
// Files: "log_yyyy-MM-dd_HH-mm-ss.log" in the log folder (created 0700, files
// 0600), one line per call: "[yyyy-MM-dd HH:mm:ss.SSS] [LEVEL] [category]
// [file:line] function - message". Control characters in the message (CR, LF
// and the rest of C0) are written as escapes ("\n", "\x1b"), so a name from a
// torrent cannot forge a line. A new file is started when a line would carry the
// current one past maxFileSize; after each write the oldest files (never the
// current one) are deleted while all together exceed maxTotalSize. A current file
// deleted or renamed underneath is noticed at the next write and replaced.
//
//   vx::LogManager::info(u"[App] started version=%1"_s.arg(v), vx::LogCategory::App);
class LogManager {
public:
    // The process-wide instance, logging into AppRuntimeEnvironment::shared().logDirectoryPath.
    static LogManager& shared();

    explicit LogManager(const QString& logDirectory, std::optional<LogConfig> config = std::nullopt);
    // The same with another delay between the first pending line and the write
    // than the 0.5 s of the application (tests use it to take timing out of play).
    LogManager(const QString& logDirectory, std::optional<LogConfig> config, std::chrono::milliseconds writeDelay);
    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    // Level operations on the shared instance.
    static void debug(
        const QString& message, LogCategory category, std::source_location where = std::source_location::current());
    static void info(
        const QString& message, LogCategory category, std::source_location where = std::source_location::current());
    static void warning(
        const QString& message, LogCategory category, std::source_location where = std::source_location::current());
    static void error(
        const QString& message, LogCategory category, std::source_location where = std::source_location::current());

    // The same on this instance, with the caller's file, function and line given
    // explicitly. `file` and `function` are kept until the line is written, not
    // copied: pass texts that live for the whole run (__FILE__, __func__,
    // std::source_location), as the level operations do.
    void log(
        LogLevel level, const QString& message, LogCategory category, const char* file, const char* function, int line);
    // The same line to the system log only, under the same level and console
    // rules; never into the files (the engine bridge's lines go there alone).
    void logToSystem(
        LogLevel level, const QString& message, LogCategory category, const char* file, const char* function, int line);

    void configure(const LogConfig& config);
    LogConfig config() const;

    // Writes every buffered line and syncs the file; waits for the file queue.
    void flush();
    // Bytes of lines handled by the file queue but not yet written; waits for
    // the queue to handle what was logged before (diagnostics and tests).
    qint64 pendingByteCount() const;

    QString logDirectory() const;
    QList<LogFileInfo> logFiles() const; // newest first
    static qint64 fileSize(const QString& path);
    QString exportText() const; // oldest file first, "=== name ===" sections

private:
    std::unique_ptr<LogManagerPrivate> d;
};

} // namespace vx
