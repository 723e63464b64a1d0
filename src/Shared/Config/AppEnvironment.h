#pragma once

#include "Shared/Config/InfoBundle.h"
#include "Shared/Config/UserDefaults.h"

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>

namespace vx {

struct AppLocale;

// The deployment of the maker's services (update feed, experiments) that this
// process talks to. Stored state keyed by environment uses toString().
enum class AppEnvironment { Production, Staging };

QString toString(AppEnvironment environment); // "production", "staging"
std::optional<AppEnvironment> appEnvironmentFromString(const QString& raw);
const std::array<AppEnvironment, 2>& allAppEnvironments();

// The selected environment: "VENDREL_APP_ENVIRONMENT" when the variable is set
// (even to nothing), else the "appEnvironment" setting of `defaults`; the value
// trimmed and lower-cased is staging only when it reads "staging", production
// in every other case. Pass the runtime environment's settings store.
AppEnvironment currentAppEnvironment(const UserDefaults& defaults);
AppEnvironment currentAppEnvironment(const UserDefaults& defaults, const QProcessEnvironment& environment);

// Where the update feed and the experiment service of one environment live.
struct AppServiceEndpoints {
    QUrl updateFeedURL; // the appcast feed
    QUrl abTestContextFetchURL; // https://<host>/api/v1/context/fetch

    // From the bundle's Info entries: the feed from "VXUpdateFeedURL" (production)
    // or "VXStagingFeedURL" (staging), which must be an https URL with a host; the
    // experiment host from "VXABTestProductionHost" or "VXABTestStagingHost".
    // A broken entry is a fault of the build and stops the process at once.
    static AppServiceEndpoints make(const InfoBundle& bundle, AppEnvironment environment);

    friend bool operator==(const AppServiceEndpoints&, const AppServiceEndpoints&) = default;
};

// The values of the appearance setting ("settingsAppearanceMode").
enum class AppAppearanceMode { SystemTheme, Light, Dark };

QString toString(AppAppearanceMode mode); // "system_theme", "light", "dark"
std::optional<AppAppearanceMode> appAppearanceModeFromString(const QString& raw);
const std::array<AppAppearanceMode, 3>& allAppAppearanceModes();
// The English title of a mode ("Follow System", "Light", "Dark"): the key under
// which the localized title is looked up in the "Localizable" string table.
QString displayNameKey(AppAppearanceMode mode);
// The title of a mode in the language of `locale`, looked up like every
// visible text; without a locale, in the chosen application language.
QString displayName(AppAppearanceMode mode, const AppLocale& locale);
QString displayName(AppAppearanceMode mode);

} // namespace vx
