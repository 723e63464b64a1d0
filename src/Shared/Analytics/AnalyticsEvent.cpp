/*
 * Maps events to their raw names and back over one constant table, expanded from the same list as
 * the enum. That shared order makes an event's numeric value its row in the table.
 */
#include "Shared/Analytics/AnalyticsEvent.h"

#include <array>

namespace vx {

namespace {
    struct EventName {
        AnalyticsEvent event;
        const char* raw;
    };

    constexpr EventName kEventNames[] = {
#define X(name, raw) { AnalyticsEvent::name, raw },
        VX_ANALYTICS_EVENTS(X)
#undef X
    };

    constexpr auto kAllEvents = [] {
        std::array<AnalyticsEvent, std::size(kEventNames)> all {};
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = kEventNames[i].event;
        return all;
    }();
}

QString toString(AnalyticsEvent event)
{
    return QString::fromLatin1(kEventNames[static_cast<std::size_t>(event)].raw);
}

std::optional<AnalyticsEvent> analyticsEventFromString(const QString& raw)
{
    // Compares whole strings with regard to case; the first matching row wins, and an unknown name
    // gives no value.
    for (const auto& entry : kEventNames) {
        if (raw == QLatin1String(entry.raw))
            return entry.event;
    }
    return std::nullopt;
}

std::span<const AnalyticsEvent> allAnalyticsEvents()
{
    return kAllEvents;
}

} // namespace vx
