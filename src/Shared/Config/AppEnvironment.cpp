/*
 * Chooses between production and staging, turns that choice into service URLs, and maps
 * environments and appearance modes to and from their stored strings. Selecting an environment is
 * lenient, with production as the answer to anything unrecognised, while
 * AppServiceEndpoints::make() is strict and stops the process on a bad Info entry. The from-string
 * functions search the matching list and compare with toString(), so one spelling serves both
 * directions.
 */
#include "Shared/Config/AppEnvironment.h"

#include "Shared/Config/AppBrand.h"
#include "Shared/Config/ConfigurationFault.h"
#include "Shared/Platform/Localization/LocalizedText.h"

namespace vx {

QString toString(AppEnvironment environment)
{
    return environment == AppEnvironment::Staging ? QStringLiteral("staging") : QStringLiteral("production");
}

std::optional<AppEnvironment> appEnvironmentFromString(const QString& raw)
{
    for (auto e : allAppEnvironments()) {
        // Exact comparison, unlike currentAppEnvironment(): "Staging" gives none here but selects
        // staging there.
        if (raw == toString(e))
            return e;
    }
    return std::nullopt;
}

const std::array<AppEnvironment, 2>& allAppEnvironments()
{
    static constexpr std::array<AppEnvironment, 2> all = { AppEnvironment::Production, AppEnvironment::Staging };
    return all;
}

AppEnvironment currentAppEnvironment(const UserDefaults& defaults)
{
    // The one variable, not a copy of the whole environment: the update
    // machinery asks at every step of a download.
    static const char* const variable = "VENDREL_APP_ENVIRONMENT";
    // Starts empty and receives the variable only when it is set, so the other overload can still
    // tell "set to nothing" from "not set".
    QProcessEnvironment environment;
    if (qEnvironmentVariableIsSet(variable))
        environment.insert(QString::fromLatin1(variable), qEnvironmentVariable(variable));
    return currentAppEnvironment(defaults, environment);
}

AppEnvironment currentAppEnvironment(const UserDefaults& defaults, const QProcessEnvironment& environment)
{
    const QString variable = QStringLiteral("VENDREL_APP_ENVIRONMENT");
    QString candidate;
    // Presence decides, not content: a variable set to nothing hides a stored "staging" and yields
    // production.
    if (environment.contains(variable)) {
        candidate = environment.value(variable);
    } else {
        const QVariant stored = defaults.value(QStringLiteral("appEnvironment"));
        // A stored value of another type, or none, is not converted to text; it means production.
        if (stored.typeId() != QMetaType::QString)
            return AppEnvironment::Production;
        candidate = stored.toString();
    }
    // " Staging " becomes "staging" and matches; "stage" does not and gives production.
    return candidate.trimmed().toLower() == QLatin1String("staging") ? AppEnvironment::Staging
                                                                     : AppEnvironment::Production;
}

namespace {

    QUrl requiredFeedURL(const InfoBundle& bundle, const QString& key)
    {
        const QString text = infoStringOrStop(bundle, key, QStringLiteral("the update feed entry"));
        // Strict parsing refuses malformed text, such as an address with a space in it, where the
        // tolerant mode would repair it.
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid())
            stopOnConfigurationFault(QStringLiteral("the update feed entry \"%1\" is not a URL: %2").arg(key, text));
        // QUrl lower-cases the scheme, so "HTTPS" passes as well.
        if (url.scheme() != QLatin1String("https"))
            stopOnConfigurationFault(QStringLiteral("the update feed entry \"%1\" is not https: %2").arg(key, text));
        // A URL can be valid and https yet have no host: "https:feed.xml" has only a scheme and a
        // path.
        if (url.host().isEmpty())
            stopOnConfigurationFault(QStringLiteral("the update feed entry \"%1\" has no host: %2").arg(key, text));
        return url;
    }

    QUrl experimentFetchURL(const InfoBundle& bundle, const QString& hostKey)
    {
        const QString host = AppBrand::requiredInfoString(hostKey, bundle);
        QUrl url;
        url.setScheme(QStringLiteral("https"));
        // The host is set on its own, not pasted into a URL string, so an entry carrying a path or
        // a port fails the check below and cannot change the rest of the address.
        url.setHost(host, QUrl::StrictMode);
        url.setPath(QStringLiteral("/api/v1/context/fetch"));
        if (!url.isValid() || url.host().isEmpty())
            stopOnConfigurationFault(QStringLiteral("the Info entry \"%1\" is not a host name: %2").arg(hostKey, host));
        return url;
    }

} // namespace

AppServiceEndpoints AppServiceEndpoints::make(const InfoBundle& bundle, AppEnvironment environment)
{
    // One flag picks both entries, so the feed and the experiment host belong to the same
    // environment. Only the chosen entries are read: a broken staging entry does not stop a
    // production run.
    const bool staging = environment == AppEnvironment::Staging;
    AppServiceEndpoints endpoints;
    endpoints.updateFeedURL
        = requiredFeedURL(bundle, staging ? QStringLiteral("VXStagingFeedURL") : QStringLiteral("VXUpdateFeedURL"));
    endpoints.abTestContextFetchURL = experimentFetchURL(
        bundle, staging ? QStringLiteral("VXABTestStagingHost") : QStringLiteral("VXABTestProductionHost"));
    return endpoints;
}

QString toString(AppAppearanceMode mode)
{
    // There is no default case, so a compiler can warn about an unhandled mode; SystemTheme leaves
    // the switch for the final return.
    switch (mode) {
    case AppAppearanceMode::Light:
        return QStringLiteral("light");
    case AppAppearanceMode::Dark:
        return QStringLiteral("dark");
    case AppAppearanceMode::SystemTheme:
        break;
    }
    return QStringLiteral("system_theme");
}

std::optional<AppAppearanceMode> appAppearanceModeFromString(const QString& raw)
{
    for (auto m : allAppAppearanceModes()) {
        if (raw == toString(m))
            return m;
    }
    return std::nullopt;
}

const std::array<AppAppearanceMode, 3>& allAppAppearanceModes()
{
    // appAppearanceModeFromString() finds only the modes listed here; one left out could be
    // written by toString() but not read back.
    static constexpr std::array<AppAppearanceMode, 3> all
        = { AppAppearanceMode::SystemTheme, AppAppearanceMode::Light, AppAppearanceMode::Dark };
    return all;
}

QString displayNameKey(AppAppearanceMode mode)
{
    // These are lookup keys for visible text, separate from the stored strings of toString(): a
    // title can change without touching saved settings, but its string table entry must change
    // with it.
    switch (mode) {
    case AppAppearanceMode::Light:
        return QStringLiteral("Light");
    case AppAppearanceMode::Dark:
        return QStringLiteral("Dark");
    case AppAppearanceMode::SystemTheme:
        break;
    }
    return QStringLiteral("Follow System");
}

QString displayName(AppAppearanceMode mode, const AppLocale& locale)
{
    return localizedText(displayNameKey(mode), locale);
}

QString displayName(AppAppearanceMode mode)
{
    return localizedText(displayNameKey(mode));
}

} // namespace vx
