/*
 * Turns lists of task names into desktop notifications and sends them as asynchronous D-Bus calls.
 * The task layer comes in through the adapter, which moves to the main thread and calls one of the
 * two post methods; both end in post(), which checks the setting, builds the content, sends it and
 * reports the outcome as a log line and postFinished. The startup check in configureIfNeeded() is
 * a separate path, and posting does not depend on it. Replies come back through watchers parented
 * to the manager, so they are handled only while it lives.
 */
#include "Shared/Platform/Notifications/SystemNotificationManager.h"

#include "Shared/Config/AppBrand.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QThread>
#include <QUuid>

namespace vx {

namespace {
    const QString kService = QStringLiteral("org.freedesktop.Notifications");
    const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

    // Only the UUID is put in upper case; the prefix keeps its spelling, so an identifier can
    // still be matched against the prefix constants.
    QString newIdentifier(const char* prefix)
    {
        return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    }

    // Shorter lists come out whole. The limit of 3 belongs together with the "n <= 3" and "n - 3"
    // in the two content builders; change them as one.
    QString namesText(const QStringList& names)
    {
        return names.mid(0, 3).join(QStringLiteral(", "));
    }

    // Runs the work at once when there is no application object or the caller is already on its
    // thread. Otherwise the work is queued and this returns before it has run, so the work must
    // own copies of whatever it needs from the caller.
    void runOnMainThread(std::function<void()> work)
    {
        auto* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread())
            work();
        else
            QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    }
} // namespace

SystemNotificationManager::SystemNotificationManager(std::shared_ptr<UserDefaults> defaults, QDBusConnection connection,
    QString applicationName, QString desktopEntry, QObject* parent)
    : QObject(parent)
    , defaults_(std::move(defaults))
    , connection_(std::move(connection))
    , applicationName_(std::move(applicationName))
    , desktopEntry_(std::move(desktopEntry))
{
}

SystemNotificationManager& SystemNotificationManager::shared()
{
    // Never deleted, so it is not torn down during static destruction at exit. The settings store
    // is taken at the first call and kept; a missing bundle identifier becomes an empty desktop
    // entry.
    static SystemNotificationManager* manager
        = new SystemNotificationManager(AppRuntimeEnvironment::shared().userDefaults, QDBusConnection::sessionBus(),
            AppBrand::displayName(), InfoBundle::main().bundleIdentifier().value_or(QString()));
    return *manager;
}

bool SystemNotificationManager::notificationsEnabled() const
{
    // Without a settings store notifications count as on. The setting is read on every call, so a
    // change applies from the next post.
    return !defaults_ || defaults_->value(QString::fromLatin1(settingKey), true).toBool();
}

void SystemNotificationManager::configureIfNeeded()
{
    if (hasConfigured_)
        return;
    // Set before the setting is read: a first call with notifications off uses up the one attempt,
    // and after that only a direct requestAuthorization() runs the check.
    hasConfigured_ = true;
    if (notificationsEnabled())
        requestAuthorization();
}

void SystemNotificationManager::requestAuthorization()
{
    // The freedesktop service asks no permission; a service that answers is the
    // nearest thing to "granted".
    if (!connection_.isConnected()) {
        LogManager::error(QStringLiteral("[App] Failed to request notification authorization error=")
                + QStringLiteral("No D-Bus session bus is available"),
            LogCategory::App);
        return;
    }
    // Any harmless call that needs an answer would do; the returned capability list is not looked
    // at.
    const QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher* finished) {
        // Deleted later, not here, because this runs inside the watcher's own signal.
        finished->deleteLater();
        const QDBusPendingReply<QStringList> reply = *finished;
        // ServiceUnknown means that no notification service is there to answer, which counts as
        // "denied" below. Other errors leave the question open and are logged as failures.
        if (reply.isError() && reply.error().type() != QDBusError::ServiceUnknown) {
            LogManager::error(
                QStringLiteral("[App] Failed to request notification authorization error=") + reply.error().message(),
                LogCategory::App);
            return;
        }
        LogManager::info(QStringLiteral("[App] Notification authorization ")
                + (reply.isError() ? QStringLiteral("denied") : QStringLiteral("granted")),
            LogCategory::App);
    });
}

// Works in one pass over the source characters, so the ampersands it writes are not escaped again:
// "A&B" becomes "A&amp;B". Escaping a text twice would show the entities to the user.
QString SystemNotificationManager::escapeMarkup(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            escaped.append(QStringLiteral("&amp;"));
        else if (c == u'<')
            escaped.append(QStringLiteral("&lt;"));
        else if (c == u'>')
            escaped.append(QStringLiteral("&gt;"));
        else
            escaped.append(c);
    }
    return escaped;
}

// Names go in unescaped; post() escapes the finished body. Five names A to E give the subtitle "5
// tasks finished downloading." and the body "Tasks [A, B, C] and 2 more completed downloading."
// post() turns an empty list away beforehand; here it would read "Tasks []".
SystemNotificationContent SystemNotificationManager::downloadCompletedContent(const QStringList& names)
{
    const qsizetype n = names.size();
    SystemNotificationContent content;
    content.identifier = newIdentifier(downloadCompletedPrefix);
    content.title
        = localizedText(n == 1 ? QStringLiteral("Download Completed") : QStringLiteral("Downloads Completed"));
    content.subtitle = n == 1 ? localizedText(QStringLiteral("1 task finished downloading."))
                              : QString::number(n) + QStringLiteral(" tasks finished downloading.");
    if (n == 1)
        content.body = QStringLiteral("Task [") + names.first() + QStringLiteral("] completed downloading.");
    else if (n <= 3)
        content.body = QStringLiteral("Tasks [") + namesText(names) + QStringLiteral("] completed downloading.");
    else
        content.body = QStringLiteral("Tasks [") + namesText(names) + QStringLiteral("] and ") + QString::number(n - 3)
            + QStringLiteral(" more completed downloading.");
    return content;
}

// Same split by count as for completed downloads, but title and subtitle do not depend on the
// count.
SystemNotificationContent SystemNotificationManager::insufficientDiskSpaceContent(const QStringList& names)
{
    const qsizetype n = names.size();
    SystemNotificationContent content;
    content.identifier = newIdentifier(insufficientDiskSpacePrefix);
    content.title = localizedText(QStringLiteral("Insufficient Disk Space"));
    content.subtitle = localizedText(QStringLiteral("All downloads have been paused due to insufficient disk space."));
    if (n == 1)
        content.body = QStringLiteral("Task [") + names.first()
            + QStringLiteral("] was paused because disk space is insufficient.");
    else if (n <= 3)
        content.body = QStringLiteral("Tasks [") + namesText(names)
            + QStringLiteral("] were paused because disk space is insufficient.");
    else
        content.body = QStringLiteral("Tasks [") + namesText(names) + QStringLiteral("] and ") + QString::number(n - 3)
            + QStringLiteral(" more were paused because disk space is insufficient.");
    return content;
}

void SystemNotificationManager::postDownloadCompletedNotification(const QStringList& taskNames)
{
    post(Kind::DownloadCompleted, taskNames);
}

void SystemNotificationManager::postInsufficientDiskSpaceNotification(const QStringList& taskNames)
{
    post(Kind::InsufficientDiskSpace, taskNames);
}

void SystemNotificationManager::post(Kind kind, const QStringList& taskNames)
{
    // Leaves without a log line or postFinished, so a caller must not wait for the signal after
    // every post.
    if (taskNames.isEmpty() || !notificationsEnabled())
        return;
    const bool completed = kind == Kind::DownloadCompleted;
    const SystemNotificationContent content
        = completed ? downloadCompletedContent(taskNames) : insufficientDiskSpaceContent(taskNames);
    const QString successText = completed
        ? QStringLiteral("[App] Scheduled download completed notification taskCount=")
        : QStringLiteral("[App] Scheduled insufficient disk space notification taskCount=");
    const QString failureText = completed
        ? QStringLiteral("[App] Failed to schedule download completed notification error=")
        : QStringLiteral("[App] Failed to schedule insufficient disk space notification error=");
    const qsizetype count = taskNames.size();

    if (!connection_.isConnected()) {
        LogManager::error(failureText + QStringLiteral("No D-Bus session bus is available; ") + content.title + u' '
                + content.subtitle + u' ' + content.body,
            LogCategory::App);
        // Emitted before post() returns, whereas with a bus the signal comes later from the event
        // loop. Listeners must be connected before posting.
        Q_EMIT postFinished(content.identifier, false);
        return;
    }

    // The summary carries the title; the body the subtitle and the text, with
    // task names escaped because servers render markup there.
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), desktopEntry_);
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    // Carries our own identifier along, since the service numbers notifications itself and that
    // number is not kept.
    hints.insert(QStringLiteral("x-vendrel-identifier"), content.identifier);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Order and types must match the Notify signature, hence the explicit uint and int. The 0
    // replaces no earlier notification, the empty list offers no actions and -1 leaves the display
    // time to the server. The title stays unescaped because markup applies to the body only.
    call << applicationName_ << uint(0) << desktopEntry_ << content.title
         << escapeMarkup(content.subtitle + u'\n' + content.body) << QStringList() << hints << int(-1);

    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
    // Everything but the manager is captured by value, because the locals of post() are gone when
    // the reply arrives.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, successText, failureText, count, identifier = content.identifier](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusPendingReply<uint> reply = *finished;
            if (reply.isError()) {
                LogManager::error(failureText + reply.error().message(), LogCategory::App);
                Q_EMIT postFinished(identifier, false);
                return;
            }
            LogManager::info(successText + QString::number(count), LogCategory::App);
            Q_EMIT postFinished(identifier, true);
        });
}

SystemTorrentNotificationAdapter::SystemTorrentNotificationAdapter(SystemNotificationManager* manager)
    : manager_(manager)
{
}

// Looked up at each use and not in the constructor: called from within runOnMainThread, the first
// use creates the shared manager on the main thread when an application object exists.
SystemNotificationManager& SystemTorrentNotificationAdapter::manager() const
{
    return manager_ ? *manager_ : SystemNotificationManager::shared();
}

// The names are copied into the work, but the adapter is captured by pointer and must outlive any
// queued call.
void SystemTorrentNotificationAdapter::notifyDownloadsCompleted(const QStringList& taskNames)
{
    runOnMainThread([this, taskNames] { manager().postDownloadCompletedNotification(taskNames); });
}

void SystemTorrentNotificationAdapter::notifyInsufficientDiskSpace(const QStringList& taskNames)
{
    runOnMainThread([this, taskNames] { manager().postInsufficientDiskSpaceNotification(taskNames); });
}

} // namespace vx
