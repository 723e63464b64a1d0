#include "Shared/Platform/Localization/AppLanguagePreference.h"

#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Localization/LocalizedText.h"

namespace vx {

namespace {

    struct LanguageRow {
        AppLanguagePreference::Value value;
        const char* rawValue;
        const char* identifier; // nullptr: the system's locale
        const char* displayName; // UTF-8, in the language itself
    };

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

AppLocale AppLocale::fromIdentifier(const QString& identifier, std::optional<AppHourCycle> hourCycle)
{
    return AppLocale { identifier, QLocale(identifier), hourCycle };
}

AppLocale AppLocale::system()
{
    const QLocale locale = QLocale::system();
    return AppLocale { locale.name(), locale, std::nullopt };
}

QString AppLocale::timeFormat(QLocale::FormatType format) const
{
    const QString pattern = locale.timeFormat(format);
    return hourCycle ? timeFormatWithHourCycle(pattern, *hourCycle) : pattern;
}

QString AppLocale::formattedTime(QTime time, QLocale::FormatType format) const
{
    return locale.toString(time, timeFormat(format));
}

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

QString timeFormatWithHourCycle(const QString& pattern, AppHourCycle cycle)
{
    const bool twelveHour = cycle == AppHourCycle::OneToTwelve;
    QString result;
    result.reserve(pattern.size() + 3);
    bool quoted = false;
    bool hasDayPeriod = false;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == u'\'' || quoted) {
            if (c == u'\'')
                quoted = !quoted;
            result.append(c);
            ++i;
            continue;
        }
        if (c == u'H' || c == u'h' || c == u'k' || c == u'K') {
            result.append(twelveHour ? u'h' : u'H');
            ++i;
            continue;
        }
        if (c != u'a' && c != u'A') {
            result.append(c);
            ++i;
            continue;
        }
        // A day-period marker: "AP", "ap", "A" or "a".
        const bool pair = i + 1 < pattern.size() && (pattern.at(i + 1) == u'p' || pattern.at(i + 1) == u'P');
        const qsizetype end = i + (pair ? 2 : 1);
        if (twelveHour) {
            hasDayPeriod = true;
            result.append(QStringView(pattern).mid(i, end - i));
            i = end;
            continue;
        }
        // The blank that separated the marker from the time goes with it.
        i = end;
        if (!result.isEmpty() && result.back().isSpace()) {
            while (!result.isEmpty() && result.back().isSpace())
                result.chop(1);
        } else {
            while (i < pattern.size() && pattern.at(i).isSpace())
                ++i;
        }
    }
    if (twelveHour && !hasDayPeriod)
        result.append(QStringLiteral(" AP"));
    return result;
}

SystemHourCycleSettings SystemHourCycleSettings::current()
{
    SystemHourCycleSettings settings;
    const QLocale system = QLocale::system();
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
    if (force24HourTime.isValid())
        return force24HourTime.toBool() ? AppHourCycle::ZeroToTwentyThree : AppHourCycle::OneToTwelve;
    if (force12HourTime.isValid())
        return force12HourTime.toBool() ? AppHourCycle::OneToTwelve : AppHourCycle::ZeroToTwentyThree;
    return std::nullopt;
}

const std::array<AppLanguagePreference, 18>& AppLanguagePreference::allCases()
{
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
    if (value_ == FollowSystem)
        return AppLocale::system();
    return locale(SystemHourCycleSettings::current());
}

AppLocale AppLanguagePreference::locale(const SystemHourCycleSettings& system) const
{
    const auto identifier = localeIdentifier();
    if (!identifier)
        return AppLocale::system();
    // Only the clock is carried over: region, calendar and numbers stay the language's.
    return AppLocale::fromIdentifier(*identifier, system.hourCycle());
}

QString AppLanguagePreference::displayName(const AppLocale& locale) const
{
    if (value_ == FollowSystem)
        return localizedText(QStringLiteral("Follow System"), locale);
    return QString::fromUtf8(rowOf(value_).displayName);
}

} // namespace vx
