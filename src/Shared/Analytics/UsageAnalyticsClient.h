#pragma once

#include "Shared/Analytics/AnalyticsEvent.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace vx {

// The transport behind AnalyticsService: takes final, already filtered events
// and knows the current analytics session. Used on the main thread only.
class UsageAnalyticsClient {
public:
    using SessionIDCompletion = std::function<void(std::optional<qint64>)>;

    virtual ~UsageAnalyticsClient() = default;

    // Takes one event for delivery and returns at once.
    virtual void logEvent(const QString& name, const AnalyticsParameters& parameters) = 0;

    // Delivers the current session identifier, or none when the client has no
    // session, always later from the event loop (never inside this call), on the
    // thread of `context`; dropped when `context` is destroyed first.
    virtual void fetchSessionID(QObject* context, SessionIDCompletion completion) = 0;
};

} // namespace vx
