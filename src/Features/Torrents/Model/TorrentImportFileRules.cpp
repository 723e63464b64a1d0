/*
 * Derives engine file priorities from a selection, and a display name from a magnet link. The name
 * passes through stages: queryItems() splits and decodes the query,
 * uncleanedMagnetLinkDisplayName() picks a candidate, and cleanedDisplayName() strips direction
 * controls and limits the length. Cleaning has to come last, because percent-decoding can itself
 * bring such controls into the name.
 */
#include "Features/Torrents/Model/TorrentImportFileRules.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>

namespace vx {

namespace {

    int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Percent-decodes UTF-8 text; none when a "%" is not followed by two hex
    // digits or the bytes are not UTF-8. "+" stays "+".
    std::optional<QString> strictPercentDecoded(const QString& text)
    {
        // Decoding works on bytes because one character may span several escapes: "%C3%A9" becomes
        // two bytes that only together form "é".
        const QByteArray encoded = text.toUtf8();
        QByteArray decoded;
        decoded.reserve(encoded.size());
        for (qsizetype i = 0; i < encoded.size(); ++i) {
            const char c = encoded[i];
            if (c != '%') {
                decoded.append(c);
                continue;
            }
            // Both digits must lie inside the text before they are read; "%4" has size 2, so 0 + 2
            // reaches the end and decoding fails.
            if (i + 2 >= encoded.size())
                return std::nullopt;
            const int high = hexValue(encoded[i + 1]);
            const int low = hexValue(encoded[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            decoded.append(char(high * 16 + low));
            i += 2;
        }
        QStringDecoder toUtf16(QStringDecoder::Utf8);
        QString result = toUtf16(decoded);
        if (toUtf16.hasError())
            return std::nullopt;
        return result;
    }

    // An unset value means the item had no "=", as in "dn", while "dn=" gives an empty string.
    struct QueryItem {
        QString name;
        std::optional<QString> value;
    };

    // The query items of a URI reference, names and values percent-decoded
    // once; none when the text is no URI reference.
    std::optional<QList<QueryItem>> queryItems(const QString& text)
    {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || !url.hasQuery())
            return std::nullopt;
        QList<QueryItem> items;
        // The query is split while still encoded, so that "%26" inside a value does not act as a
        // separator.
        const QString query = url.query(QUrl::FullyEncoded);
        for (const QString& piece : query.split(u'&', Qt::SkipEmptyParts)) {
            const qsizetype equals = piece.indexOf(u'=');
            const QString rawName = equals < 0 ? piece : piece.left(equals);
            QueryItem item;
            // A name or value with a bad escape is kept as written, so one malformed item does not
            // lose the others.
            item.name = strictPercentDecoded(rawName).value_or(rawName);
            if (equals >= 0) {
                const QString rawValue = piece.mid(equals + 1);
                item.value = strictPercentDecoded(rawValue).value_or(rawValue);
            }
            items << item;
        }
        return items;
    }

    // The name before cleaning.
    QString uncleanedMagnetLinkDisplayName(const QString& link)
    {
        const QString fallback = QStringLiteral("Magnet Link");
        const auto items = queryItems(link);
        if (!items || items->isEmpty())
            return fallback;
        for (const QueryItem& item : *items) {
            if (item.name != QLatin1String("dn"))
                continue;
            // queryItems() has already decoded once: "a%2520b" arrives as "a%20b" and becomes "a
            // b" here. A value such as "100%" fails the second pass and is kept.
            if (item.value && !item.value->isEmpty())
                return strictPercentDecoded(*item.value).value_or(*item.value);
            // Only the first "dn" counts; when it is empty, the search moves on to "xt", not to a
            // later "dn".
            break;
        }
        for (const QueryItem& item : *items) {
            if (item.name != QLatin1String("xt"))
                continue;
            if (item.value) {
                // "urn:btih:abcdef0123456789" ends in "abcdef0123456789", which gives "Magnet
                // abcdef012345".
                const QStringList pieces = item.value->split(u':', Qt::SkipEmptyParts);
                if (!pieces.isEmpty())
                    return QStringLiteral("Magnet ") + pieces.last().left(12);
            }
            break;
        }
        return fallback;
    }

} // namespace

std::optional<QList<qint64>> importFilePriorities(const std::optional<TorrentImportFileEntries>& entries)
{
    if (!entries || entries->isEmpty())
        return std::nullopt;
    const bool allSelected
        = std::all_of(entries->cbegin(), entries->cend(), [](const auto& entry) { return entry.isSelected; });
    if (allSelected)
        return std::nullopt;
    // Selected, skipped, selected gives 4, 0, 4; a selection with nothing chosen gives all zeros,
    // not an unset result.
    QList<qint64> priorities;
    priorities.reserve(entries->size());
    for (const TorrentImportFileEntry& entry : *entries)
        priorities << (entry.isSelected ? kTorrentFilePriorityNormal : kTorrentFilePriorityDoNotDownload);
    return priorities;
}

QString cleanedDisplayName(const QString& name)
{
    QString cleaned;
    cleaned.reserve(std::min(name.size(), kMaximumDisplayNameLength));
    for (const QChar c : name) {
        const char16_t unit = c.unicode();
        // Controls are dropped before the length test, so they use up none of the allowed length.
        if ((unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069))
            continue;
        if (cleaned.size() == kMaximumDisplayNameLength)
            break;
        cleaned.append(c);
    }
    // The cut may fall between the halves of a pair; dropping the stranded first half leaves 1023
    // units.
    if (!cleaned.isEmpty() && cleaned.back().isHighSurrogate())
        cleaned.chop(1);
    return cleaned;
}

QString magnetLinkDisplayName(const QString& link)
{
    const QString name = uncleanedMagnetLinkDisplayName(link);
    const QString cleaned = cleanedDisplayName(name);
    // Cleaning can empty a name made only of controls, so the fallback is tested again here.
    // Trimming serves the test alone; outer spaces stay in the result.
    return cleaned.trimmed().isEmpty() ? QStringLiteral("Magnet Link") : cleaned;
}

} // namespace vx
