#pragma once

#include "Shared/Logging/LogManager.h"

#include <QString>

#include <functional>

namespace vx {

// Where the storage services write their log lines. In the application it is
// the shared LogManager; tests pass a recorder. `function` is the label the
// line is filed under (for lines gathered on a worker queue, the label of the
// operation that brings them back to the main thread).
using StorageLogSink
    = std::function<void(LogLevel level, LogCategory category, const QString& message, const char* function)>;

// Writes to LogManager::shared(), naming `sourceFile` as the line's file.
StorageLogSink logManagerSink(const char* sourceFile);

} // namespace vx
