#pragma once

#include "Features/Torrents/Import/AddTorrentConfirmationPresenting.h"
#include "Features/Torrents/Import/AddTorrentConfirmationWindowModel.h"
#include "Features/Torrents/Import/TorrentImportPreparationResult.h"
#include "Features/Torrents/Model/TorrentPreviewValues.h"
#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Shared/Analytics/AnalyticsEvent.h"
#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Concurrency/SharedTask.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vx {

class TorrentStore;

// Leads an import from one magnet link or `.torrent` file to the confirmation
// panel and from there to a new task: prepares drafts (file reads one after
// another, answered in the order asked), runs one confirmation session per open
// panel (folder choice, cancel, submit), keeps each panel's draft filled in from
// engine previews, and adds the confirmed draft through the task store.
//
// Main thread only. Sessions are keyed by their model's id, never by an
// address. Background work holds the controller through a QPointer and stops
// touching it once it is gone; the controller cancels nothing when destroyed.
class TorrentImportFlowController final : public QObject {
    Q_OBJECT

public:
    enum class Origin { MainWindow, ExternalOpen };

    // How a prepared draft is shown and how the flow reports back to its caller.
    struct Presentation {
        Origin origin = Origin::MainWindow;
        // True: the panel opens on a later turn of the event loop.
        bool defersWindowPresentation = false;
        // Run first when the user confirms.
        std::function<void()> initializeSessionIfNeeded;
        std::function<void(const TorrentTaskViewState&)> presentDuplicate;
        std::function<void(const QString& message)> presentError;
    };

    using SessionID = AddTorrentConfirmationWindowModel::ID;

    using FileDraftMaker = std::function<QCoro::Task<std::optional<TorrentImportDraft>>(
        QUrl fileURL, QString downloadPath, CancellationToken cancellation)>;
    using MagnetPreviewer
        = std::function<QCoro::Task<std::optional<TorrentPreviewDetails>>(QString link, double timeoutSeconds)>;
    using SwarmProber
        = std::function<QCoro::Task<std::optional<TorrentSwarmDetails>>(QString filePath, double timeoutSeconds)>;
    // The folder the user chose, or none when they cancelled. `host` is the
    // session's panel, or none (then the chooser runs on its own).
    using FolderChooser = std::function<QCoro::Task<std::optional<QString>>(QWidget* host, QString startFolder)>;
    // True when the whole time passed, false when cancelled first.
    using Pause = std::function<QCoro::Task<bool>(std::chrono::milliseconds, CancellationToken)>;

    struct Dependencies {
        // Not owned; outlives the controller. None: panels are never shown.
        AddTorrentConfirmationPresenting* presenter = nullptr;
        std::function<void()> showMainWindow;
        FolderChooser chooseDownloadFolder; // none: the folder never changes
        // The cleaned path of a folder chosen for one task; DownloadPathManager when empty.
        std::function<QString(const QString&)> authorizeDownloadDirectory;
        // The shared analytics service when empty.
        std::function<void(AnalyticsEvent, const AnalyticsParameters&)> logEvent;
        // Seams over the store's engine; the store's own when empty.
        FileDraftMaker makeFileDraft;
        MagnetPreviewer previewMagnetLink;
        SwarmProber previewTorrentSwarm;
        Pause pause; // sleepFor when empty
    };

    // Times of the preview rounds (seconds).
    static constexpr double kFirstMagnetTimeout = 15;
    static constexpr double kLaterMagnetTimeout = 6;
    static constexpr double kFirstSwarmTimeout = 8;
    static constexpr double kLaterSwarmTimeout = 5;
    static constexpr std::chrono::milliseconds kRoundPause { 5000 };

    TorrentImportFlowController(TorrentStore& store, Dependencies dependencies, QObject* parent = nullptr);
    ~TorrentImportFlowController() override;

    // --- preparation --------------------------------------------------------------------
    // Never waits and never reads the disk.
    TorrentImportPreparationResult prepareDraftFromLink(const QString& text, const QString& downloadPath);
    QCoro::Task<TorrentImportPreparationResult> prepareDraftFromFile(
        QUrl fileURL, QString downloadPath, CancellationToken cancellation = {});
    // Completions run later on the main thread, at most once each, in enqueue
    // order; at most one file is read at a time.
    SharedTask<void> enqueueFilePreparation(QUrl fileURL, QString downloadPath,
        std::function<void(const TorrentImportPreparationResult&)> completion);
    // Abandons every pending preparation: none calls its completion. The next
    // file enqueued still waits for a read that was already running.
    void cancelFilePreparations();
    int pendingFilePreparationCount() const { return int(filePreparations_.size()); }
    bool hasFilePreparationTail() const { return filePreparationTail_.isValid(); }
    // Fills in the folder of open drafts that have none.
    void applyDownloadPath(const QString& path);

    // --- confirmation sessions -------------------------------------------------------------
    void present(const TorrentImportDraft& draft, Presentation presentation);
    QList<SessionID> sessionIDs() const { return sessions_.keys(); }
    std::shared_ptr<AddTorrentConfirmationWindowModel> model(SessionID id) const;
    QCoro::Task<> chooseDownloadFolder(SessionID id);
    void dismissSession(SessionID id);
    // The panel has closed: the session ends, its metadata probing and a
    // submission not yet at the engine are cancelled.
    void clearSession(SessionID id);
    QCoro::Task<> submitSessionAfterRefreshingAvailableSpace(SessionID id);

    // --- adds -------------------------------------------------------------------------------
    // The new task's id, or none; a failure has been reported through
    // `presentation.presentError` unless the add was cancelled by `cancellation`.
    QCoro::Task<std::optional<TorrentTaskID>> addImport(
        TorrentImportDraft draft, Presentation presentation, CancellationToken cancellation = {});
    // "video", "audio", "software", "image" or "other".
    static QString analyticsFileCategory(const TorrentImportDraft& draft);
    // "torrent_file", "magnet", "remote_url" or "none".
    static QString sourceLabel(const TorrentImportDraft& draft);

private:
    struct Session {
        SessionID id;
        std::shared_ptr<AddTorrentConfirmationWindowModel> model;
        Presentation presentation;
        SharedTask<void> metadataTask;
        quint64 metadataRequestID = 0;
        CancellationSource submission;
    };

    Session* session(SessionID id);
    std::optional<TorrentTaskViewState> duplicateOf(const TorrentImportDraft& draft) const;
    std::optional<qint64> cachedAvailableSpace(const QString& path) const;
    void logEvent(AnalyticsEvent event, const AnalyticsParameters& parameters) const;
    QString originName(Origin origin, const QString& suffix) const;
    void showWindow(SessionID id);
    void configureCallbacks(SessionID id);
    void refreshAvailableSpace(SessionID id, const QString& path);
    QCoro::Task<> runRefreshAvailableSpace(SessionID id, QString path);
    void resolveMetadataIfNeeded(const TorrentImportDraft& draft, SessionID id);
    QCoro::Task<> resolveMagnet(QString link, SessionID id, quint64 requestID, CancellationToken cancellation);
    QCoro::Task<> resolveSwarm(QUrl fileURL, SessionID id, quint64 requestID, CancellationToken cancellation);
    bool isCurrentRound(SessionID id, quint64 requestID, const CancellationToken& cancellation);
    QCoro::Task<> runFilePreparation(QUuid entry, SharedTask<void> predecessor, QUrl fileURL, QString downloadPath,
        std::function<void(const TorrentImportPreparationResult&)> completion, CancellationToken cancellation);
    void finishFilePreparation(QUuid entry);
    std::optional<QString> persistedGUID(const TorrentTaskID& id) const;

    TorrentStore& store_;
    Dependencies dependencies_;
    QHash<SessionID, Session> sessions_;
    QHash<QUuid, SharedTask<void>> filePreparations_;
    SharedTask<void> filePreparationTail_;
    // The last read that cancelFilePreparations() abandoned while it still ran.
    SharedTask<void> cancelledTail_;
    quint64 nextMetadataRequestID_ = 0;
};

} // namespace vx
