#pragma once

#include <QLocale>
#include <QString>

#include <array>
#include <optional>

namespace vx {

class UserDefaults;

// A locale as the application uses it: `identifier` picks the translation table
// ("zh-Hans", "pt-BR", or the system's "de_DE"), `locale` formats dates and numbers.
struct AppLocale {
    QString identifier;
    QLocale locale;

    static AppLocale fromIdentifier(const QString& identifier);
    static AppLocale system();
    friend bool operator==(const AppLocale& a, const AppLocale& b) { return a.identifier == b.identifier; }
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
    // The system's locale for FollowSystem, else the plain locale of the identifier.
    AppLocale locale() const;
    // The name written in its own language; only FollowSystem is looked up, in `locale`.
    QString displayName(const AppLocale& locale) const;

private:
    Value value_;
};

} // namespace vx
