#pragma once

#include "Shared/Analytics/UsageAnalyticsClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vx::test {

// Keeps every event the service hands over and answers session-identifier
// fetches either on the next loop turn (`sessionAnswer`) or when the test says so.
class RecordingAnalyticsClient final : public UsageAnalyticsClient {
public:
    struct Event {
        QString name;
        AnalyticsParameters parameters;
    };

    std::vector<Event> events;
    int fetchCount = 0;
    std::optional<qint64> sessionAnswer = 42;
    bool holdFetches = false; // keep completions in `pending` until answerPending()

    void logEvent(const QString& name, const AnalyticsParameters& parameters) override;
    void fetchSessionID(QObject* context, SessionIDCompletion completion) override;

    // Answers every held fetch with `id` (dropped for contexts that are gone).
    void answerPending(std::optional<qint64> id);
    std::vector<Event> eventsNamed(const QString& name) const;
    QStringList names() const;

private:
    std::vector<std::pair<QPointer<QObject>, SessionIDCompletion>> pending_;
};

} // namespace vx::test
