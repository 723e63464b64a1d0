#pragma once

#include "Features/Torrents/Import/ImportAlertPresenting.h"
#include "Features/Torrents/Import/TorrentImportFlowController.h"
#include "Shared/Platform/Neighbours/ExternalImportInterfaces.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

namespace vx {

class TorrentStore;

// The entry for torrents that reach the application from outside the main
// window's own controls: files and magnet links opened with the application,
// links pasted into the main window and links the clipboard monitor finds.
// Keeps what it can import (at most 10 per batch, after asking), sends each
// item through its own flow controller, presents ready drafts as external
// opens, turns duplicates and failures into alerts, and makes sure the torrent
// session gets started. Drops on the main window do not come here.
//
// One instance for the whole run (installShared()/shared()). Main thread only.
class ExternalImportCoordinator final : public QObject, public ExternalImportHandling {
    Q_OBJECT

public:
    static constexpr int kBatchLimit = 10;

    struct Dependencies {
        ImportAlertPresenting* alerts = nullptr; // not owned; none: alerts are only logged
        std::function<void()> showMainWindow;
        // The folder new drafts start in; DownloadPathManager's stored one when empty.
        std::function<QString()> downloadPath;
        // True in test environments without a torrent session; the runtime environment's when empty.
        std::function<bool()> disablesTorrentSession;
        // "batch_add_started"; the shared analytics service when empty.
        std::function<void(const QString& sourceType, qint64 itemCount)> logBatchAddStarted;
        // Tells the security scans that a hash was added again; the shared coordinator when empty.
        std::function<void(const QString& infoHash)> suppressAutomaticOutcomes;
        // The flow controller's own; its presenter is the confirmation panels'.
        TorrentImportFlowController::Dependencies flow;
    };

    ExternalImportCoordinator(TorrentStore& store, Dependencies dependencies, QObject* parent = nullptr);
    ~ExternalImportCoordinator() override;

    // installShared() is called once by the composition root; shared() before is a programming error.
    static void installShared(TorrentStore& store, Dependencies dependencies);
    static ExternalImportCoordinator& shared();
    static bool hasShared();

    // --- ExternalImportHandling -----------------------------------------------------------
    void handle(const QList<QUrl>& urls) override;
    void presentImportLimitConfirmation(std::function<void()> onConfirm) override;

    // At most kBatchLimit files and magnet links.
    void handleSupportedURLs(const QList<QUrl>& urls);
    // True when the URL was routed as a `.torrent` file or a magnet link.
    bool handleURL(const QUrl& url);
    void initializeSessionAfterInitialUIWork();
    void initializeSessionIfNeeded();
    void presentDuplicateTorrentAlert(const TorrentTaskViewState& task);
    void presentAlert(const QString& title, const QString& message, std::optional<QString> buttonTitle = std::nullopt,
        std::optional<QString> cancelButtonTitle = std::nullopt, std::function<void()> onConfirm = {},
        std::function<void()> onCancel = {});

    TorrentImportFlowController& importFlowController() { return *importFlowController_; }
    bool didScheduleSessionInitialization() const { return didScheduleSessionInitialization_; }

    enum class URLKind { TorrentFile, MagnetLink, Unsupported };
    static URLKind kindOf(const QUrl& url);
    // "torrent_file", "magnet", "remote_url" per URL; one value for all, else "mixed".
    static QString batchSourceType(const QList<QUrl>& urls);

private:
    TorrentImportFlowController::Presentation presentation();
    void routeLink(const QString& link);
    void handleFileResult(const TorrentImportPreparationResult& result);
    QString downloadPath() const;

    TorrentStore& store_;
    Dependencies dependencies_;
    std::unique_ptr<TorrentImportFlowController> importFlowController_;
    bool didScheduleSessionInitialization_ = false;
};

} // namespace vx
