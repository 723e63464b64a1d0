#pragma once

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Model/TorrentEditDownloadDraft.h"
#include "Shared/UI/Toasts/ToastHost.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

class QAbstractButton;
class QAbstractItemModel;
class QLabel;
class QListView;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace vx {

class AddTorrentSheetText;

// The task-info window's content: the Details and Logs tabs over one card.
//
// It keeps no copy of the task: every publication of the store, and while it is
// shown every tick of the store's one-second refresh and every new entry of the
// task's log, redraws it from `TorrentStore::taskInfo`, the task's file list and
// its log, so its figures, elapsed time, state, files, button states and log
// follow the task live, whatever its state. While it is shown it
// keeps the store's one-second file-list observation of its task running and
// renews it once a minute and whenever the engine session starts, so that an
// observation ended by a session restart or by another window's stop does not
// leave the file list frozen. Main thread only.
class TaskInfoPanelContent : public QWidget {
    Q_OBJECT
public:
    enum class Tab { Details, Logs };
    static const std::array<Tab, 2>& allTabs(); // in the tab control's order
    static QString rawValue(Tab tab); // "Details", "Logs": also the title's key
    static std::optional<Tab> tabFromRawValue(const QString& raw); // exact raw values only

    using EditDownloadCompletion = std::function<void(TorrentEditDownloadApplyResult)>;
    // `openerToasts`: this window's toasts, for results the edit-download
    // window tells after it has closed.
    using PresentEditDownload = std::function<void(const QString& torrentID, TorrentStore& store,
        EditDownloadCompletion onCompletion, ShowToastAction openerToasts)>;

    struct Services {
        // Opens the edit-download window; empty: "Edit Download" does nothing.
        PresentEditDownload presentEditDownload;
        // How often the file-list observation is renewed while shown.
        std::chrono::milliseconds fileObservationWake { std::chrono::minutes(1) };
    };

    explicit TaskInfoPanelContent(Services services, QWidget* parent = nullptr);
    ~TaskInfoPanelContent() override;

    // Shows another (or the same) task; the selected tab stays.
    void setTask(TorrentStore* store, const QString& torrentID);
    TorrentStore* store() const { return store_; }
    const QString& torrentID() const { return torrentID_; }
    void setPresentEditDownload(PresentEditDownload present) { services_.presentEditDownload = std::move(present); }

    Tab selectedTab() const { return selectedTab_; }
    void setSelectedTab(Tab tab);

    // The Details tab as drawn, for tests and the gallery.
    bool showsTaskInfo() const; // false: "Task information is not available."
    // The value of the cell with this English label; none when the cell is blank.
    std::optional<QString> detailValue(const QString& englishLabel) const;
    QString taskName() const;
    QString stateTitle() const;
    QString savePath() const; // in full
    bool showsFiles() const;
    QString filesTitle() const;
    QAbstractItemModel* fileModel() const;
    QListView* fileList() const { return fileList_; }
    QAbstractButton* editDownloadButton() const { return editDownloadButton_; }
    QAbstractButton* retryConnectionButton() const { return retryButton_; }
    QAbstractButton* verifyDownloadedFilesButton() const { return verifyButton_; }
    QAbstractButton* tabButton(Tab tab) const;
    // The open verification confirmation, if any.
    QMessageBox* verificationAlert() const { return verificationAlert_; }
    const std::optional<QString>& pendingVerificationTorrentID() const { return pendingVerificationTorrentID_; }
    // The Logs tab's rows as "time  message".
    QStringList logLines() const;
    bool isObservingFiles() const;

    // The actions of the Details tab's buttons.
    void editDownload();
    void retryConnection();
    void requestVerification();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct DetailCell;
    class FileListModel;
    class SegmentButton;

    QWidget* buildDetails();
    QWidget* buildFilesSection();
    QWidget* buildLogs();
    DetailCell* addCell(QLayout* row, const QString& englishLabel);
    void refresh();
    void refreshLogs();
    void retranslate();
    void applyAppearance();
    void startFileObservation();
    void renewFileObservation();
    void observeFiles();
    void stopFileObservation();
    void answerVerification(bool confirmed);

    Services services_;
    QPointer<TorrentStore> store_;
    QString torrentID_;
    Tab selectedTab_ = Tab::Details;
    std::optional<QString> pendingVerificationTorrentID_;
    QPointer<QMessageBox> verificationAlert_;
    std::function<void()> stopObservation_;
    bool observing_ = false;
    // The last observation was refused (no session or no such task yet): the
    // first publication that has both starts it.
    bool observationRefused_ = false;
    QTimer* wakeTimer_;
    QList<QMetaObject::Connection> storeConnections_;

    std::array<SegmentButton*, 2> tabButtons_ {};
    QStackedWidget* pages_ = nullptr;
    QStackedWidget* detailsStack_ = nullptr;
    QLabel* unavailable_ = nullptr;
    QScrollArea* detailsScroll_ = nullptr;
    AddTorrentSheetText* nameTitle_ = nullptr;
    AddTorrentSheetText* stateTitle_ = nullptr;
    AddTorrentSheetText* name_ = nullptr;
    AddTorrentSheetText* savedAsTitle_ = nullptr;
    QWidget* savePath_ = nullptr;
    QAbstractButton* editDownloadButton_ = nullptr;
    std::vector<std::unique_ptr<DetailCell>> cells_;
    QWidget* filesSection_ = nullptr;
    AddTorrentSheetText* filesTitle_ = nullptr;
    AddTorrentSheetText* progressTitle_ = nullptr;
    FileListModel* fileModel_ = nullptr;
    QListView* fileList_ = nullptr;
    QAbstractButton* retryButton_ = nullptr;
    QAbstractButton* verifyButton_ = nullptr;
    QScrollArea* logsScroll_ = nullptr;
    QVBoxLayout* logRows_ = nullptr;
    QList<std::pair<QDateTime, QString>> shownLogEntries_;
    std::optional<TorrentState> shownState_;
};

} // namespace vx
