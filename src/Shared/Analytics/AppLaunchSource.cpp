#include "Shared/Analytics/AppLaunchSource.h"

#include "Shared/Config/AppRuntimeEnvironment.h"

#include <QVariant>

#include <array>
#include <utility>

namespace vx {

namespace {
    constexpr std::array<std::pair<AppLaunchSource, const char*>, 8> kRawValues { {
        { AppLaunchSource::OpenApplication, "open_application" },
        { AppLaunchSource::ExternalOpen, "external_open" },
        { AppLaunchSource::Reopen, "reopen" },
        { AppLaunchSource::ForegroundKeyboard, "foreground_keyboard" },
        { AppLaunchSource::UserInteraction, "user_interaction" },
        { AppLaunchSource::LoginItem, "login_item" },
        { AppLaunchSource::BackgroundRelaunch, "background_relaunch" },
        { AppLaunchSource::Unknown, "unknown" },
    } };

    constexpr qint64 kUpdaterRelaunchMaxAgeMs = 600 * 1000;
}

QString toString(AppLaunchSource source)
{
    for (const auto& [value, raw] : kRawValues) {
        if (value == source)
            return QString::fromLatin1(raw);
    }
    return QStringLiteral("unknown");
}

std::optional<AppLaunchSource> appLaunchSourceFromString(const QString& raw)
{
    for (const auto& [value, text] : kRawValues) {
        if (raw == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

LaunchRequest LaunchRequest::fromArguments(
    const QStringList& arguments, bool forwardedBySecondLaunch, bool sessionRestored)
{
    LaunchRequest request;
    request.forwardedBySecondLaunch = forwardedBySecondLaunch;
    request.sessionRestored = sessionRestored;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.isEmpty())
            continue;
        if (optionsEnded || !argument.startsWith(QLatin1Char('-'))) {
            request.openTargets.append(argument);
        } else if (argument == QLatin1String(kEndOfOptionsArgument)) {
            optionsEnded = true;
        } else if (argument == QLatin1String(kAutostartArgument)) {
            request.autostart = true;
        } else if (argument == QLatin1String(kLaunchImportTorrentArgument)) {
            ++i; // its file belongs to the isolated import
        }
    }
    return request;
}

AppLaunchSource classifyLaunch(const LaunchRequest& request)
{
    if (!request.openTargets.isEmpty())
        return AppLaunchSource::ExternalOpen;
    if (request.forwardedBySecondLaunch)
        return AppLaunchSource::Reopen;
    if (request.autostart)
        return AppLaunchSource::LoginItem;
    if (request.sessionRestored)
        return AppLaunchSource::BackgroundRelaunch;
    return AppLaunchSource::OpenApplication;
}

AppLaunchSource resolveLaunchSource(AppLaunchSource first, AppLaunchSource fallback, bool isUpdaterRelaunch)
{
    if (first == AppLaunchSource::ExternalOpen)
        return AppLaunchSource::ExternalOpen;
    if (isUpdaterRelaunch)
        return AppLaunchSource::BackgroundRelaunch;
    if (fallback == AppLaunchSource::LoginItem || fallback == AppLaunchSource::BackgroundRelaunch)
        return fallback;
    if (first == AppLaunchSource::Unknown)
        return fallback;
    return first;
}

bool consumeUpdaterRelaunchMarker(UserDefaults& defaults, const QDateTime& now)
{
    const QString key = QString::fromLatin1(kUpdaterRelaunchMarkerKey);
    const QVariant stored = defaults.value(key);
    if (stored.typeId() != QMetaType::QDateTime || !stored.toDateTime().isValid())
        return false;
    defaults.remove(key);
    const qint64 ageMs = stored.toDateTime().msecsTo(now);
    return ageMs >= 0 && ageMs <= kUpdaterRelaunchMaxAgeMs;
}

} // namespace vx
