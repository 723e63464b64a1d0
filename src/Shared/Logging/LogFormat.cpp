/*
 * Holds the text side of logging: conversions between levels or categories and their names, and
 * the building of complete log lines. appendFileLine() joins a time stamp, the names and the
 * source position, then adds the message after escaping it; systemLogLine() builds a shorter line
 * without stamp, level or category. The only state is in LineFormatter, which caches the text of
 * the last second and owns the UTF-8 encoder.
 */
#include "Shared/Logging/LogFormat.h"

#include <cstdio>
#include <cstring>

namespace vx {

std::optional<LogLevel> logLevelFromRaw(int raw)
{
    // The check must precede the cast, so that a number outside 0 to 4 gives no level.
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return static_cast<LogLevel>(raw);
}

namespace {
    const char* levelName(LogLevel level)
    {
        switch (level) {
        case LogLevel::Debug:
            return "DEBUG";
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Warning:
            return "WARNING";
        case LogLevel::Error:
            return "ERROR";
        case LogLevel::Fault:
            return "FAULT";
        }
        // Reached only when the value is none of the enumerators above, for instance after a cast
        // from an integer.
        return "INFO";
    }

    const char* categoryName(LogCategory category)
    {
        switch (category) {
        case LogCategory::App:
            return "app";
        case LogCategory::Ui:
            return "ui";
        case LogCategory::Torrent:
            return "torrent";
        case LogCategory::Persistence:
            return "persistence";
        case LogCategory::Bridge:
            return "bridge";
        case LogCategory::Analytics:
            return "analytics";
        }
        return "app";
    }
} // namespace

QString logLevelName(LogLevel level)
{
    return QString::fromLatin1(levelName(level));
}

QString toString(LogCategory category)
{
    return QString::fromLatin1(categoryName(category));
}

const std::array<LogCategory, 6>& allLogCategories()
{
    // logCategoryFromString() searches this list, so a category left out here can't be parsed back
    // from its name.
    static constexpr std::array<LogCategory, 6> all = { LogCategory::App, LogCategory::Ui, LogCategory::Torrent,
        LogCategory::Persistence, LogCategory::Bridge, LogCategory::Analytics };
    return all;
}

std::optional<LogCategory> logCategoryFromString(const QString& raw)
{
    for (LogCategory c : allLogCategories()) {
        // The comparison is exact and case-sensitive: "ui" is found, "UI" is not.
        if (raw == QLatin1String(categoryName(c)))
            return c;
    }
    return std::nullopt;
}

namespace logformat {

    std::string_view fileNameOf(const char* path)
    {
        if (!path)
            return {};
        const char* slash = std::strrchr(path, '/');
        // The view points into `path` and copies nothing, so the caller's string must outlive it.
        // A path ending in a slash gives an empty view.
        return slash ? std::string_view(slash + 1) : std::string_view(path);
    }

    QString escapeControlCharacters(const QString& message)
    {
        qsizetype first = 0;
        while (first < message.size() && message.at(first).unicode() >= 0x20)
            ++first;
        // A message without control characters, including an empty one, is returned as it is,
        // without building a second string.
        if (first == message.size())
            return message;

        QString out = message.left(first);
        out.reserve(message.size() + 8);
        for (qsizetype i = first; i < message.size(); ++i) {
            const char16_t c = message.at(i).unicode();
            if (c >= 0x20) {
                out.append(QChar(c));
            } else if (c == '\n') {
                out.append(QLatin1String("\\n"));
            } else if (c == '\r') {
                out.append(QLatin1String("\\r"));
            } else if (c == '\t') {
                out.append(QLatin1String("\\t"));
            } else {
                char hex[8];
                // Two hex digits are enough because c is below 0x20 here; 27 becomes "\x1b", which
                // fits the buffer with its terminator.
                std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned>(c));
                out.append(QLatin1String(hex));
            }
        }
        return out;
    }

    timespec wallClockNow()
    {
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        return now;
    }

    void LineFormatter::appendLineStamp(QByteArray& out, const timespec& now)
    {
        // The calendar text is rebuilt whenever the second differs, also when the clock has moved
        // backwards.
        if (now.tv_sec != cachedSecond_) {
            tm local {};
            localtime_r(&now.tv_sec, &local);
            std::snprintf(cachedText_, sizeof cachedText_, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
            cachedSecond_ = now.tv_sec;
        }
        const int millis = static_cast<int>(now.tv_nsec / 1'000'000);
        // The digits are split by hand and padded with zeros: 45678901 ns is 45 ms and gives
        // ".045". Only four characters are appended, leaving out the terminator.
        char ms[5] = { '.', char('0' + millis / 100), char('0' + millis / 10 % 10), char('0' + millis % 10), 0 };
        out.append(cachedText_).append(ms, 4);
    }

    void LineFormatter::appendUtf8(QByteArray& out, const QString& text)
    {
        const qsizetype start = out.size();
        // requiredSpace() gives an upper bound, so the buffer is first grown to that size and then
        // cut back to where the encoder stopped. The start is kept as an offset because resize()
        // may move the data.
        out.resize(start + utf8_.requiredSpace(text.size()));
        char* end = utf8_.appendToBuffer(out.data() + start, text);
        out.resize(end - out.constData());
    }

    // Converts anew on every call and leaves the line stamp's cache alone. Two calls within the
    // same second give the same text.
    QByteArray LineFormatter::fileStamp(const timespec& now)
    {
        tm local {};
        localtime_r(&now.tv_sec, &local);
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d_%02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
            local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        return QByteArray(text);
    }

    // Appends to `out` without clearing it, so the caller decides whether lines accumulate. Only
    // the message is escaped; the file and function names go in as given.
    void appendFileLine(QByteArray& out, LineFormatter& formatter, const timespec& now, LogLevel level,
        LogCategory category, std::string_view fileName, int line, std::string_view function, const QString& message)
    {
        char number[16];
        const int numberLength = std::snprintf(number, sizeof number, "%d", line);
        out.append('[');
        formatter.appendLineStamp(out, now);
        out.append("] [").append(levelName(level)).append("] [").append(categoryName(category)).append("] [");
        out.append(fileName.data(), qsizetype(fileName.size())).append(':').append(number, numberLength);
        out.append("] ").append(function.data(), qsizetype(function.size())).append(" - ");
        // Escaping comes before encoding, so a line break in the message can't end the line early.
        formatter.appendUtf8(out, escapeControlCharacters(message));
        out.append('\n');
    }

    QByteArray systemLogLine(std::string_view fileName, int line, std::string_view function, const QString& message)
    {
        QByteArray out;
        // The extra 24 bytes cover the punctuation and the line number. The message is counted in
        // UTF-16 units, so non-ASCII text may still make the buffer grow.
        out.reserve(qsizetype(fileName.size() + function.size()) + message.size() + 24);
        out.append('[')
            .append(fileName.data(), qsizetype(fileName.size()))
            .append(':')
            .append(QByteArray::number(line));
        out.append("] ").append(function.data(), qsizetype(function.size())).append(" - ");
        out.append(escapeControlCharacters(message).toUtf8());
        return out;
    }

} // namespace logformat
} // namespace vx
