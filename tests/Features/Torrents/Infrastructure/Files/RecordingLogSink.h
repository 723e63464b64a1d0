/*
 * Keeps log lines in memory for tests to inspect: sink() hands out a function that appends to the
 * list which lines() shows and clear() empties.
 */
#pragma once

#include "Features/Torrents/Infrastructure/Files/StorageLogSink.h"

#include <QList>
#include <QString>

#include <memory>

namespace vx::test {

struct LoggedLine {
    LogLevel level;
    LogCategory category;
    QString message;
    QString function;
};

// A log sink for tests; copies of the sink share the recorded lines.
class RecordingLogSink {
public:
    StorageLogSink sink() const
    {
        // Captures the shared pointer and not `this`, so a sink keeps working after its recorder
        // is gone.
        return [lines = lines_](LogLevel level, LogCategory category, const QString& message, const char* function) {
            lines->append({ level, category, message, QString::fromUtf8(function) });
        };
    }
    const QList<LoggedLine>& lines() const { return *lines_; }
    void clear() { lines_->clear(); }

private:
    std::shared_ptr<QList<LoggedLine>> lines_ = std::make_shared<QList<LoggedLine>>();
};

} // namespace vx::test
