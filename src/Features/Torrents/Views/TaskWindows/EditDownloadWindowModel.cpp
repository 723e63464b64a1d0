/*
 * Holds the edit-download state and reports a change only when a new value differs from the stored
 * one. The setters hand their field, value and signal to one helper, which compares, stores and
 * then emits. Draft edits take the same path through a changed copy, so an edit of several fields
 * gives a single signal.
 */
#include "Features/Torrents/Views/TaskWindows/EditDownloadWindowModel.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"

namespace vx {

namespace {

    template <typename T, typename Signal> void assign(EditDownloadWindowModel* model, T& field, T value, Signal signal)
    {
        // For the optional values, none and zero differ: free space going from none to 0 is sent,
        // from none to none is not.
        if (field == value)
            return;
        // Stored before the signal goes out, so a slot that reads the model sees the new value.
        field = std::move(value);
        Q_EMIT(model->*signal)();
    }

} // namespace

EditDownloadWindowModel::EditDownloadWindowModel(QObject* parent)
    : QObject(parent)
{
}

void EditDownloadWindowModel::setDraft(std::optional<TorrentEditDownloadDraft> draft)
{
    assign(this, draft_, std::move(draft), &EditDownloadWindowModel::draftChanged);
}

void EditDownloadWindowModel::updateDraft(const std::function<void(TorrentEditDownloadDraft&)>& change)
{
    if (!draft_)
        return;
    // The change is made on a copy because setDraft compares with draft_: edited in place, the two
    // would be equal and no signal would follow.
    TorrentEditDownloadDraft edited = *draft_;
    change(edited);
    setDraft(std::move(edited));
}

void EditDownloadWindowModel::setAvailableSpaceBytes(std::optional<qint64> bytes)
{
    assign(this, availableSpaceBytes_, bytes, &EditDownloadWindowModel::availableSpaceBytesChanged);
}

void EditDownloadWindowModel::setRefreshingSpace(bool refreshing)
{
    assign(this, isRefreshingSpace_, refreshing, &EditDownloadWindowModel::isRefreshingSpaceChanged);
}

void EditDownloadWindowModel::setApplying(bool applying)
{
    assign(this, isApplying_, applying, &EditDownloadWindowModel::isApplyingChanged);
}

void EditDownloadWindowModel::setErrorMessage(std::optional<QString> message)
{
    assign(this, errorMessage_, std::move(message), &EditDownloadWindowModel::errorMessageChanged);
}

void EditDownloadWindowModel::setShowingMissingDownloadedFileAlert(bool showing)
{
    assign(this, isShowingMissingDownloadedFileAlert_, showing,
        &EditDownloadWindowModel::isShowingMissingDownloadedFileAlertChanged);
}

void EditDownloadWindowModel::setShowingVerifyDownloadedFilesConfirmation(bool showing)
{
    assign(this, isShowingVerifyDownloadedFilesConfirmation_, showing,
        &EditDownloadWindowModel::isShowingVerifyDownloadedFilesConfirmationChanged);
}

void EditDownloadWindowModel::setShowingStartPicker(bool showing)
{
    assign(this, isShowingStartPicker_, showing, &EditDownloadWindowModel::isShowingStartPickerChanged);
}

} // namespace vx
