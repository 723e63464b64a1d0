/*
 * Implements a test client that keeps logged events in memory and controls when session-identifier
 * fetches complete. A fetch either queues its answer on the event loop or, while holdFetches is
 * set, parks its completion until answerPending releases it.
 */
#include "AnalyticsTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace vx::test {

namespace {
    // Services under test log through the shared logging service; point the
    // process's runtime environment at a private data root before anything reads
    // it, so no test writes into the user's folders.
    const bool kTestDataRootSet = [] {
        // A root already set in the environment wins. The directory object is static because a
        // plain local would delete the folder when the lambda returns.
        if (qEnvironmentVariableIsEmpty("VENDREL_TEST_DATA_ROOT")) {
            static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/vx-telemetry-XXXXXX"));
            qputenv("VENDREL_TEST_DATA_ROOT", root.path().toUtf8());
        }
        return true;
    }();
}

void RecordingAnalyticsClient::logEvent(const QString& name, const AnalyticsParameters& parameters)
{
    events.push_back({ name, parameters });
}

void RecordingAnalyticsClient::fetchSessionID(QObject* context, SessionIDCompletion completion)
{
    ++fetchCount;
    if (holdFetches) {
        pending_.emplace_back(context, std::move(completion));
        return;
    }
    // The identifier is captured now, so later changes to sessionAnswer don't alter this answer.
    QMetaObject::invokeMethod(
        context, [completion = std::move(completion), id = sessionAnswer] { completion(id); }, Qt::QueuedConnection);
}

void RecordingAnalyticsClient::answerPending(std::optional<qint64> id)
{
    // Emptying the member first lets a completion start another held fetch without disturbing this
    // loop.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& [context, completion] : pending) {
        if (context)
            completion(id);
    }
}

std::vector<RecordingAnalyticsClient::Event> RecordingAnalyticsClient::eventsNamed(const QString& name) const
{
    std::vector<Event> found;
    for (const Event& event : events) {
        if (event.name == name)
            found.push_back(event);
    }
    return found;
}

QStringList RecordingAnalyticsClient::names() const
{
    QStringList all;
    for (const Event& event : events)
        all.append(event.name);
    return all;
}

} // namespace vx::test
