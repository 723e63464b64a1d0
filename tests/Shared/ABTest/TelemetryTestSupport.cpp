/*
 * Prepares the process for telemetry tests once, however often it is called: it picks a data root,
 * then configures the shared log manager.
 */
#include "TelemetryTestSupport.h"

#include "Shared/Logging/LogManager.h"

#include <QDir>
#include <QTemporaryDir>

namespace vx::test {

void useTelemetryTestEnvironment()
{
    static const bool done = [] {
        if (qEnvironmentVariableIsEmpty("VENDREL_TEST_DATA_ROOT")) {
            // Static, so the folder outlives this lambda and is removed at normal process exit.
            static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/vx-telemetry2-XXXXXX"));
            qputenv("VENDREL_TEST_DATA_ROOT", root.path().toUtf8());
        }
        LogConfig config;
        config.minimumLogLevel = LogLevel::Debug;
        config.disableDebugInRelease = false;
        config.fileLoggingEnabled = false;
        LogManager::shared().configure(config);
        return true;
    }();
    (void)done;
}

} // namespace vx::test
