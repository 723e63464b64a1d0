#pragma once

// Character classes shared by the magnet-link sources; not part of the model's
// public face.

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

namespace vx::magnet {

// Tab, the line breaks U+000A to U+000D, U+0085, U+2028, U+2029 and the
// Unicode space separators. Every one of them is in the Basic Multilingual
// Plane, so a UTF-16 unit is enough to judge it.
inline bool isLineBreak(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

inline bool isWhiteSpace(char16_t c)
{
    if (c == '\t' || isLineBreak(c))
        return true;
    if (c < 0x80)
        return c == ' ';
    return QChar::category(char32_t(c)) == QChar::Separator_Space;
}

inline bool isHexDigit(char32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline bool isAllHex(QStringView text)
{
    for (const QChar c : text)
        if (!isHexDigit(c.unicode()))
            return false;
    return true;
}

inline QStringView trimmedText(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && isWhiteSpace(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin);
}

// A normalised link with its duplicate key: its first info-hash.
struct KeyedLink {
    QString link;
    QString key;
};

// normalizedMagnetLink() and the first of canonicalInfoHashes() in one pass.
std::optional<KeyedLink> normalizedKeyedLink(QStringView text);

// The link of a bare info-hash (not trimmed) with its key.
std::optional<KeyedLink> bareInfoHashLink(QStringView text);

} // namespace vx::magnet
