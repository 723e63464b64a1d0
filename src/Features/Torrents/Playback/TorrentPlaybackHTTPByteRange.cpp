/*
 * Turns the text of a Range field into one half-open byte range or an error. The tests run in a
 * fixed order: the file size, the unit prefix, the split at the hyphen, then the numbers. An empty
 * file is therefore Unsatisfiable whatever the field says. The number parser reports failure as an
 * empty optional, which the resolver maps to Invalid.
 */
#include "Features/Torrents/Playback/TorrentPlaybackHTTPByteRange.h"

#include <charconv>
#include <string>

namespace vx {

namespace {

    // An optional "+" or "-", then one or more ASCII digits and nothing else,
    // within 64 bits; never clamped.
    std::optional<qint64> parseNumber(const QString& text)
    {
        const std::string ascii = text.toStdString();
        std::string_view digits = ascii;
        bool negative = false;
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
            negative = digits.front() == '-';
            // A plus has to be dropped here because from_chars accepts only a minus sign.
            digits.remove_prefix(1);
        }
        if (digits.empty())
            return std::nullopt;
        for (char character : digits) {
            if (character < '0' || character > '9')
                return std::nullopt;
        }
        // Parsed with its sign so that the lowest 64-bit value still fits.
        const std::string signedDigits = (negative ? "-" : "") + std::string(digits);
        qint64 value = 0;
        const auto [end, error]
            = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
        if (error != std::errc() || end != signedDigits.data() + signedDigits.size())
            return std::nullopt;
        return value;
    }

    // Spaces and tabs only: a newline inside the range stays and fails the number.
    QString trimBlanks(QString text)
    {
        qsizetype first = 0;
        qsizetype last = text.size();
        while (first < last && (text[first] == u' ' || text[first] == u'\t'))
            ++first;
        while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t'))
            --last;
        return text.mid(first, last - first);
    }

} // namespace

TorrentPlaybackHTTPRangeResult resolveHTTPByteRange(const std::optional<QString>& header, qint64 fileSize)
{
    using Error = TorrentPlaybackHTTPRangeError;
    if (fileSize < 1)
        return Error::Unsatisfiable;
    if (!header)
        return TorrentPlaybackHTTPRangeResolution { { 0, fileSize }, false };

    const QString text = header->trimmed();
    if (!text.toLower().startsWith(QStringLiteral("bytes=")))
        return Error::Invalid;
    const QString rangeText = text.mid(6);
    if (rangeText.contains(u','))
        return Error::Invalid;
    // Split at the first hyphen: "-500" has an empty start, and "5--1" has the end text "-1",
    // which parses and then fails as smaller than the start.
    const qsizetype hyphen = rangeText.indexOf(u'-');
    if (hyphen < 0)
        return Error::Invalid;
    const QString startText = trimBlanks(rangeText.left(hyphen));
    const QString endText = trimBlanks(rangeText.mid(hyphen + 1));

    if (!startText.isEmpty()) {
        const std::optional<qint64> start = parseNumber(startText);
        if (!start || *start < 0)
            return Error::Invalid;
        // Tested before the end is parsed, so "900-x" on a file of 500 bytes is Unsatisfiable, not
        // Invalid.
        if (*start >= fileSize)
            return Error::Unsatisfiable;
        if (endText.isEmpty())
            return TorrentPlaybackHTTPRangeResolution { { *start, fileSize }, true };
        const std::optional<qint64> end = parseNumber(endText);
        if (!end || *end < *start)
            return Error::Invalid;
        // The inclusive end is clamped before one is added, so the sum cannot overflow. With 1000
        // bytes, "200-4000" gives min(4000, 999) + 1, the range [200, 1000).
        return TorrentPlaybackHTTPRangeResolution { { *start, std::min(*end, fileSize - 1) + 1 }, true };
    }

    if (endText.isEmpty())
        return Error::Invalid;
    const std::optional<qint64> suffix = parseNumber(endText);
    if (!suffix || *suffix < 1)
        return Error::Invalid;
    // With 1000 bytes, "-300" gives [700, 1000) and "-5000" gives [0, 1000).
    return TorrentPlaybackHTTPRangeResolution { { fileSize - std::min(*suffix, fileSize), fileSize }, true };
}

} // namespace vx
