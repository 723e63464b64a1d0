/*
 * Adapts the shared LogManager to the sink signature, reordering the arguments.
 */
#include "Features/Torrents/Infrastructure/Files/StorageLogSink.h"

namespace vx {

StorageLogSink logManagerSink(const char* sourceFile)
{
    // Keeps the pointer, not the text, so the string must outlive the sink.
    return [sourceFile](LogLevel level, LogCategory category, const QString& message, const char* function) {
        LogManager::shared().log(level, message, category, sourceFile, function, 0);
    };
}

} // namespace vx
