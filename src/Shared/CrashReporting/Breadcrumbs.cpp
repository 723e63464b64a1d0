/*
 * Keeps the current recorder in an atomic pointer that starts at a no-op object and is never null,
 * so breadcrumbs() can dereference it unchecked.
 */
#include "Shared/CrashReporting/Breadcrumbs.h"

#include <atomic>

namespace vx {

namespace {

    class NoBreadcrumbs final : public BreadcrumbRecording {
    public:
        void addBreadcrumb(const QString&, const QString&, const QVariantMap&, CrashReportLevel) override { }
    };

    NoBreadcrumbs noBreadcrumbs;
    std::atomic<BreadcrumbRecording*> currentRecorder { &noBreadcrumbs };

} // namespace

namespace CrashReporting {

    BreadcrumbRecording& breadcrumbs()
    {
        return *currentRecorder.load(std::memory_order_acquire);
    }

    void setBreadcrumbRecorder(BreadcrumbRecording* recorder)
    {
        // Pairs with the acquire load in breadcrumbs(): a thread that sees the new pointer also
        // sees what was written to the recorder before this call.
        currentRecorder.store(recorder ? recorder : &noBreadcrumbs, std::memory_order_release);
    }

} // namespace CrashReporting
} // namespace vx
