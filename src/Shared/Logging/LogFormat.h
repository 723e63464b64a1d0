#pragma once

#include "Shared/Logging/LogManager.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <ctime>
#include <string_view>

namespace vx::logformat {

// The last path component of a source path ("src/App/main.cpp" -> "main.cpp").
std::string_view fileNameOf(const char* path);

// The message with CR, LF and every other C0 control character written as an
// escape ("\r", "\n", "\t", "\x1b"), so text that came from outside (torrent,
// file and tracker names) can never start a forged log line.
QString escapeControlCharacters(const QString& message);

// Formats file lines for the file queue. Keeps the "yyyy-MM-dd HH:mm:ss" part of
// the last second it formatted (the queue writes many lines per second and the
// calendar conversion is the costly part). Not thread-safe; one per queue.
class LineFormatter {
public:
    // "yyyy-MM-dd HH:mm:ss.SSS"
    void appendLineStamp(QByteArray& out, const timespec& now);
    // "yyyy-MM-dd_HH-mm-ss"
    static QByteArray fileStamp(const timespec& now);

    // UTF-8 encoding straight into a line buffer, without a temporary per line.
    void appendUtf8(QByteArray& out, const QString& text);

private:
    time_t cachedSecond_ = -1;
    char cachedText_[64] = {};
    QStringEncoder utf8_ { QStringEncoder::Utf8, QStringEncoder::Flag::Stateless };
};

timespec wallClockNow();

// "[stamp] [LEVEL] [category] [file:line] function - message\n"
void appendFileLine(QByteArray& out, LineFormatter& formatter, const timespec& now, LogLevel level,
    LogCategory category, std::string_view fileName, int line, std::string_view function, const QString& message);

// "[file:line] function - message"
QByteArray systemLogLine(std::string_view fileName, int line, std::string_view function, const QString& message);

} // namespace vx::logformat
