/*
 * Turns loose text into one canonical magnet link and the info-hash keys that identify it. Text
 * passes through analysedLink(), which tries a bare hash first, then splits the query into decoded
 * items, canonicalises the exact topics and writes the link anew. exactTopic() reads topic values
 * both for that analysis and for the functions that take a single topic. The order check, split,
 * decode, canonicalise, encode matters: percentDecoded() relies on magnetQueryItems() having
 * proved the escapes whole. The log summary comes from the same analysis.
 */
#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"

#include "Features/Torrents/Model/MagnetLinks/MagnetLinkText.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <algorithm>
#include <string_view>

namespace vx {

using magnet::isAllHex;
using magnet::trimmedText;

namespace {

    constexpr std::string_view kBtihPrefix = "urn:btih:";
    constexpr std::string_view kBtmhPrefix = "urn:btmh:";
    constexpr std::string_view kSha256Multihash = "1220";

    // Works on ASCII letters alone and ignores the locale; other bytes come back unchanged.
    char asciiLower(char c)
    {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }

    // Compares code units, so no letter outside ASCII can pass for one of the
    // prefix's letters (Unicode case mapping would let some).
    bool startsWithAsciiCaseless(QStringView text, std::string_view prefix)
    {
        // Keeps the index below inside the text, as the loop runs over the prefix's length.
        if (text.size() < qsizetype(prefix.size()))
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            const char16_t c = text[qsizetype(i)].unicode();
            // The range test must come before the narrowing to char: U+016D would shrink to 0x6D
            // and pass for "m".
            if (c >= 0x80 || asciiLower(char(c)) != prefix[i])
                return false;
        }
        return true;
    }

    // Folds the first argument only, so the second must already be in lower case.
    bool equalsAsciiCaseless(std::string_view text, std::string_view lower)
    {
        if (text.size() != lower.size())
            return false;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (asciiLower(text[i]) != lower[i])
                return false;
        return true;
    }

    bool isDigit(char c)
    {
        return c >= '0' && c <= '9';
    }

    bool isAsciiAlphanumeric(char c)
    {
        return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }

    // Expects a hexadecimal digit and does not check for one: "F" gives 'f' - 'a' + 10 = 15, while
    // "g" would give 16.
    int hexValue(char c)
    {
        if (isDigit(c))
            return c - '0';
        return asciiLower(c) - 'a' + 10;
    }

    // "name" or "name.<digits>" in any case: libtorrent drops such a numeric
    // suffix (even an empty one) before it looks at a parameter's name.
    bool isParameterNamed(std::string_view name, std::string_view lower)
    {
        // Cuts at the first dot, so "xt.1" and "xt." both match "xt", but "xt.1.2" does not: its
        // suffix "1.2" holds a second dot, which is no digit.
        const auto dot = name.find('.');
        if (dot != std::string_view::npos) {
            for (const char c : name.substr(dot + 1))
                if (!isDigit(c))
                    return false;
            name = name.substr(0, dot);
        }
        return equalsAsciiCaseless(name, lower);
    }

    // RFC 3986 query characters: pchar / "/" / "?", percent escapes apart.
    bool isQueryCharacter(char c)
    {
        if (isAsciiAlphanumeric(c))
            return true;
        switch (c) {
        case '-':
        case '.':
        case '_':
        case '~': // unreserved
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')': // sub-delims
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
        case ':':
        case '@':
        case '/':
        case '?':
            return true;
        default:
            // "#" ends up here, which is how a link with a fragment gets refused, and so do blanks
            // and square brackets.
            return false;
        }
    }

    // What a rebuilt name or value writes as it is. "&" and "+" are escaped for
    // every reader, "=" in names only; "'" is escaped so that a normalised link
    // pasted into text is found whole again (the apostrophe ends a link there).
    bool isWrittenPlain(char c, bool inName)
    {
        if (isAsciiAlphanumeric(c))
            return true;
        switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':
        case '!':
        case '$':
        case '(':
        case ')':
        case '*':
        case ',':
        case ';':
        case ':':
        case '@':
        case '/':
        case '?':
            return true;
        // Items are split at their first "=", so a later one in a value is harmless, while one in
        // a name would move the split when the link is read again.
        case '=':
            return !inName;
        // A decoded "%" and bytes above 0x7F are escaped too, so the rebuilt link is pure ASCII
        // and decodes to the same bytes.
        default:
            return false;
        }
    }

    // Reads two characters past each "%" without a bounds check, so the text must have passed the
    // escape check in magnetQueryItems(). "%2B" gives 2 * 16 + 11 = 43, a plus sign; a raw "+"
    // stays a plus sign and does not become a blank.
    QByteArray percentDecoded(std::string_view text)
    {
        QByteArray bytes;
        bytes.reserve(qsizetype(text.size()));
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%') { // checked to be a whole escape
                bytes.append(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
                i += 2;
            } else {
                bytes.append(text[i]);
            }
        }
        return bytes;
    }

    void appendPercentEncoded(QByteArray& out, const QByteArray& bytes, bool inName)
    {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        for (const char c : bytes) {
            if (isWrittenPlain(c, inName)) {
                out.append(c);
            } else {
                // char may be signed, and shifting a negative value would give a negative index
                // into the digits. As unsigned, 0xE9 splits into 14 and 9 and is written "%E9".
                const auto byte = static_cast<unsigned char>(c);
                out.append('%');
                out.append(kDigits[byte >> 4]);
                out.append(kDigits[byte & 0x0F]);
            }
        }
    }

    // One parameter of the query. "flag" and "flag=" differ here, by a missing and an empty value,
    // although both are written "flag=" in the rebuilt link.
    struct QueryItem {
        QByteArray name; // percent-decoded
        std::optional<QByteArray> value; // percent-decoded; none without "="
    };

    // The items of "magnet:?<query>". Anything else gives none: another scheme,
    // an authority or path before the "?" (libtorrent reads only "magnet:?"),
    // a fragment, a character outside the URI syntax or a broken escape.
    std::optional<QList<QueryItem>> magnetQueryItems(QStringView text)
    {
        constexpr std::string_view head = "magnet:?";
        // The first seven characters are "magnet:" in any case; the length is tested before the
        // eighth is read.
        if (!startsWithAsciiCaseless(text, head.substr(0, 7)) || text.size() < 8 || text[7] != u'?')
            return std::nullopt;
        const QStringView rest = text.mid(8);
        // Must run before toLatin1(), which may turn a character it cannot represent into "?", and
        // "?" is allowed in a query.
        for (const QChar c : rest)
            if (c.unicode() >= 0x80)
                return std::nullopt;
        const QByteArray query = rest.toLatin1();
        // A view into the bytes of query, which must stay alive and unchanged while it is used.
        // The items hold their own decoded copies.
        const std::string_view q(query.constData(), std::size_t(query.size()));
        for (std::size_t i = 0; i < q.size(); ++i) {
            if (q[i] == '%') {
                // Both digits must lie inside the query: in "ab%4" the escape starts at 2 and 2 +
                // 2 reaches the size of 4, so it is refused.
                if (i + 2 >= q.size() || !magnet::isHexDigit(char32_t(q[i + 1]))
                    || !magnet::isHexDigit(char32_t(q[i + 2])))
                    return std::nullopt;
                i += 2;
            } else if (!isQueryCharacter(q[i])) {
                return std::nullopt;
            }
        }
        QList<QueryItem> items;
        // A bare "magnet:?" is valid syntax with no items, so it gives an empty list and not none;
        // analysedLink() refuses both.
        if (q.empty())
            return items;
        std::size_t start = 0;
        // Splitting happens on the still encoded text, so "%26" or "%3D" inside a value does not
        // cut it apart.
        while (true) {
            // Without a further "&" the search gives npos, which is clipped to the end of the
            // query. "a=1&" gives two items: after the "&" start equals the size, and the last
            // item has an empty name and no value.
            const auto end = std::min(q.find('&', start), q.size());
            const std::string_view item = q.substr(start, end - start);
            // The first "=" divides the item: "tr=a=b" has the name "tr" and the value "a=b".
            const auto equals = item.find('=');
            if (equals == std::string_view::npos)
                items.append({ percentDecoded(item), std::nullopt });
            else
                items.append({ percentDecoded(item.substr(0, equals)), percentDecoded(item.substr(equals + 1)) });
            if (end == q.size())
                break;
            start = end + 1;
        }
        return items;
    }

    // The reading of one "xt" value. Foreign topics are carried along untouched, while a Malformed
    // one makes analysedLink() refuse the whole link; the strings are filled in for the two
    // version kinds alone.
    struct ExactTopic {
        enum class Kind { Foreign, Malformed, Version1, Version2 };
        Kind kind = Kind::Foreign;
        QString canonical; // for Version1 and Version2
        QString key; // 40 lower-case digits
        QString hash; // the whole hash in lower-case hexadecimal
    };

    ExactTopic exactTopic(QStringView value)
    {
        const QStringView trimmed = trimmedText(value);
        ExactTopic topic;
        // Once the prefix matches, a bad hash is Malformed and no longer Foreign, so a damaged
        // topic cannot slip through as an unknown name space.
        if (startsWithAsciiCaseless(trimmed, kBtihPrefix)) {
            const QString rest = trimmed.mid(qsizetype(kBtihPrefix.size())).toString();
            std::optional<QString> hash;
            // The length picks the encoding: 40 characters must be hexadecimal, 32 must be base32.
            // With another length, or a character outside the alphabet, the hash stays empty.
            if (rest.size() == 40 && isAllHex(rest))
                hash = rest.toLower();
            else if (rest.size() == 32)
                hash = hexInfoHash(rest);
            if (!hash) {
                topic.kind = ExactTopic::Kind::Malformed;
                return topic;
            }
            topic.kind = ExactTopic::Kind::Version1;
            // The digits keep the case and encoding they came in, so two canonical topics may
            // differ as text yet name one torrent. Comparisons belong on key or hash.
            topic.canonical = QLatin1String(kBtihPrefix.data(), qsizetype(kBtihPrefix.size())) + rest;
            topic.key = *hash;
            topic.hash = *hash;
            return topic;
        }
        if (startsWithAsciiCaseless(trimmed, kBtmhPrefix)) {
            // A topic is a multihash: without the "1220" of a SHA-256 digest it
            // names no version-2 torrent, and libtorrent refuses it too.
            QStringView rest = trimmed.mid(qsizetype(kBtmhPrefix.size()));
            // 68 is the four characters "1220" plus the 64 digits of the digest.
            if (rest.size() != 68 || !rest.startsWith(QLatin1String(kSha256Multihash.data(), 4))) {
                topic.kind = ExactTopic::Kind::Malformed;
                return topic;
            }
            rest = rest.mid(4);
            if (!isAllHex(rest)) {
                topic.kind = ExactTopic::Kind::Malformed;
                return topic;
            }
            topic.kind = ExactTopic::Kind::Version2;
            topic.hash = rest.toString().toLower();
            topic.canonical = QStringLiteral("urn:btmh:1220") + topic.hash;
            // The key holds 20 of the 32 bytes, the same length as a version-1 key. The conflict
            // check in analysedLink() compares the full hash instead.
            topic.key = topic.hash.left(40);
            return topic;
        }
        return topic;
    }

    // What analysedLink() learns about a link. A returned analysis has at least one key and at
    // least one version flag set; trackers keep their order and repeats, and are empty for a bare
    // hash.
    struct LinkAnalysis {
        QString link;
        QStringList keys; // canonicalInfoHashes()
        bool hasVersion1 = false;
        bool hasVersion2 = false;
        QList<QByteArray> trackers; // decoded "tr" values
    };

    std::optional<LinkAnalysis> analysedLink(QStringView text)
    {
        const QStringView trimmed = trimmedText(text);
        if (trimmed.isEmpty())
            return std::nullopt;
        // Bare digits would fail the "magnet:" test below, so they are tried first. Only 40 or 64
        // characters get through, which is why the length alone then decides the version flag.
        if (auto bare = magnet::bareInfoHashLink(trimmed)) {
            LinkAnalysis analysis;
            analysis.link = std::move(bare->link);
            analysis.keys.append(std::move(bare->key));
            (trimmed.size() == 40 ? analysis.hasVersion1 : analysis.hasVersion2) = true;
            return analysis;
        }
        auto items = magnetQueryItems(trimmed);
        if (!items || items->isEmpty())
            return std::nullopt;

        LinkAnalysis analysis;
        QString version1;
        QString version2;
        // Items are changed in place, so a canonical topic keeps its position in the rebuilt link.
        for (QueryItem& item : *items) {
            // Views the bytes of item.name and must not be read once that name is replaced further
            // down.
            const std::string_view name(item.name.constData(), std::size_t(item.name.size()));
            if (item.value && isParameterNamed(name, "tr"))
                analysis.trackers.append(*item.value);
            // An "xt" without "=" is not read as a topic; it neither names a torrent nor spoils
            // the link.
            if (!item.value || !isParameterNamed(name, "xt"))
                continue;
            const ExactTopic topic = exactTopic(QString::fromUtf8(*item.value));
            if (topic.kind == ExactTopic::Kind::Malformed)
                return std::nullopt;
            if (topic.kind == ExactTopic::Kind::Foreign)
                continue;
            // libtorrent keeps the last topic of each version, so a second,
            // different hash would silently replace the first.
            QString& seen = topic.kind == ExactTopic::Kind::Version1 ? version1 : version2;
            // Repeating a hash is fine, even once in hexadecimal and once in base32, since both
            // give the same lower-case digits. Both items then stay in the link, while the key is
            // listed once.
            if (!seen.isEmpty() && seen != topic.hash)
                return std::nullopt;
            seen = topic.hash;
            item.name = item.name.toLower(); // libtorrent matches "xt" in lower case only
            item.value = topic.canonical.toLatin1();
            if (!analysis.keys.contains(topic.key))
                analysis.keys.append(topic.key);
        }
        // Topics of other name spaces alone do not make a link acceptable.
        if (version1.isEmpty() && version2.isEmpty())
            return std::nullopt;
        analysis.hasVersion1 = !version1.isEmpty();
        analysis.hasVersion2 = !version2.isEmpty();

        // Writes the link from the decoded items, so equivalent spellings of an escape come out
        // alike: "MAGNET:?dn=%61+b" starts again as "magnet:?dn=a%2Bb".
        QByteArray link = "magnet:?";
        // The size is an estimate; the array grows by itself when escaping adds more.
        link.reserve(trimmed.size() + 16);
        for (qsizetype i = 0; i < items->size(); ++i) {
            const QueryItem& item = items->at(i);
            if (i > 0)
                link.append('&');
            // An item without a value is written with an empty one: libtorrent
            // reads a name up to the next "=", so "flag&xt=..." would hide the
            // topic from it.
            appendPercentEncoded(link, item.name, true);
            link.append('=');
            if (item.value)
                appendPercentEncoded(link, *item.value, false);
        }
        analysis.link = QString::fromLatin1(link);
        return analysis;
    }

    // The host of "scheme://[user[:password]@]host[:port][/path]", with only
    // the characters a host name or address is made of; empty when there is
    // none. Nothing after the host is ever looked at.
    QString trackerHost(const QByteArray& url)
    {
        const auto schemeEnd = url.indexOf("://");
        if (schemeEnd < 0)
            return {};
        QByteArray authority = url.mid(schemeEnd + 3);
        for (const char end : { '/', '?', '#' })
            if (const auto at = authority.indexOf(end); at >= 0)
                authority.truncate(at);
        // Cutting at the last "@" drops a password that contains one: "u:p@ss@h" leaves "h".
        if (const auto at = authority.lastIndexOf('@'); at >= 0)
            authority.remove(0, at + 1);
        // An IPv6 address has colons of its own, so its end is the bracket: "[::1]:80" becomes
        // "[::1]".
        if (authority.startsWith('[')) {
            if (const auto close = authority.indexOf(']'); close >= 0)
                authority.truncate(close + 1);
        } else if (const auto colon = authority.lastIndexOf(':'); colon >= 0) {
            authority.truncate(colon);
        }
        QString host;
        // Any other byte turns into "?", so a comma, blank or line break from a tracker cannot
        // disturb the layout of the log line.
        for (const char c : authority) {
            const bool plain
                = isAsciiAlphanumeric(c) || c == '.' || c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
            host.append(plain ? QChar::fromLatin1(asciiLower(c)) : QChar(u'?'));
        }
        return host;
    }

} // namespace

// Tests the text as given, so blanks around the digits make it fail; analysedLink() trims before
// calling. The key is the whole hash for 40 digits and its first 40 for 64.
std::optional<magnet::KeyedLink> magnet::bareInfoHashLink(QStringView text)
{
    if ((text.size() != 40 && text.size() != 64) || !isAllHex(text))
        return std::nullopt;
    const QString digits = text.toString().toLower();
    return KeyedLink {
        (text.size() == 40 ? QStringLiteral("magnet:?xt=urn:btih:") : QStringLiteral("magnet:?xt=urn:btmh:1220"))
            + digits,
        digits.left(40),
    };
}

std::optional<magnet::KeyedLink> magnet::normalizedKeyedLink(QStringView text)
{
    auto analysis = analysedLink(text);
    if (!analysis)
        return std::nullopt;
    // The key is that of the first version-1 or version-2 topic in the link's order.
    return KeyedLink { std::move(analysis->link), analysis->keys.value(0) };
}

std::optional<QString> magnetLinkFromBareInfoHash(const QString& text)
{
    auto bare = magnet::bareInfoHashLink(text);
    if (!bare)
        return std::nullopt;
    return std::move(bare->link);
}

std::optional<QString> canonicalExactTopic(const QString& value)
{
    ExactTopic topic = exactTopic(value);
    // Foreign and Malformed both give none here; the difference matters only when a whole link is
    // judged.
    if (topic.kind != ExactTopic::Kind::Version1 && topic.kind != ExactTopic::Kind::Version2)
        return std::nullopt;
    return std::move(topic.canonical);
}

std::optional<QString> normalizedMagnetLink(const QString& text)
{
    auto analysis = analysedLink(text);
    if (!analysis)
        return std::nullopt;
    return std::move(analysis->link);
}

std::optional<QString> normalizedMagnetLink(const QUrl& url)
{
    return normalizedMagnetLink(url.toString(QUrl::FullyEncoded));
}

// Regroups 32 characters of 5 bits into 20 bytes of 8 bits: 160 bits either way, so no padding or
// remainder arises.
std::optional<QString> hexInfoHash(const QString& base32)
{
    if (base32.size() != 32)
        return std::nullopt;
    static constexpr char kDigits[] = "0123456789abcdef";
    QString hex;
    hex.reserve(40);
    quint32 pending = 0;
    int pendingBits = 0;
    for (const QChar character : base32) {
        const char16_t c = character.unicode();
        quint32 value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a';
        else if (c >= '2' && c <= '7')
            value = c - '2' + 26;
        else
            return std::nullopt;
        // Characters enter at the low end, and the oldest eight waiting bits leave as a byte. "MF"
        // is 12 and 5, making 389 in ten bits; 389 >> 2 is 0x61, written "61", and the two low
        // bits wait for the next character.
        pending = (pending << 5) | value;
        pendingBits += 5;
        if (pendingBits >= 8) {
            pendingBits -= 8;
            const quint32 byte = (pending >> pendingBits) & 0xFF;
            hex.append(QChar::fromLatin1(kDigits[byte >> 4]));
            hex.append(QChar::fromLatin1(kDigits[byte & 0x0F]));
            // Drops the bits already written; at most four remain, so pending never nears its 32
            // bits.
            pending &= (1u << pendingBits) - 1;
        }
    }
    if (hex.size() != 40)
        return std::nullopt;
    return hex;
}

std::optional<QString> canonicalInfoHash(const QString& exactTopicValue)
{
    ExactTopic topic = exactTopic(exactTopicValue);
    if (topic.kind != ExactTopic::Kind::Version1 && topic.kind != ExactTopic::Kind::Version2)
        return std::nullopt;
    return std::move(topic.key);
}

QStringList canonicalInfoHashes(const QString& magnetLink)
{
    auto analysis = analysedLink(magnetLink);
    return analysis ? std::move(analysis->keys) : QStringList {};
}

QString magnetLinkLogSummary(const QString& text)
{
    const auto analysis = analysedLink(text);
    if (!analysis) {
        // The words of an overlong text are not worth a pass for a log line.
        constexpr qsizetype kSearchedLength = 4096;
        const QStringList hashes = bareInfoHashMagnetLinks(text.left(kSearchedLength));
        // The search returns links, so the first one is analysed again to get its key.
        const QStringList keys = hashes.isEmpty() ? QStringList {} : canonicalInfoHashes(hashes.first());
        // The length is that of the full text, not of the part searched.
        return QStringLiteral("kind=invalid length=") + QString::number(text.size()) + QStringLiteral(" hash=")
            + (keys.isEmpty() ? QStringLiteral("none") : keys.first());
    }
    // A successful analysis has at least one flag set, so the last case means version 2 alone.
    const QString kind = analysis->hasVersion1 && analysis->hasVersion2
        ? QStringLiteral("hybrid")
        : (analysis->hasVersion1 ? QStringLiteral("btih") : QStringLiteral("btmh"));
    constexpr qsizetype kShownHosts = 5;
    QStringList hosts;
    QSet<QString> seen; // a link may carry thousands of trackers
    // Counts distinct hosts beyond the shown ones: seven hosts are logged as five names followed
    // by ",+2".
    qsizetype unshown = 0;
    for (const QByteArray& tracker : analysis->trackers) {
        QString host = trackerHost(tracker);
        // Trackers without a "://" or a host are left out, and several trackers on one host count
        // once.
        if (host.isEmpty() || seen.contains(host))
            continue;
        seen.insert(host);
        if (hosts.size() < kShownHosts)
            hosts.append(std::move(host));
        else
            ++unshown;
    }
    QString summary = QStringLiteral("kind=") + kind + QStringLiteral(" hash=") + analysis->keys.value(0)
        + QStringLiteral(" trackers=") + (hosts.isEmpty() ? QStringLiteral("none") : hosts.join(u','));
    if (unshown > 0)
        summary += QStringLiteral(",+%1").arg(unshown);
    return summary;
}

} // namespace vx
