/*
 * Looks up texts by their English wording and fills in counts and arguments. Each lookup settles
 * on one locale, the caller's or that of the current choice, fetches the bundle for it from the
 * shared cache and asks that bundle for the text. Formats then pass through a single left-to-right
 * scan that writes into a separate result, so inserted text is not scanned again.
 */
#include "Shared/Platform/Localization/LocalizedText.h"

#include "Shared/Platform/Localization/VXLocalizationBundleCache.h"

namespace vx {

namespace {

    // The chosen language's locale for looking texts up. Texts do not depend on
    // the clock, so the system's hour-cycle settings are not read on this path.
    AppLocale chosenTextLocale()
    {
        return AppLanguagePreference::current().locale(SystemHourCycleSettings {});
    }

} // namespace

QString localizedText(const QString& englishText, const std::optional<AppLocale>& locale)
{
    const AppLocale effective = locale ? *locale : chosenTextLocale();
    const auto bundle = VXLocalizationBundleCache::shared().bundle(LocalizationBundle::main(), effective);
    return bundle->lookup(englishText);
}

QString localizedFormat(
    const QString& englishFormat, const QVariantList& arguments, const std::optional<AppLocale>& locale)
{
    // Settled once and passed on, so that the text and its digits share a locale even if the
    // choice changes in between.
    const AppLocale effective = locale ? *locale : chosenTextLocale();
    return formatPlaceholders(localizedText(englishFormat, effective), arguments, effective.locale);
}

QString localizedCount(const QString& englishFormat, qint64 count, const std::optional<AppLocale>& locale)
{
    const AppLocale effective = locale ? *locale : chosenTextLocale();
    const auto bundle = VXLocalizationBundleCache::shared().bundle(LocalizationBundle::main(), effective);
    QString form = bundle->lookupCount(englishFormat, count);
    // "%n File(s)" becomes "%n File" for 1 and "%n Files" for 0 or 3; the number itself goes in
    // below.
    if (form.isEmpty()) // English: singular for exactly one
        form = QString(englishFormat).replace(QStringLiteral("(s)"), count == 1 ? QString() : QStringLiteral("s"));
    QLocale digits = effective.locale;
    digits.setNumberOptions(QLocale::OmitGroupSeparator);
    return form.replace(QStringLiteral("%n"), digits.toString(count));
}

QString formatPlaceholders(const QString& format, const QVariantList& arguments, const QLocale& baseLocale)
{
    QLocale locale = baseLocale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString result;
    result.reserve(format.size());
    qsizetype nextArgument = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        // A '%' that ends the format starts no placeholder and is copied.
        if (c != u'%' || i + 1 >= format.size()) {
            result.append(c);
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        if (format.at(j) == u'%') {
            result.append(u'%');
            i = j + 1;
            continue;
        }
        // Optional "n$" position.
        qsizetype position = -1;
        // For "%2$@" the digits end at '$', giving position 1, counted from zero. Without a '$'
        // the digits are not consumed: "%5d" is no known placeholder and comes out unchanged.
        qsizetype k = j;
        while (k < format.size() && format.at(k).isDigit())
            ++k;
        if (k > j && k < format.size() && format.at(k) == u'$') {
            position = format.mid(j, k - j).toLongLong() - 1;
            j = k + 1;
        }
        // Length modifiers.
        while (j < format.size() && (format.at(j) == u'l' || format.at(j) == u'q' || format.at(j) == u'h'))
            ++j;
        // The format ended before a conversion letter, so the unfinished placeholder is copied as
        // it stands.
        if (j >= format.size()) {
            result.append(format.mid(i));
            break;
        }
        const QChar conversion = format.at(j);
        const bool isString = conversion == u'@' || conversion == u's';
        const bool isInteger = conversion == u'd' || conversion == u'i' || conversion == u'u';
        if (!isString && !isInteger) {
            result.append(format.mid(i, j - i + 1));
            i = j + 1;
            continue;
        }
        // Positional placeholders do not advance the running index: "%2$@ %@" with the arguments a
        // and b gives "b a".
        const qsizetype index = position >= 0 ? position : nextArgument++;
        // A missing argument becomes an invalid QVariant, which shows as an empty string or as 0.
        const QVariant argument = index < arguments.size() ? arguments.at(index) : QVariant();
        if (isInteger)
            result.append(locale.toString(argument.toLongLong()));
        else
            result.append(argument.toString());
        i = j + 1;
    }
    return result;
}

} // namespace vx
