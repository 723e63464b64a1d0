#pragma once

#include "Features/Torrents/Views/TaskWindows/TaskInfoPanelContent.h"

#include "Shared/UI/Windows/EscapeClosableWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace vx {

class TorrentStore;

// Which task the task-info window shows, and the store it reads (held weakly).
// Setting the id always announces it, even when it is the same. Main thread only.
class TaskInfoWindowModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString torrentID READ torrentID NOTIFY torrentIDChanged)
public:
    using QObject::QObject;

    const QString& torrentID() const { return torrentID_; }
    void setTorrentID(const QString& value);
    TorrentStore* store() const { return store_; }
    void setStore(TorrentStore* store);

Q_SIGNALS:
    void torrentIDChanged();
    void storeChanged();

private:
    QString torrentID_;
    QPointer<TorrentStore> store_;
};

// The one task-info window: a task's details, files and log. Made by the first
// presentation and kept, hidden when closed, for the whole run; presenting
// another task reuses it (the selected tab stays), centred again and brought
// to the front. It follows a change of the in-app language, title included.
// Main thread only.
class TaskInfoWindowPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr int contentWidth = 520;
    static constexpr int contentHeight = 620;
    static constexpr int minimumContentWidth = 420;
    static constexpr int minimumContentHeight = 560;

    using Services = TaskInfoPanelContent::Services;

    // The application's instance, made on first use; the composition hands it
    // the edit-download window with setPresentEditDownload().
    static TaskInfoWindowPresenter& shared();

    explicit TaskInfoWindowPresenter(Services services = {}, QObject* parent = nullptr);
    ~TaskInfoWindowPresenter() override;

    void present(const QString& torrentID, TorrentStore& store);
    void setPresentEditDownload(TaskInfoPanelContent::PresentEditDownload present);

    TaskInfoWindowModel& model() { return model_; }
    // None until the first presentation.
    EscapeClosableWindow* window() const { return window_; }
    TaskInfoPanelContent* panel() const { return panel_; }
    static QString localizedTitle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EscapeClosableWindow* makeWindowIfNeeded();
    void showModel();

    Services services_;
    TaskInfoWindowModel model_;
    QPointer<EscapeClosableWindow> window_;
    QPointer<TaskInfoPanelContent> panel_;
};

} // namespace vx
