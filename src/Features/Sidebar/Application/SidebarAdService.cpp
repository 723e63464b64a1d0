#include "Features/Sidebar/Application/SidebarAdService.h"

#include "Shared/Logging/LogManager.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace vx {

namespace {

    constexpr qint64 kFailedRequestRetrySeconds = 60;

    // A flat parameter as a switch: true, false, or neither (none).
    std::optional<bool> switchValue(const QString& text)
    {
        static const std::array<QLatin1String, 7> on
            = { QLatin1String("1"), QLatin1String("true"), QLatin1String("yes"), QLatin1String("on"),
                  QLatin1String("show"), QLatin1String("visible"), QLatin1String("enabled") };
        static const std::array<QLatin1String, 7> off
            = { QLatin1String("0"), QLatin1String("false"), QLatin1String("no"), QLatin1String("off"),
                  QLatin1String("hide"), QLatin1String("hidden"), QLatin1String("disabled") };
        const QString value = text.trimmed().toLower();
        if (std::find(on.begin(), on.end(), value) != on.end())
            return true;
        if (std::find(off.begin(), off.end(), value) != off.end())
            return false;
        return std::nullopt;
    }

    // The first parameter under `names` that parses as an http or https address;
    // values that do not are passed over.
    std::optional<QUrl> webAddress(const QMap<QString, QString>& parameters, std::initializer_list<QLatin1String> names)
    {
        for (const QLatin1String name : names) {
            const auto it = parameters.constFind(name);
            if (it == parameters.cend())
                continue;
            const QUrl url(*it, QUrl::StrictMode);
            if (!url.isValid())
                continue;
            if (url.scheme().compare(u"http", Qt::CaseInsensitive) == 0
                || url.scheme().compare(u"https", Qt::CaseInsensitive) == 0)
                return url;
        }
        return std::nullopt;
    }

    QString hiddenStatusLine(const ABTestAssignment& assignment)
    {
        QStringList names = assignment.parameters.keys();
        // QString's ordering is by UTF-16 code unit; surrogate pairs sort above the
        // whole BMP, so code-point order needs its own comparison.
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            const QList<uint> ua = a.toUcs4();
            const QList<uint> ub = b.toUcs4();
            return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
        });
        return QStringLiteral("[Sidebar] Sidebar ad hidden status=") + assignment.status.logName()
            + QStringLiteral(" ttlSeconds=") + QString::number(assignment.ttlSeconds)
            + QStringLiteral(" parameterKeys=") + names.join(u',');
    }

    QCoro::Task<SidebarAdFetchResult> fetchAdPlacement(SidebarAdService service)
    {
        // A fresh cached assignment is answered without a request. (The key list is
        // a variable: g++ 12 cannot keep a braced list alive across co_await.)
        QStringList keys { SidebarAdService::contextKey };
        const ABTestFetchResult fetched = co_await service.abTestService.fetchAssignmentsWithResult(keys, false);
        if (!fetched.succeeded)
            co_return SidebarAdFetchResult { std::nullopt, kFailedRequestRetrySeconds, false };

        const auto found = fetched.assignments.constFind(SidebarAdService::contextKey);
        if (found == fetched.assignments.cend()) {
            LogManager::warning(QStringLiteral("[Sidebar] Sidebar ad assignment missing"), LogCategory::Ui);
            co_return SidebarAdFetchResult { std::nullopt, 0, true };
        }

        const ABTestAssignment& assignment = *found;
        std::optional<SidebarAdConfiguration> configuration = service.configuration(assignment);
        if (!configuration)
            LogManager::info(hiddenStatusLine(assignment), LogCategory::Ui);
        co_return SidebarAdFetchResult { std::move(configuration), assignment.ttlSeconds, true };
    }

} // namespace

SidebarAdService SidebarAdService::makeDefault()
{
    return SidebarAdService { ABTestService::shared() };
}

QCoro::Task<SidebarAdFetchResult> SidebarAdService::fetchPlacement() const
{
    // The coroutine works on a copy, so the caller may drop this value while it waits.
    return fetchAdPlacement(*this);
}

std::optional<SidebarAdConfiguration> SidebarAdService::configuration(const ABTestAssignment& assignment) const
{
    if (assignment.status.kind() == ABTestAssignmentStatus::Kind::NoMatch)
        return std::nullopt;

    const QMap<QString, QString>& parameters = assignment.parameters;
    // Any of the switches can hide the card; one that shows it does not stop a later one.
    for (const QLatin1String name : { QLatin1String("enabled"), QLatin1String("display"), QLatin1String("show"),
             QLatin1String("show_ad"), QLatin1String("is_show"), QLatin1String("visible") }) {
        const auto it = parameters.constFind(name);
        if (it != parameters.cend() && switchValue(*it) == false)
            return std::nullopt;
    }

    const auto imageURL = webAddress(parameters,
        { QLatin1String("image_url"), QLatin1String("imageUrl"), QLatin1String("image"), QLatin1String("url") });
    if (!imageURL) {
        LogManager::warning(
            QStringLiteral("[Sidebar] Sidebar ad assignment ignored because image URL is missing or invalid"),
            LogCategory::Ui);
        return std::nullopt;
    }
    const auto linkURL = webAddress(parameters,
        { QLatin1String("link_url"), QLatin1String("linkUrl"), QLatin1String("click_url"), QLatin1String("clickUrl"),
            QLatin1String("target_url") });
    if (!linkURL) {
        LogManager::warning(
            QStringLiteral("[Sidebar] Sidebar ad assignment ignored because link URL is missing or invalid"),
            LogCategory::Ui);
        return std::nullopt;
    }
    return SidebarAdConfiguration { *imageURL, *linkURL, assignment.ttlSeconds };
}

} // namespace vx
