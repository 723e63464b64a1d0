/*
 * Decides when an activation or a press inside the application counts as the user opening it, and
 * passes the result to the callbacks in the environment. Application state changes drive the
 * resign and activation handlers, filtered mouse and key presses drive the user-event path, and
 * logind signals only push back the time from which activations are interpreted. These paths share
 * the reported flag and the last reported day, which reportActiveOpen checks and sets, so
 * whichever path comes first claims the foreground period. install() connects the sources once,
 * and uninstall() ends both connection and reporting permanently.
 */
#include "App/ActiveOpenTracking.h"

#include "Shared/Analytics/AnalyticsBuckets.h"

#include <QDBusConnection>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>

#include <limits>

namespace vx {

ActiveOpenTracking::ActiveOpenTracking(Environment environment, QObject* parent)
    : QObject(parent)
    , environment_(std::move(environment))
{
    // Construction starts the same 5 s pause as a wake, so early activations are not interpreted.
    // The launch deadline still works then, because it is checked before the pause.
    foregroundInferenceAllowedAt_ = now().addMSecs(kInferencePauseMs);
}

ActiveOpenTracking::~ActiveOpenTracking() = default;

QDateTime ActiveOpenTracking::now() const
{
    return environment_.now ? environment_.now() : QDateTime::currentDateTimeUtc();
}

QString ActiveOpenTracking::today() const
{
    return activityDateString(now());
}

void ActiveOpenTracking::reportActiveOpen(AppLaunchSource source)
{
    if (environment_.disablesExternalServices || uninstalled_)
        return;
    const QString day = today();
    // Both conditions must hold to skip. With the application in front since 23:50, a click after
    // the activity day changes reports again.
    if (didReportActiveOpenInForeground_ && lastActiveOpenDay_ == day)
        return;
    // State is updated before the callback runs, so a nested call for the same day stops at the
    // check above.
    didReportActiveOpenInForeground_ = true;
    lastActiveOpenDay_ = day;
    if (environment_.logActiveOpen)
        environment_.logActiveOpen(source);
}

void ActiveOpenTracking::applicationDidResignActive()
{
    // The day is kept; clearing the flag alone lets the next foreground period report again on the
    // same day.
    didReportActiveOpenInForeground_ = false;
    lastResignedActiveAt_ = now();
}

void ActiveOpenTracking::applicationDidBecomeActive()
{
    const QDateTime current = now();
    // Taking the resign time consumes it, so a second activation with no resign in between goes no
    // further than the check below.
    const std::optional<QDateTime> resignedAt = std::exchange(lastResignedActiveAt_, std::nullopt);

    // The first activation uses up the deadline even when it comes too late. A report made here
    // sets the flag, which ends the method at the next check.
    if (foregroundLaunchDeadline_) {
        const QDateTime deadline = *std::exchange(foregroundLaunchDeadline_, std::nullopt);
        if (current <= deadline && !didReportActiveOpenInForeground_)
            reportActiveOpen(AppLaunchSource::OpenApplication);
    }

    if (!resignedAt || didReportActiveOpenInForeground_ || current < foregroundInferenceAllowedAt_)
        return;
    if (environment_.hasVisibleWindow && !environment_.hasVisibleWindow())
        return;
    // An activation caused by a forwarded launch is that launch's; the
    // open-event handling reports it.
    if (lastForwardedLaunchAt_ && lastForwardedLaunchAt_->msecsTo(current) <= kForwardedLaunchWindowMs)
        return;

    const qint64 awayMs = resignedAt->msecsTo(current);
    const double sinceKey = environment_.secondsSinceLastKeyboardEvent ? environment_.secondsSinceLastKeyboardEvent()
                                                                       : std::numeric_limits<double>::infinity();
    // Away for 800 ms with a key event 0.2 s ago reports a keyboard switch; away for 300 ms with
    // the same key event is a plain return. Infinity fails the upper bound.
    if (awayMs >= kMinimumAwayMs && sinceKey >= 0 && sinceKey <= kKeyboardEvidenceSeconds) {
        reportActiveOpen(AppLaunchSource::ForegroundKeyboard);
        return;
    }
    // This leaves the reported flag unset, so a later click or key press in the same period can
    // still report an active open.
    if (!environment_.disablesExternalServices && !uninstalled_ && environment_.logForegroundReturn)
        environment_.logForegroundReturn(current);
}

void ActiveOpenTracking::noteSystemActivation()
{
    foregroundInferenceAllowedAt_ = now().addMSecs(kInferencePauseMs);
}

void ActiveOpenTracking::noteForwardedLaunch()
{
    lastForwardedLaunchAt_ = now();
}

void ActiveOpenTracking::handleUserEvent(bool isRepeatedKey)
{
    if (isRepeatedKey)
        return;
    if (didReportActiveOpenInForeground_ && lastActiveOpenDay_ == today())
        return;
    reportActiveOpen(AppLaunchSource::UserInteraction);
}

namespace {
    const QString kLogindService = QStringLiteral("org.freedesktop.login1");
    const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
    const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
    const QString kSleepSignal = QStringLiteral("PrepareForSleep");
    const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/auto");
    const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
    const QString kPropertiesSignal = QStringLiteral("PropertiesChanged");
} // namespace

void ActiveOpenTracking::install()
{
    if (installed_ || uninstalled_ || environment_.disablesExternalServices)
        return;
    // Set before anything is connected, so uninstall() also cleans up when there is no GUI
    // application or no system bus.
    installed_ = true;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app) {
        applicationStateConnection_
            = connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                  if (state == Qt::ApplicationActive)
                      applicationDidBecomeActive();
                  else if (state == Qt::ApplicationInactive || state == Qt::ApplicationHidden)
                      applicationDidResignActive();
              });
        app->installEventFilter(this);
    }
    // Without a system bus there is no wake or session signal to follow.
    QDBusConnection system = QDBusConnection::systemBus();
    if (!system.isConnected())
        return;
    // The results are kept so that uninstall() disconnects only the signals that were really
    // connected.
    sleepSignalConnected_ = system.connect(
        kLogindService, kManagerPath, kManagerInterface, kSleepSignal, this, SLOT(onPrepareForSleep(bool)));
    sessionSignalConnected_ = system.connect(kLogindService, kSessionPath, kPropertiesInterface, kPropertiesSignal,
        this, SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

void ActiveOpenTracking::uninstall()
{
    if (uninstalled_)
        return;
    // Set even if install() never ran: it silences later reports and makes a later install() do
    // nothing.
    uninstalled_ = true;
    if (!installed_)
        return;
    installed_ = false;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    QObject::disconnect(applicationStateConnection_);
    if (!sleepSignalConnected_ && !sessionSignalConnected_)
        return;
    QDBusConnection system = QDBusConnection::systemBus();
    if (sleepSignalConnected_)
        system.disconnect(
            kLogindService, kManagerPath, kManagerInterface, kSleepSignal, this, SLOT(onPrepareForSleep(bool)));
    if (sessionSignalConnected_)
        system.disconnect(kLogindService, kSessionPath, kPropertiesInterface, kPropertiesSignal, this,
            SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
    sleepSignalConnected_ = sessionSignalConnected_ = false;
}

void ActiveOpenTracking::onPrepareForSleep(bool sleeping)
{
    // logind sends true before sleeping and false after waking, so only the wake starts the pause.
    if (!sleeping)
        noteSystemActivation();
}

void ActiveOpenTracking::onSessionPropertiesChanged(
    const QString& interfaceName, const QVariantMap& changed, const QStringList&)
{
    // A change without "Active" yields an invalid variant, which reads as false, so only a session
    // becoming active counts.
    if (interfaceName == QLatin1String("org.freedesktop.login1.Session")
        && changed.value(QStringLiteral("Active")).toBool())
        noteSystemActivation();
}

bool ActiveOpenTracking::eventFilter(QObject* watched, QEvent* event)
{
    // Each press reaches the filter once per widget it travels through; only
    // the window-system delivery to a window counts.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
        // The type test comes first, so only key presses are cast to QKeyEvent; mouse presses pass
        // false.
        if (watched->isWindowType())
            handleUserEvent(event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->isAutoRepeat());
        break;
    default:
        break;
    }
    // The base implementation returns false, so observed events still reach their receivers.
    return QObject::eventFilter(watched, event);
}

} // namespace vx
