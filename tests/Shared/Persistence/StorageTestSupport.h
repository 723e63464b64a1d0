#pragma once

#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Persistence/PersistenceController.h"
#include "support/LogCapture.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <mutex>

namespace vx::test {

// The fatal database path made observable: the alert is recorded instead of
// shown, and ending the process throws Terminated instead.
class FatalPathSeams {
public:
    struct Terminated {
        int exitCode;
    };
    FatalPathSeams();
    ~FatalPathSeams();
    QList<PersistenceController::FailureAlert> alerts;
};

// Records breadcrumbs while it lives.
class BreadcrumbCapture final : public BreadcrumbRecording {
public:
    struct Crumb {
        QString message;
        QString category;
        QVariantMap data;
        CrashReportLevel level;
    };
    BreadcrumbCapture() { CrashReporting::setBreadcrumbRecorder(this); }
    ~BreadcrumbCapture() override { CrashReporting::setBreadcrumbRecorder(nullptr); }
    void addBreadcrumb(
        const QString& message, const QString& category, const QVariantMap& data, CrashReportLevel level) override
    {
        std::lock_guard lock(mutex);
        crumbs.append({ message, category, data, level });
    }
    std::mutex mutex;
    QList<Crumb> crumbs;
};

// SHA-256 of a file's bytes (empty when it cannot be read).
QByteArray fileDigest(const QString& path);
// The POSIX mode bits of a file or folder (permissions only).
unsigned permissionBits(const QString& path);

// A plain read-write connection of a test, closed when it goes away.
class RawConnection {
public:
    explicit RawConnection(const QString& path);
    ~RawConnection();
    QSqlDatabase& db() { return db_; }
    // Runs a statement with bound values; fails the test on error.
    void exec(const QString& sql, const QVariantList& values = {});
    // The first column of the first row (invalid when no row).
    QVariant scalar(const QString& sql, const QVariantList& values = {});

private:
    QString name_;
    QSqlDatabase db_;
};

// Writes a task store at `path` whose metadata holds exactly `metadata`
// (values keep their SQLite types), with the current schema and no rows.
void writeStore(const QString& path, const QVariantMap& metadata);

} // namespace vx::test
