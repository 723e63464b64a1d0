#pragma once

#include "Features/Torrents/Views/TaskWindows/ShareTorrentPanelContent.h"

#include "Shared/UI/Windows/EscapeClosableWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace vx {

class TorrentStore;

// What the share window shows: the task last shared, its message and link.
// Empty until the first presentation that had a link. Main thread only.
class ShareTorrentWindowModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString torrentID READ torrentID NOTIFY torrentIDChanged)
    Q_PROPERTY(QString shareMessage READ shareMessage NOTIFY shareMessageChanged)
    Q_PROPERTY(QString shareLink READ shareLink NOTIFY shareLinkChanged)
public:
    using QObject::QObject;

    const QString& torrentID() const { return torrentID_; }
    const QString& shareMessage() const { return shareMessage_; }
    const QString& shareLink() const { return shareLink_; }
    void setTorrentID(const QString& value);
    void setShareMessage(const QString& value);
    void setShareLink(const QString& value);

Q_SIGNALS:
    void torrentIDChanged();
    void shareMessageChanged();
    void shareLinkChanged();

private:
    QString torrentID_;
    QString shareMessage_;
    QString shareLink_;
};

// The one share window: a task's link to the web player with a short message,
// copied to the clipboard with or without the message. The window is made by
// the first presentation that has a link and kept, hidden when closed, for
// the whole run; each presentation shows it with new content, centred again.
// Main thread only.
class ShareTorrentWindowPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr int contentWidth = 400;
    static constexpr int contentHeight = 358;

    struct Services {
        // Usage events of the window and its copy buttons; empty: AnalyticsService::shared().
        ShareTorrentPanelContent::LogEvent logEvent;
    };

    // The application's instance, made on first use.
    static ShareTorrentWindowPresenter& shared();

    explicit ShareTorrentWindowPresenter(Services services = {}, QObject* parent = nullptr);
    ~ShareTorrentWindowPresenter() override;

    // False when the store has no link for the task: then one warning is
    // logged and nothing else changes (the caller tells the user).
    bool present(const QString& torrentID, TorrentStore& store);

    ShareTorrentWindowModel& model() { return model_; }
    // None until the first successful presentation.
    EscapeClosableWindow* window() const { return window_; }
    ShareTorrentPanelContent* panel() const { return panel_; }
    static QString localizedTitle();

private:
    EscapeClosableWindow* makeWindowIfNeeded();
    void logEvent(AnalyticsEvent event, const AnalyticsParameters& parameters) const;

    Services services_;
    ShareTorrentWindowModel model_;
    QPointer<EscapeClosableWindow> window_;
    QPointer<QWidget> root_;
    QPointer<ShareTorrentPanelContent> panel_;
};

} // namespace vx
