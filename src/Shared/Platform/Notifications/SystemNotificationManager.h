#pragma once

#include "Shared/Platform/Notifications/TorrentNotificationing.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace vx {

class UserDefaults;

// The content of one desktop notification, before it goes on the bus.
struct SystemNotificationContent {
    QString identifier; // "download-completed-<UUID>" / "insufficient-disk-space-<UUID>"
    QString title;
    QString subtitle;
    QString body;
    friend bool operator==(const SystemNotificationContent&, const SystemNotificationContent&) = default;
};

// Announces completed downloads and downloads paused for lack of disk space
// through the freedesktop notification service (org.freedesktop.Notifications
// on the session bus). "notificationsEnabled" (absent = on) silences both.
// Without a session bus a notification becomes a log line and nothing fails.
// Main thread only; replies arrive on the main thread and only log.
class SystemNotificationManager : public QObject {
    Q_OBJECT
public:
    static constexpr const char* settingKey = "notificationsEnabled";
    static constexpr const char* downloadCompletedPrefix = "download-completed-";
    static constexpr const char* insufficientDiskSpacePrefix = "insufficient-disk-space-";

    // `applicationName` and `desktopEntry` (the application id) go with every notification.
    SystemNotificationManager(std::shared_ptr<UserDefaults> defaults, QDBusConnection connection,
        QString applicationName, QString desktopEntry, QObject* parent = nullptr);

    // Over the session bus, the runtime environment's settings and the running brand.
    static SystemNotificationManager& shared();

    // The first call asks for permission (here: checks the service answers) when
    // notifications are on; later calls do nothing.
    void configureIfNeeded();
    void requestAuthorization();
    bool hasConfigured() const { return hasConfigured_; }

    void postDownloadCompletedNotification(const QStringList& taskNames);
    void postInsufficientDiskSpaceNotification(const QStringList& taskNames);

    // What the two notifications say for a list of names (identifier included).
    static SystemNotificationContent downloadCompletedContent(const QStringList& taskNames);
    static SystemNotificationContent insufficientDiskSpaceContent(const QStringList& taskNames);
    // Notification servers render a subset of HTML in bodies.
    static QString escapeMarkup(const QString& text);

Q_SIGNALS:
    // After the service answered a post (or the post was logged without a bus).
    void postFinished(const QString& identifier, bool delivered);

private:
    enum class Kind { DownloadCompleted, InsufficientDiskSpace };
    void post(Kind kind, const QStringList& taskNames);
    bool notificationsEnabled() const;

    std::shared_ptr<UserDefaults> defaults_;
    QDBusConnection connection_;
    QString applicationName_;
    QString desktopEntry_;
    bool hasConfigured_ = false;
};

// The one TorrentNotificationing of the task layer: forwards to the shared manager
// (or the one given) on the main thread.
class SystemTorrentNotificationAdapter : public TorrentNotificationing {
public:
    explicit SystemTorrentNotificationAdapter(SystemNotificationManager* manager = nullptr);
    void notifyDownloadsCompleted(const QStringList& taskNames) override;
    void notifyInsufficientDiskSpace(const QStringList& taskNames) override;

private:
    SystemNotificationManager& manager() const;
    SystemNotificationManager* manager_;
};

} // namespace vx
