/*
 * Turns probe readings into a stored snapshot, and a snapshot into crash report tags.
 * startObserving() hands the probe a callback that queues refresh() on the application object, and
 * refresh() replaces the snapshot with a new reading. One mutex guards the probe pointer, the
 * observing flag and the snapshot, and it is released before each call into the probe.
 */
#include "Shared/CrashReporting/AppPresentationState.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace vx {

QMap<QString, QString> AppPresentationSnapshot::crashReportTags() const
{
    const auto text = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    return {
        { QStringLiteral("app.active"), text(isActive) },
        { QStringLiteral("app.hidden"), text(isHidden) },
        { QStringLiteral("app.window_visible"), text(hasVisibleWindow) },
    };
}

bool hasVisibleWindow(const std::vector<AppPresentationWindow>& windows)
{
    for (const AppPresentationWindow& window : windows) {
        if (window.isVisible && !window.isMinimized && (window.hasTitleBar || window.canBecomeMain))
            return true;
    }
    return false;
}

AppPresentationState& AppPresentationState::shared()
{
    static AppPresentationState state;
    return state;
}

void AppPresentationState::setProbe(std::shared_ptr<AppPresentationProbe> probe)
{
    std::lock_guard lock(lock_);
    probe_ = std::move(probe);
}

void AppPresentationState::startObserving()
{
    std::shared_ptr<AppPresentationProbe> probe;
    {
        std::lock_guard lock(lock_);
        if (observing_ || !probe_)
            return;
        // Set under the same hold of the lock as the check, so two callers cannot both install
        // observers. Without a probe the flag stays false, and a later call can still start.
        observing_ = true;
        probe = probe_;
    }
    // The probe keeps the callback for good, so it holds only a weak reference; once the state is
    // destroyed, lock() gives null and a late refresh does nothing.
    std::weak_ptr<AppPresentationState*> weakSelf = self_;
    probe->observe([weakSelf] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weakSelf] {
                if (const auto self = weakSelf.lock())
                    (*self)->refresh();
            },
            Qt::QueuedConnection);
    });
    refresh();
}

bool AppPresentationState::isObserving() const
{
    std::lock_guard lock(lock_);
    return observing_;
}

std::optional<AppPresentationSnapshot> AppPresentationState::snapshot() const
{
    std::lock_guard lock(lock_);
    return snapshot_;
}

void AppPresentationState::refresh()
{
    std::shared_ptr<AppPresentationProbe> probe;
    {
        std::lock_guard lock(lock_);
        probe = probe_;
    }
    if (!probe)
        return;
    // Read the application outside the lock; hold it only for the store.
    const AppPresentationSnapshot fresh = probe->read();
    std::lock_guard lock(lock_);
    snapshot_ = fresh;
}

} // namespace vx
