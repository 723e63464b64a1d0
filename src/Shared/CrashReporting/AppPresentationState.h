#pragma once

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vx {

struct AppPresentationSnapshot {
    bool isActive = false;
    bool isHidden = false;
    bool hasVisibleWindow = false;

    friend bool operator==(const AppPresentationSnapshot&, const AppPresentationSnapshot&) = default;

    // "app.active", "app.hidden", "app.window_visible", each "true" or "false".
    QMap<QString, QString> crashReportTags() const;
};

// One window as the visible-window rule sees it.
struct AppPresentationWindow {
    bool isVisible = false;
    bool isMinimized = false;
    bool hasTitleBar = false;
    bool canBecomeMain = false;
};

// True when some window is visible, not minimised, and has a title bar or can
// become the main window (a borderless overlay does not count).
bool hasVisibleWindow(const std::vector<AppPresentationWindow>& windows);

// Where the presentation state reads the application from. The GUI process
// installs the Qt one (AppPresentationQtProbe.h); without a probe nothing is
// observed and no snapshot is ever taken.
class AppPresentationProbe {
public:
    virtual ~AppPresentationProbe() = default;
    virtual AppPresentationSnapshot read() const = 0;
    // Calls `changed` on the main thread after each application or window event
    // that may change the snapshot (activation, hiding, window shown, hidden,
    // minimised, restored or closed). Installed once, never removed.
    virtual void observe(std::function<void()> changed) = 0;
};

// A small thread-safe picture of how the application presents itself, attached
// by the crash-reporting filter to app-hang events. Written on the main thread,
// read under the lock from whatever thread prepares an event.
class AppPresentationState {
public:
    static AppPresentationState& shared();

    AppPresentationState() = default;
    AppPresentationState(const AppPresentationState&) = delete;
    AppPresentationState& operator=(const AppPresentationState&) = delete;

    // Main thread, before startObserving().
    void setProbe(std::shared_ptr<AppPresentationProbe> probe);

    // Main thread. Installs the observers once and takes the first snapshot; a
    // second call does nothing. Each observed event schedules its own refresh on
    // the main event loop, so it runs after the event has been handled.
    void startObserving();
    bool isObserving() const;

    std::optional<AppPresentationSnapshot> snapshot() const;

    // Reads the probe and stores the result; main thread.
    void refresh();

private:
    mutable std::mutex lock_;
    std::optional<AppPresentationSnapshot> snapshot_;
    bool observing_ = false;
    std::shared_ptr<AppPresentationProbe> probe_;
    // Lets queued refreshes notice that the state is gone.
    std::shared_ptr<AppPresentationState*> self_ = std::make_shared<AppPresentationState*>(this);
};

} // namespace vx
