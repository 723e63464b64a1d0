#pragma once

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Model/TorrentEditDownloadDraft.h"
#include "Shared/UI/Toasts/ToastHost.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace vx {

// The state of the one edit-download window: the draft being edited and the
// flags the panel draws from. Each property has its own change signal, sent
// only when the value really changes. Main thread only.
class EditDownloadWindowModel : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(TorrentEditDownloadApplyResult)>;

    explicit EditDownloadWindowModel(QObject* parent = nullptr);

    const std::optional<TorrentEditDownloadDraft>& draft() const { return draft_; }
    void setDraft(std::optional<TorrentEditDownloadDraft> draft);
    // Edits the draft in place and publishes it once; nothing without a draft.
    void updateDraft(const std::function<void(TorrentEditDownloadDraft&)>& change);

    std::optional<qint64> availableSpaceBytes() const { return availableSpaceBytes_; }
    void setAvailableSpaceBytes(std::optional<qint64> bytes);
    bool isRefreshingSpace() const { return isRefreshingSpace_; }
    void setRefreshingSpace(bool refreshing);
    bool isApplying() const { return isApplying_; }
    void setApplying(bool applying);
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<QString> message);
    bool isShowingMissingDownloadedFileAlert() const { return isShowingMissingDownloadedFileAlert_; }
    void setShowingMissingDownloadedFileAlert(bool showing);
    bool isShowingVerifyDownloadedFilesConfirmation() const { return isShowingVerifyDownloadedFilesConfirmation_; }
    void setShowingVerifyDownloadedFilesConfirmation(bool showing);
    bool isShowingStartPicker() const { return isShowingStartPicker_; }
    void setShowingStartPicker(bool showing);

    // The store the window edits; held weakly, so a window outliving it does nothing.
    TorrentStore* store() const { return store_; }
    void setStore(TorrentStore* store) { store_ = store; }
    // The opener's callback for apply results; empty: the window shows its own toasts.
    const Completion& onCompletion() const { return onCompletion_; }
    void setOnCompletion(Completion completion) { onCompletion_ = std::move(completion); }
    // The opener's toasts: where a verification's result is told once the
    // window has closed for it; empty: the window's own.
    const ShowToastAction& openerToasts() const { return openerToasts_; }
    void setOpenerToasts(ShowToastAction toasts) { openerToasts_ = std::move(toasts); }

    // A new value per presentation. An apply remembers the one it was pressed
    // under: its outcome changes the window only while that presentation is
    // still the one shown, and always reaches the callback of that presentation.
    QUuid presentationToken() const { return presentationToken_; }
    void setPresentationToken(QUuid token) { presentationToken_ = token; }

Q_SIGNALS:
    void draftChanged();
    void availableSpaceBytesChanged();
    void isRefreshingSpaceChanged();
    void isApplyingChanged();
    void errorMessageChanged();
    void isShowingMissingDownloadedFileAlertChanged();
    void isShowingVerifyDownloadedFilesConfirmationChanged();
    void isShowingStartPickerChanged();

private:
    std::optional<TorrentEditDownloadDraft> draft_;
    std::optional<qint64> availableSpaceBytes_;
    bool isRefreshingSpace_ = false;
    bool isApplying_ = false;
    std::optional<QString> errorMessage_;
    bool isShowingMissingDownloadedFileAlert_ = false;
    bool isShowingVerifyDownloadedFilesConfirmation_ = false;
    bool isShowingStartPicker_ = false;
    QPointer<TorrentStore> store_;
    Completion onCompletion_;
    ShowToastAction openerToasts_;
    QUuid presentationToken_;
};

} // namespace vx
