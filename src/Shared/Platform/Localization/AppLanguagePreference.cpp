/*
 * Turns the stored language choice into a locale, and a locale into the format its clock times are
 * written with. The choice is read from the user defaults as a raw value and mapped through one
 * table to an identifier, which is then paired with the hour cycle the system states. When a time
 * is formatted, that hour cycle steers ICU's pattern, and the pattern is rewritten into Qt's
 * format letters. Apart from the constant list of choices nothing is kept between calls, so the
 * choice is looked up again each time.
 */
#include "Shared/Platform/Localization/AppLanguagePreference.h"

#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Localization/IcuLocale.h"
#include "Shared/Platform/Localization/LocalizedText.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <memory>

namespace vx {

namespace {

    // `rawValue` is what the settings store holds and `identifier` is what locales are built from.
    // They differ for English ("english" and "en"), so one cannot stand in for the other.
    struct LanguageRow {
        AppLanguagePreference::Value value;
        const char* rawValue;
        const char* identifier; // nullptr: the system's locale
        const char* displayName; // UTF-8, in the language itself
    };

    // Row i must describe the enumerator with value i, because rowOf() indexes by the enum value
    // without comparing the `value` column. German is 4, so its row has to stay the fifth. A new
    // language needs its enumerator and its row at the same place, and the 18 of allCases() raised
    // with them.
    constexpr LanguageRow kLanguages[] = {
        { AppLanguagePreference::FollowSystem, "follow_system", nullptr, "Follow System" },
        { AppLanguagePreference::English, "english", "en", "English" },
        { AppLanguagePreference::SimplifiedChinese, "zh-Hans", "zh-Hans", "简体中文" },
        { AppLanguagePreference::TraditionalChinese, "zh-Hant", "zh-Hant", "繁體中文" },
        { AppLanguagePreference::German, "de", "de", "Deutsch" },
        { AppLanguagePreference::Spanish, "es", "es", "Español" },
        { AppLanguagePreference::French, "fr", "fr", "Français" },
        { AppLanguagePreference::Hindi, "hi", "hi", "हिन्दी" },
        { AppLanguagePreference::Italian, "it", "it", "Italiano" },
        { AppLanguagePreference::Japanese, "ja", "ja", "日本語" },
        { AppLanguagePreference::Korean, "ko", "ko", "한국어" },
        { AppLanguagePreference::Dutch, "nl", "nl", "Nederlands" },
        { AppLanguagePreference::Polish, "pl", "pl", "Polski" },
        { AppLanguagePreference::PortugueseBrazil, "pt-BR", "pt-BR", "Português (Brasil)" },
        { AppLanguagePreference::Portuguese, "pt", "pt", "Português" },
        { AppLanguagePreference::Russian, "ru", "ru", "Русский" },
        { AppLanguagePreference::Tagalog, "fil", "fil", "Tagalog" },
        { AppLanguagePreference::Turkish, "tr", "tr", "Türkçe" },
    };

    const LanguageRow& rowOf(AppLanguagePreference::Value value)
    {
        return kLanguages[static_cast<int>(value)];
    }

} // namespace

// QLocale falls back to its "C" locale for a name it does not know, while `identifier` keeps the
// text as given.
AppLocale AppLocale::fromIdentifier(const QString& identifier, std::optional<AppHourCycle> hourCycle)
{
    return AppLocale { identifier, QLocale(identifier), hourCycle };
}

AppLocale AppLocale::system()
{
    // One QLocale supplies both the name and the formats, so the two cannot disagree. With no hour
    // cycle set, timeFormat() goes straight to the short style of that name.
    const QLocale locale = QLocale::system();
    return AppLocale { locale.name(), locale, std::nullopt };
}

// Three sources are tried in turn, an empty `pattern` meaning that the next one is needed: the
// best pattern for the wanted clock, ICU's short time style, and last QLocale's short format. The
// last is already in Qt's syntax and so skips the conversion.
QString AppLocale::timeFormat() const
{
    const icu::Locale icu = icuLocale(*this);
    icu::UnicodeString pattern;
    if (hourCycle) {
        // The user's clock overrides the language's: the language's own
        // arrangement of hour, minute and day period for that clock.
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(icu, status));
        if (U_SUCCESS(status)) {
            const bool twentyFour = *hourCycle == AppHourCycle::ZeroToTwentyThree;
            // The skeleton names the wanted fields, not their layout. For a 12-hour clock "hmm"
            // can come back as "h:mm a", with the day period added by ICU.
            pattern = generator->getBestPattern(icu::UnicodeString(twentyFour ? u"Hmm" : u"hmm"), status);
        }
        // A failed call may leave text behind; clearing it lets the short style below take over.
        if (U_FAILURE(status))
            pattern.remove();
    }
    if (pattern.isEmpty()) {
        std::unique_ptr<icu::DateFormat> style(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu));
        if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(style.get()))
            simple->toPattern(pattern);
    }
    if (pattern.isEmpty())
        return locale.timeFormat(QLocale::ShortFormat);
    return timeFormatFromIcuPattern(fromIcuString(pattern), locale);
}

QString AppLocale::formattedTime(QTime time) const
{
    return locale.toString(time, timeFormat());
}

// The first unquoted hour letter decides. In "'klo' h:mm" the quoted k is skipped and h gives the
// 12-hour clock; without the quote check the k would give 24 hours. A doubled quote flips the
// state twice and so changes nothing.
std::optional<AppHourCycle> hourCycleOfTimeFormat(const QString& pattern)
{
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == u'\'')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'H' || c == u'k')
            return AppHourCycle::ZeroToTwentyThree;
        else if (c == u'h' || c == u'K')
            return AppHourCycle::OneToTwelve;
    }
    return std::nullopt;
}

QString timeFormatFromIcuPattern(const QString& icuPattern, const QLocale& locale)
{
    // Requiring a difference from the upper-case form rules out scripts without case: "午後" equals
    // its own lower and upper case, and so gets "AP".
    const auto lowerCase = [](const QString& text) { return text == text.toLower() && text != text.toUpper(); };
    const QString dayPeriod
        = lowerCase(locale.amText()) && lowerCase(locale.pmText()) ? QStringLiteral("ap") : QStringLiteral("AP");
    // The pattern is read in runs of one repeated letter, each run being one field. "h:mm a"
    // becomes "h:mm AP" when the locale's markers are in upper case.
    QString result;
    result.reserve(icuPattern.size() + 2);
    bool quoted = false;
    qsizetype i = 0;
    while (i < icuPattern.size()) {
        const QChar c = icuPattern.at(i);
        // Both syntaxes quote literals alike, '' being a quote in or out of them.
        if (c == u'\'' || quoted) {
            if (c == u'\'')
                quoted = !quoted;
            result.append(c);
            ++i;
            continue;
        }
        // Separators and non-ASCII characters are no fields in ICU's syntax and are copied as they
        // stand.
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
            result.append(c);
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < icuPattern.size() && icuPattern.at(end) == c)
            ++end;
        // Qt's hour, minute and second fields are one or two letters wide, so longer runs are cut
        // to two.
        const qsizetype width = std::min<qsizetype>(end - i, 2);
        switch (c.unicode()) {
        case u'H':
        case u'k':
            result.append(QString(width, u'H'));
            break;
        case u'h':
        case u'K':
            result.append(QString(width, u'h'));
            break;
        case u'm':
        case u's':
            result.append(QString(width, c));
            break;
        case u'a':
        case u'b':
        case u'B':
            result.append(dayPeriod);
            break;
        default:
            break; // a field QDateTime cannot show (zones, fractions)
        }
        // Continues behind the whole run, also for a dropped field; stopping inside it would read
        // the same field again.
        i = end;
    }
    // A dropped field can leave its space at the edge: "H:mm z" becomes "H:mm " and then "H:mm".
    return result.trimmed();
}

SystemHourCycleSettings SystemHourCycleSettings::current()
{
    SystemHourCycleSettings settings;
    const QLocale system = QLocale::system();
    // The "C" locale has a time format too. Reading it would fill `localeHourCycle`, and
    // hourCycle() would then never reach the two stored settings.
    if (system.language() != QLocale::C)
        settings.localeHourCycle = hourCycleOfTimeFormat(system.timeFormat(QLocale::ShortFormat));
    if (const auto& defaults = AppRuntimeEnvironment::shared().userDefaults) {
        settings.force24HourTime = defaults->value(QStringLiteral("AppleICUForce24HourTime"));
        settings.force12HourTime = defaults->value(QStringLiteral("AppleICUForce12HourTime"));
    }
    return settings;
}

std::optional<AppHourCycle> SystemHourCycleSettings::hourCycle() const
{
    if (localeHourCycle)
        return localeHourCycle;
    // A stored false is an answer as well: with no locale clock and force24HourTime false the
    // result is the 12-hour clock, and force12HourTime is not looked at.
    if (force24HourTime.isValid())
        return force24HourTime.toBool() ? AppHourCycle::ZeroToTwentyThree : AppHourCycle::OneToTwelve;
    if (force12HourTime.isValid())
        return force12HourTime.toBool() ? AppHourCycle::OneToTwelve : AppHourCycle::ZeroToTwentyThree;
    return std::nullopt;
}

const std::array<AppLanguagePreference, 18>& AppLanguagePreference::allCases()
{
    // Built once, on first use, in table order. The loop reads as many rows as the array has
    // places, so the table must not have fewer than 18.
    static const std::array<AppLanguagePreference, 18> all = [] {
        std::array<AppLanguagePreference, 18> result {};
        for (size_t i = 0; i < result.size(); ++i)
            result[i] = kLanguages[i].value;
        return result;
    }();
    return all;
}

std::optional<AppLanguagePreference> AppLanguagePreference::fromRawValue(const QString& rawValue)
{
    // The comparison is exact and case-sensitive: "en" and "DE" match no row, while "english" and
    // "de" do.
    for (const LanguageRow& row : kLanguages) {
        if (rawValue == QLatin1String(row.rawValue))
            return AppLanguagePreference(row.value);
    }
    return std::nullopt;
}

AppLanguagePreference AppLanguagePreference::current()
{
    const auto& defaults = AppRuntimeEnvironment::shared().userDefaults;
    return defaults ? current(*defaults) : AppLanguagePreference(FollowSystem);
}

AppLanguagePreference AppLanguagePreference::current(const UserDefaults& defaults)
{
    const QVariant stored = defaults.value(QString::fromLatin1(settingsKey));
    if (!stored.isValid())
        return FollowSystem;
    return fromRawValue(stored.toString()).value_or(FollowSystem);
}

QString AppLanguagePreference::rawValue() const
{
    return QString::fromLatin1(rowOf(value_).rawValue);
}

std::optional<QString> AppLanguagePreference::localeIdentifier() const
{
    const char* identifier = rowOf(value_).identifier;
    if (!identifier)
        return std::nullopt;
    return QString::fromLatin1(identifier);
}

AppLocale AppLanguagePreference::locale() const
{
    // Returns before the hour-cycle settings are read, since the system's locale does not use
    // them.
    if (value_ == FollowSystem)
        return AppLocale::system();
    return locale(SystemHourCycleSettings::current());
}

AppLocale AppLanguagePreference::locale(const SystemHourCycleSettings& system) const
{
    const auto identifier = localeIdentifier();
    // Needed besides the check in locale(), because callers may pass their own settings while the
    // choice is FollowSystem.
    if (!identifier)
        return AppLocale::system();
    // Only the clock is carried over: region, calendar and numbers stay the language's.
    return AppLocale::fromIdentifier(*identifier, system.hourCycle());
}

QString AppLanguagePreference::displayName(const AppLocale& locale) const
{
    if (value_ == FollowSystem)
        return localizedText(QStringLiteral("Follow System"), locale);
    // The names hold UTF-8 beyond Latin-1, unlike the raw values and identifiers, so fromLatin1()
    // would garble them.
    return QString::fromUtf8(rowOf(value_).displayName);
}

} // namespace vx
