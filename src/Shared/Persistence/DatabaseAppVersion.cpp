/*
 * Reads the running version from the bundle and orders version strings. The comparison walks both
 * strings with one index each, because digit runs of different lengths can match, as in "1.04" and
 * "1.4". The first difference decides, and leftover text decides only when one string runs out.
 */
#include "Shared/Persistence/DatabaseAppVersion.h"

#include "Shared/Config/InfoBundle.h"

namespace vx {

DatabaseAppVersion DatabaseAppVersion::current(const InfoBundle& bundle)
{
    const QString fallback = QStringLiteral("0");
    return DatabaseAppVersion {
        bundle.string(QStringLiteral("CFBundleShortVersionString")).value_or(fallback),
        bundle.string(QStringLiteral("CFBundleVersion")).value_or(fallback),
    };
}

namespace {

    bool isAsciiDigit(QChar c)
    {
        return c.unicode() >= u'0' && c.unicode() <= u'9';
    }

    // Compares two digit runs by value without converting them, so runs longer
    // than any integer type still order correctly.
    int compareDigitRuns(QStringView lhs, QStringView rhs)
    {
        // Stops before the last digit, so "000" becomes "0" and not an empty run.
        auto stripZeros = [](QStringView run) {
            qsizetype i = 0;
            while (i + 1 < run.size() && run[i] == u'0')
                ++i;
            return run.mid(i);
        };
        const QStringView a = stripZeros(lhs);
        const QStringView b = stripZeros(rhs);
        // Without leading zeros the longer run is the larger number: "10" beats "9" before any
        // digit is compared.
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a[i] != b[i])
                return a[i] < b[i] ? -1 : 1;
        }
        return 0;
    }

} // namespace

int compareVersionStrings(const QString& lhs, const QString& rhs)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < lhs.size() && j < rhs.size()) {
        // For "1.10" and "1.9" the loop passes "1" and "." as equal, then compares the whole runs
        // "10" and "9" and returns 1.
        if (isAsciiDigit(lhs[i]) && isAsciiDigit(rhs[j])) {
            qsizetype endI = i;
            while (endI < lhs.size() && isAsciiDigit(lhs[endI]))
                ++endI;
            qsizetype endJ = j;
            while (endJ < rhs.size() && isAsciiDigit(rhs[endJ]))
                ++endJ;
            const int order = compareDigitRuns(QStringView(lhs).mid(i, endI - i), QStringView(rhs).mid(j, endJ - j));
            if (order != 0)
                return order;
            i = endI;
            j = endJ;
            continue;
        }
        // Reached when at least one side is not a digit; a digit against a letter is ordered by
        // code unit.
        const char16_t a = lhs[i].toCaseFolded().unicode();
        const char16_t b = rhs[j].toCaseFolded().unicode();
        if (a != b)
            return a < b ? -1 : 1;
        ++i;
        ++j;
    }
    // "1.4.0" against "1.4" ends the loop with ".0" left on the left side, so the left orders
    // later.
    if (i < lhs.size())
        return 1;
    if (j < rhs.size())
        return -1;
    return 0;
}

} // namespace vx
