#pragma once

#include "Shared/CrashReporting/Breadcrumbs.h"

#include <QString>
#include <QVariantMap>

#include <mutex>
#include <vector>

namespace vx::test {

// Records every breadcrumb for the test to inspect. Installs itself as the
// process-wide recorder for its lifetime and puts the previous one back after:
//
//   vx::test::RecordingBreadcrumbs crumbs;
//   window.presentAlert(...);
//   EXPECT_EQ(crumbs.inCategory("ui.alert").size(), 1u);
//
// Thread-safe, like the real recorder. Link the test with shared_services.
class RecordingBreadcrumbs final : public BreadcrumbRecording {
public:
    struct Breadcrumb {
        QString message;
        QString category;
        QVariantMap data;
        CrashReportLevel level;
    };

    RecordingBreadcrumbs()
        : previous_(&CrashReporting::breadcrumbs())
    {
        CrashReporting::setBreadcrumbRecorder(this);
    }
    ~RecordingBreadcrumbs() override { CrashReporting::setBreadcrumbRecorder(previous_); }
    RecordingBreadcrumbs(const RecordingBreadcrumbs&) = delete;
    RecordingBreadcrumbs& operator=(const RecordingBreadcrumbs&) = delete;

    void addBreadcrumb(
        const QString& message, const QString& category, const QVariantMap& data, CrashReportLevel level) override
    {
        std::lock_guard lock(mutex_);
        recorded_.push_back({ message, category, data, level });
    }

    std::vector<Breadcrumb> breadcrumbs() const
    {
        std::lock_guard lock(mutex_);
        return recorded_;
    }

    std::vector<Breadcrumb> inCategory(const QString& category) const
    {
        std::lock_guard lock(mutex_);
        std::vector<Breadcrumb> out;
        for (const Breadcrumb& b : recorded_) {
            if (b.category == category)
                out.push_back(b);
        }
        return out;
    }

    void clear()
    {
        std::lock_guard lock(mutex_);
        recorded_.clear();
    }

private:
    BreadcrumbRecording* previous_;
    mutable std::mutex mutex_;
    std::vector<Breadcrumb> recorded_;
};

} // namespace vx::test
