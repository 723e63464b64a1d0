/*
 * Converts task-log entries to and from the JSON text of a log file and decides which keys may
 * name such a file. Encoding builds the bytes by hand to keep the exact layout, while decoding
 * uses Qt's parser and then checks each entry's shape and timestamp. Decoding is all or nothing,
 * so a single bad entry rejects the whole array. Fractions of a second do not survive a round
 * trip.
 */
#include "Features/Torrents/Infrastructure/TaskLogs/TaskLogFileFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace vx::tasklogfile {

namespace {

    // True for an empty text as well; isValidKey() rules that out by checking the length first.
    bool isLowerHex(const QString& text)
    {
        for (const QChar c : text) {
            if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
                return false;
        }
        return true;
    }

    // Works on code points rather than QChars, so a surrogate pair is written as one UTF-8
    // sequence instead of two broken halves.
    void appendQuoted(QByteArray& out, const QString& text)
    {
        out += '"';
        for (const char32_t c : text.toUcs4()) {
            switch (c) {
            case U'"':
                out += "\\\"";
                break;
            case U'\\':
                out += "\\\\";
                break;
            // JSON allows a slash with or without the escape, and a parser reads both alike: a/b
            // is written as a\/b and comes back as a/b.
            case U'/':
                out += "\\/";
                break;
            case U'\n':
                out += "\\n";
                break;
            case U'\r':
                out += "\\r";
                break;
            case U'\t':
                out += "\\t";
                break;
            case U'\b':
                out += "\\b";
                break;
            case U'\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20)
                    out += QByteArray("\\u00") + QByteArray::number(uint(c), 16).rightJustified(2, '0');
                else
                    out += QString::fromUcs4(&c, 1).toUtf8();
            }
        }
        out += '"';
    }

    std::optional<QDateTime> parseTimestamp(const QString& text)
    {
        // Qt's ISO parser also takes looser forms, such as a time without a zone, so the pattern
        // demands whole seconds and either Z or a numeric offset.
        static const QRegularExpression pattern(
            QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
        if (!pattern.match(text).hasMatch())
            return std::nullopt;
        const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
        // Catches text that has the right shape but is no real date, such as month 13.
        if (!date.isValid())
            return std::nullopt;
        // An offset is folded into the time: 2025-03-01T10:15:30+02:00 becomes 08:15:30 UTC.
        return date.toUTC();
    }

} // namespace

bool isValidKey(const QString& key)
{
    return (key.size() == 40 || key.size() == 64) && isLowerHex(key);
}

std::optional<QString> fileNameForKey(const QString& key)
{
    if (!isValidKey(key))
        return std::nullopt;
    return key + QStringLiteral(".json");
}

QString timestampText(const QDateTime& timestamp)
{
    QDateTime utc = timestamp.toUTC();
    // Cuts the milliseconds off without rounding, so 08:15:30.900 gives 08:15:30Z.
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(Qt::ISODate);
}

QByteArray encode(const QList<PersistedTorrentTaskLogEntry>& entries)
{
    // An empty list has its own layout, with a blank line between the brackets, which the loop
    // below would not produce.
    if (entries.isEmpty())
        return QByteArrayLiteral("[\n\n]");
    QByteArray out = "[\n";
    for (qsizetype i = 0; i < entries.size(); ++i) {
        out += "  {\n    \"message\" : ";
        appendQuoted(out, entries[i].message);
        out += ",\n    \"timestamp\" : ";
        appendQuoted(out, timestampText(entries[i].timestamp));
        out += "\n  }";
        out += i + 1 < entries.size() ? ",\n" : "\n";
    }
    out += ']';
    return out;
}

// On success `error` is left untouched, and it may be null. Entries keep the order of the array;
// sorting is up to the caller.
std::optional<TorrentTaskLogEntries> decode(const QByteArray& data, QString* error)
{
    const auto fail = [error](const QString& reason) -> std::optional<TorrentTaskLogEntries> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("The data is not valid JSON (%1 at offset %2).")
                        .arg(parseError.errorString(), QString::number(parseError.offset)));
    if (!document.isArray())
        return fail(QStringLiteral("Expected an array of log entries."));
    TorrentTaskLogEntries entries;
    const QJsonArray array = document.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonObject object = array.at(i).toObject();
        const QJsonValue message = object.value(QStringLiteral("message"));
        const QJsonValue timestamp = object.value(QStringLiteral("timestamp"));
        // toObject() turns a value of another kind into an empty object, so the lookups above are
        // harmless and the kind is checked here. The index in the message counts from 0.
        if (!array.at(i).isObject() || !message.isString() || !timestamp.isString())
            return fail(QStringLiteral("Entry %1 is not an object with the text members \"message\" and "
                                       "\"timestamp\".")
                            .arg(i));
        const auto date = parseTimestamp(timestamp.toString());
        if (!date)
            return fail(QStringLiteral("Entry %1 has a timestamp that is not an ISO 8601 date.").arg(i));
        entries.append(TorrentTaskLogEntry::make(*date, message.toString()));
    }
    return entries;
}

} // namespace vx::tasklogfile
