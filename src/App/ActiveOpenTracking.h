#pragma once

#include "Shared/Analytics/AppLaunchSource.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

namespace vx {

// Reports when the user really brings the application to the front: one
// "app_active_open" per foreground period and activity day, with how it
// happened, and "app_foreground_return" for activations that show no sign of
// the user's intent. A foreground period runs from an activation to the next
// resign. Nothing is reported while external services are disabled.
//
// The tracking itself is plain state driven by its methods (and testable with
// an injected clock); install() connects it to the application: its state
// changes, its mouse and key presses, and logind's wake and session signals.
// Main thread only.
class ActiveOpenTracking final : public QObject {
    Q_OBJECT
public:
    struct Environment {
        std::function<QDateTime()> now; // the system clock when empty
        std::function<void(AppLaunchSource)> logActiveOpen;
        std::function<void(const QDateTime&)> logForegroundReturn;
        // Whether a window of the application is shown and not minimised; none: assume one.
        std::function<bool()> hasVisibleWindow;
        // Seconds since the last key event anywhere on the desktop
        // (KeyboardActivityMonitor on X11). None, or +infinity (Wayland, no
        // display): a keyboard switch counts as a plain foreground return.
        std::function<double()> secondsSinceLastKeyboardEvent;
        bool disablesExternalServices = false;
    };

    // Activations this soon after a forwarded launch are that launch's.
    static constexpr qint64 kForwardedLaunchWindowMs = 2000;
    // Returns sooner than this after resigning are not keyboard switches.
    static constexpr qint64 kMinimumAwayMs = 500;
    static constexpr double kKeyboardEvidenceSeconds = 0.4;
    // No keyboard inference this long after a wake or a session switch.
    static constexpr qint64 kInferencePauseMs = 5000;

    explicit ActiveOpenTracking(Environment environment, QObject* parent = nullptr);
    ~ActiveOpenTracking() override;

    void reportActiveOpen(AppLaunchSource source);
    void applicationDidBecomeActive();
    void applicationDidResignActive();
    // The system woke or the user session became active again.
    void noteSystemActivation();
    // A second launch forwarded its files or links to this instance.
    void noteForwardedLaunch();
    // A mouse press or key press inside the application.
    void handleUserEvent(bool isRepeatedKey);

    // Set at launch when started by the user but not in front: an activation
    // until then still counts as the launch's active open.
    void setForegroundLaunchDeadline(std::optional<QDateTime> deadline) { foregroundLaunchDeadline_ = deadline; }
    void setForegroundInferenceAllowedAt(const QDateTime& at) { foregroundInferenceAllowedAt_ = at; }

    bool didReportActiveOpenInForeground() const { return didReportActiveOpenInForeground_; }
    const std::optional<QString>& lastActiveOpenDay() const { return lastActiveOpenDay_; }
    const std::optional<QDateTime>& foregroundLaunchDeadline() const { return foregroundLaunchDeadline_; }
    const std::optional<QDateTime>& lastResignedActiveAt() const { return lastResignedActiveAt_; }
    const QDateTime& foregroundInferenceAllowedAt() const { return foregroundInferenceAllowedAt_; }
    bool isInstalled() const { return installed_; }

    // Connects to the application; nothing when external services are disabled.
    void install();
    // Undoes install() for good: the quit calls it before the exit is reported,
    // so no click, activation or forwarded launch reports anything after it.
    void uninstall();
    bool isUninstalled() const { return uninstalled_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);
    void onSessionPropertiesChanged(const QString& interfaceName, const QVariantMap& changed, const QStringList&);

private:
    QDateTime now() const;
    QString today() const;

    Environment environment_;
    bool didReportActiveOpenInForeground_ = false;
    std::optional<QString> lastActiveOpenDay_;
    std::optional<QDateTime> foregroundLaunchDeadline_;
    std::optional<QDateTime> lastResignedActiveAt_;
    QDateTime foregroundInferenceAllowedAt_;
    std::optional<QDateTime> lastForwardedLaunchAt_;
    bool installed_ = false;
    bool uninstalled_ = false;
    QMetaObject::Connection applicationStateConnection_;
    bool sleepSignalConnected_ = false;
    bool sessionSignalConnected_ = false;
};

} // namespace vx
