#pragma once

#include "Features/Torrents/Model/TorrentEditDownloadDraft.h"
#include "Features/Torrents/Model/TorrentImportStartMode.h"
#include "Features/Torrents/Views/AddTorrent/TorrentStartModePickerPopupContent.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadWindow.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadWindowModel.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QUuid>

#include <functional>
#include <optional>

namespace vx {

class EditDownloadPanelContent;

// Owns the one edit-download window, its model and its start-mode popup for
// the whole run: the task list's "Edit Download" and the task-info window's
// action both come here. Presenting for another task reuses the window with a
// fresh root view. Main thread only.
//
// The start-mode popup is an overlay raised inside the window (a Wayland
// client cannot put a window at a screen position). While it is shown the
// presenter filters the application's events: a mouse press outside the
// popup and its field closes it (the press still reaches its target), and
// Escape closes the popup before the window.
class EditDownloadWindowPresenter : public QObject {
    Q_OBJECT
public:
    using Completion = EditDownloadWindowModel::Completion;
    using Clock = std::function<QDateTime()>;
    // Asks for a folder, window-modal on `host`; none when cancelled.
    using FolderChooser = std::function<QCoro::Task<std::optional<QString>>(QWidget* host, QString startFolder)>;

    struct Services {
        Clock clock; // the system clock when empty
        FolderChooser chooseFolder; // the folder dialog with a "Choose" button when empty
    };

    // The application's instance, made on first use and destroyed with the QApplication.
    static EditDownloadWindowPresenter& shared();

    explicit EditDownloadWindowPresenter(Services services = {}, QObject* parent = nullptr);
    ~EditDownloadWindowPresenter() override;

    // Returns at once; the window shows once the task's file details are
    // reloaded and its draft is made. A later call supersedes one still
    // loading. `onCompletion` receives the result of each Apply (updated,
    // noChanges or failed) and then shows the toasts itself. `openerToasts`
    // shows the result of a verification started here, which closes the
    // window: the user is back in the opener by the time it ends.
    void present(
        const QString& taskID, TorrentStore* store, Completion onCompletion = {}, ShowToastAction openerToasts = {});
    void close();

    void refreshAvailableSpace(const QString& path);
    // Asks for the content size of the panel's state; requests of one turn
    // of the event loop end in one resize to the last size asked for.
    void updateWindowSize(bool showsInsufficientSpace, bool showsSchedule, bool animated);
    // The folder chooser of the panel's "Download to" field.
    void chooseDownloadFolder();
    void applyChosenFolder(const QString& path);
    void showStartPicker(const QRect& anchorRectInScreen);
    void closeStartPicker();
    // The popup's choice.
    void selectStartMode(TorrentImportStartMode mode);

    // The folder is another than the task's and its known free space is below
    // the selected size; keeping the original folder never counts.
    static bool hasInsufficientSpace(
        const std::optional<TorrentEditDownloadDraft>& draft, std::optional<qint64> availableSpaceBytes);
    bool hasInsufficientSpace() const;
    // 480 x 572, + 44 with insufficient space, + 52 for a scheduled start.
    static QSize contentSize(bool showsInsufficientSpace, bool showsSchedule);
    QSize preferredContentSize() const;

    QDateTime now() const { return clock_(); }
    EditDownloadWindowModel* model() const { return model_; }
    // None before the first presentation.
    EditDownloadWindow* window() const { return window_; }
    EditDownloadPanelContent* panel() const;
    TorrentStartModePickerPopupContent* startPickerPopup() const { return startPicker_; }
    bool hasPendingWindowSize() const { return pendingWindowSize_.has_value(); }
    bool filtersApplicationEvents() const { return filteringEvents_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PendingWindowSize {
        QUuid token;
        QSize contentSize;
        bool animated = false;
    };

    static QCoro::Task<> runPresentation(QPointer<EditDownloadWindowPresenter> self, QPointer<TorrentStore> store,
        quint64 generation, QString taskID, Completion onCompletion, ShowToastAction openerToasts);
    static QCoro::Task<> readAvailableSpace(
        QPointer<EditDownloadWindowPresenter> self, quint64 generation, QString path);
    static QCoro::Task<> runFolderChooser(QPointer<EditDownloadWindowPresenter> self, QString startFolder);
    void showWindow(const TorrentEditDownloadDraft& draft, const QString& taskID, TorrentStore* store,
        Completion onCompletion, ShowToastAction openerToasts);
    EditDownloadWindow* makeWindowIfNeeded();
    void applyPendingWindowSize(QUuid token, QPointer<EditDownloadWindow> window);
    void resizeWindow(EditDownloadWindow* window, QSize contentSize);
    void windowWillClose();
    // No apply, space read, error, alert or start picker under way.
    void clearTransientState();
    void cancelPresentation() { ++presentationGeneration_; }
    void cancelAvailableSpaceRefresh() { ++availableSpaceGeneration_; }
    void installEventFilterIfNeeded();
    void removeEventFilter();

    Clock clock_;
    FolderChooser chooseFolder_;
    EditDownloadWindowModel* model_;
    QPointer<EditDownloadWindow> window_;
    std::optional<PendingWindowSize> pendingWindowSize_;
    // A running presentation or free-space read goes on only while its number is current.
    quint64 presentationGeneration_ = 0;
    quint64 availableSpaceGeneration_ = 0;
    QPointer<TorrentStartModePickerPopupContent> startPicker_;
    QRect startPickerAnchorRect_; // screen coordinates, as given
    QPoint startPickerAnchorInWindow_;
    bool filteringEvents_ = false;
    bool choosingFolder_ = false;
};

} // namespace vx
