#pragma once

#include <QLocale>
#include <QString>
#include <QTime>
#include <QVariant>

#include <array>
#include <optional>

namespace vx {

class UserDefaults;

// The clock times are shown with: 0 to 23, or 1 to 12 with a day-period marker.
enum class AppHourCycle { ZeroToTwentyThree, OneToTwelve };

// A locale as the application uses it: `identifier` picks the translation table
// ("zh-Hans", "pt-BR", or the system's "de_DE"), `locale` formats dates and numbers.
// QLocale cannot carry a clock of its own, so `hourCycle` holds the one that
// overrides the language's (the user's system clock); every clock time the
// application shows, as text or in a field, goes through timeFormat().
struct AppLocale {
    QString identifier;
    QLocale locale;
    std::optional<AppHourCycle> hourCycle; // none: the language's own clock

    static AppLocale fromIdentifier(const QString& identifier, std::optional<AppHourCycle> hourCycle = std::nullopt);
    static AppLocale system();

    // Hours and minutes as the language writes them (ICU's short time
    // pattern), or as it writes them on `hourCycle`'s clock when there is one:
    // "h:mm a" (2:05 PM) for a 12-hour English or German clock, "a h:mm" in
    // Turkish, "HH:mm" for 24 hours in German. In QDateTime's format syntax.
    QString timeFormat() const;
    QString formattedTime(QTime time) const;

    friend bool operator==(const AppLocale& a, const AppLocale& b)
    {
        return a.identifier == b.identifier && a.hourCycle == b.hourCycle;
    }
};

// The clock a time pattern uses (its first hour field), or none when it shows no hour.
std::optional<AppHourCycle> hourCycleOfTimeFormat(const QString& pattern);
// An ICU time pattern in QDateTime's format syntax: quoted literals, hours,
// minutes and seconds as they are; "k" as "H" and "K" as "h" (QDateTime has
// no 1-24 or 0-11 hour, which differ only in the hour after midnight or
// noon); any day period ("a", "b", "B") as the am/pm marker, "ap" when
// `locale` writes its markers in lower case, else "AP"; other fields dropped.
QString timeFormatFromIcuPattern(const QString& icuPattern, const QLocale& locale);

// Where the system states the user's clock, in the order they are consulted for
// a language chosen in the app.
struct SystemHourCycleSettings {
    // The clock of the system's locale (LC_TIME, LC_ALL or LANG); none when no
    // locale is configured (the "C"/POSIX locale).
    std::optional<AppHourCycle> localeHourCycle;
    // "AppleICUForce24HourTime" and "AppleICUForce12HourTime" of the settings
    // store; an invalid QVariant when absent.
    QVariant force24HourTime;
    QVariant force12HourTime;

    static SystemHourCycleSettings current();
    // The first answer of the three, or none.
    std::optional<AppHourCycle> hourCycle() const;
};

// The in-app language choice, stored under "settingsLanguagePreference" as its
// raw value ("follow_system", "english", "zh-Hans", ..., "tr").
class AppLanguagePreference {
public:
    enum Value {
        FollowSystem,
        English,
        SimplifiedChinese,
        TraditionalChinese,
        German,
        Spanish,
        French,
        Hindi,
        Italian,
        Japanese,
        Korean,
        Dutch,
        Polish,
        PortugueseBrazil,
        Portuguese,
        Russian,
        Tagalog,
        Turkish,
    };

    static constexpr const char* settingsKey = "settingsLanguagePreference";

    constexpr AppLanguagePreference(Value value = FollowSystem)
        : value_(value)
    {
    }
    constexpr Value value() const { return value_; }
    friend constexpr bool operator==(AppLanguagePreference a, AppLanguagePreference b) = default;

    static const std::array<AppLanguagePreference, 18>& allCases();
    // The choice of an exact raw value; any other text gives none.
    static std::optional<AppLanguagePreference> fromRawValue(const QString& rawValue);
    // The stored choice, read anew at every call; absent or unknown gives FollowSystem.
    static AppLanguagePreference current();
    static AppLanguagePreference current(const UserDefaults& defaults);

    QString rawValue() const;
    std::optional<QString> localeIdentifier() const; // none for FollowSystem
    // The system's locale for FollowSystem; else the locale of the identifier
    // (its region, calendar and number formats) with the system's clock when the
    // system states one, or the plain locale of the identifier when it does not.
    AppLocale locale() const;
    AppLocale locale(const SystemHourCycleSettings& system) const;
    // The name written in its own language; only FollowSystem is looked up, in `locale`.
    QString displayName(const AppLocale& locale) const;

private:
    Value value_;
};

} // namespace vx
