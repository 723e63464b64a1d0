#pragma once

#include <QString>
#include <QVariantMap>

namespace vx {

enum class CrashReportLevel { Debug, Info, Warning, Error, Fatal };

// The breadcrumb face of crash reporting that alerts, windows and the task store
// use. The process-wide instance is set by the application at start-up; until
// then breadcrumbs go to a no-op reporter. The recorder is not owned and must
// outlive its installation; addBreadcrumb() may be called from any thread, so
// implementations guard their own state. Tests install
// tests/support/RecordingBreadcrumbs.h.
class BreadcrumbRecording {
public:
    virtual ~BreadcrumbRecording() = default;
    virtual void addBreadcrumb(
        const QString& message, const QString& category, const QVariantMap& data, CrashReportLevel level)
        = 0;
};

namespace CrashReporting {
    BreadcrumbRecording& breadcrumbs();
    void setBreadcrumbRecorder(BreadcrumbRecording* recorder); // nullptr restores the no-op one
}

} // namespace vx
