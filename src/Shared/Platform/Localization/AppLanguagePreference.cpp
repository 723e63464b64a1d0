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

AppLocale AppLocale::fromIdentifier(const QString& identifier)
{
    return AppLocale { identifier, QLocale(identifier) };
}

AppLocale AppLocale::system()
{
    const QLocale locale = QLocale::system();
    return AppLocale { locale.name(), locale };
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
    // QLocale carries no hour-cycle override, so a chosen language formats times
    // the way that language does.
    if (const auto identifier = localeIdentifier())
        return AppLocale::fromIdentifier(*identifier);
    return AppLocale::system();
}

QString AppLanguagePreference::displayName(const AppLocale& locale) const
{
    if (value_ == FollowSystem)
        return localizedText(QStringLiteral("Follow System"), locale);
    return QString::fromUtf8(rowOf(value_).displayName);
}

} // namespace vx
