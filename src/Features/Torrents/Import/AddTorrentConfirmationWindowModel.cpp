/*
 * Holds the state of one add-torrent panel and passes the user's gestures on. Setters compare
 * first, store next and signal last, so a listener reads the new value and an unchanged one stays
 * silent. Gestures travel the other way, through whichever callback is installed at that moment.
 */
#include "Features/Torrents/Import/AddTorrentConfirmationWindowModel.h"

#include <QMetaObject>
#include <QThread>

#include <atomic>

namespace vx {

namespace {

    quint64 nextModelID()
    {
        // Atomic, so models built on different threads still get distinct numbers.
        static std::atomic<quint64> counter { 0 };
        // Incremented before use: the first model gets 1, the next 2, and the 0 of a default-made
        // ID matches no model.
        return ++counter;
    }

    // Copying first keeps the callable alive while it runs, even when it
    // clears or replaces the model's callbacks itself.
    template <typename Callback, typename... Args> void callCopy(const Callback& callback, const Args&... args)
    {
        // Calling an empty std::function would throw, so a gesture without a callback ends here.
        if (!callback)
            return;
        const Callback copy = callback;
        // Nothing after this call touches the model, which the callback may have released.
        copy(args...);
    }

} // namespace

AddTorrentConfirmationWindowModel::AddTorrentConfirmationWindowModel(QObject* parent)
    : QObject(parent)
    , id_ { nextModelID() }
    , draft_(TorrentImportDraft::makeEmpty(QString()))
{
}

AddTorrentConfirmationWindowModel::~AddTorrentConfirmationWindowModel() = default;

std::shared_ptr<AddTorrentConfirmationWindowModel> AddTorrentConfirmationWindowModel::create()
{
    // The custom deleter is why the pointer is built from new: std::make_shared accepts none.
    return std::shared_ptr<AddTorrentConfirmationWindowModel>(
        new AddTorrentConfirmationWindowModel, [](AddTorrentConfirmationWindowModel* model) {
            // A QObject should be deleted on the thread it belongs to. From elsewhere the deletion
            // is queued there and runs once that thread's event loop handles it.
            if (model->thread() == QThread::currentThread())
                delete model;
            else
                QMetaObject::invokeMethod(
                    model, [model] { delete model; }, Qt::QueuedConnection);
        });
}

void AddTorrentConfirmationWindowModel::setDraft(const TorrentImportDraft& draft)
{
    // Also stops a loop in which a view answers draftChanged() by writing the same draft back.
    if (draft_ == draft)
        return;
    draft_ = draft;
    Q_EMIT draftChanged();
}

void AddTorrentConfirmationWindowModel::updateDraft(const std::function<void(TorrentImportDraft&)>& edit)
{
    // Working on a copy turns several edits into a single signal, and leaves the draft untouched
    // if the edit throws. A draft set on the model while the edit runs is overwritten by this
    // copy.
    TorrentImportDraft edited = draft_;
    edit(edited);
    setDraft(edited);
}

// Generates one setter per flag. Setting true twice emits the signal once, with true.
#define VX_MODEL_FLAG_SETTER(setter, member, signal)                                                                   \
    void AddTorrentConfirmationWindowModel::setter(bool value)                                                         \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        Q_EMIT signal(value);                                                                                          \
    }

VX_MODEL_FLAG_SETTER(setSubmitting, isSubmitting_, isSubmittingChanged)
VX_MODEL_FLAG_SETTER(setResolvingFileDetails, isResolvingFileDetails_, isResolvingFileDetailsChanged)
VX_MODEL_FLAG_SETTER(setResolvingSwarmDetails, isResolvingSwarmDetails_, isResolvingSwarmDetailsChanged)
VX_MODEL_FLAG_SETTER(setShowingStartPicker, isShowingStartPicker_, isShowingStartPickerChanged)
VX_MODEL_FLAG_SETTER(setShowingGroupPicker, isShowingGroupPicker_, isShowingGroupPickerChanged)

#undef VX_MODEL_FLAG_SETTER

void AddTorrentConfirmationWindowModel::clearCallbacks()
{
    // Clearing also frees what the callables captured; a captured shared pointer to this model
    // would otherwise keep it alive through its own field.
    onChooseDownloadFolder = nullptr;
    onConfirm = nullptr;
    onCancel = nullptr;
    onShowStartPicker = nullptr;
    onHideStartPicker = nullptr;
    onShowGroupPicker = nullptr;
    onHideGroupPicker = nullptr;
}

void AddTorrentConfirmationWindowModel::requestChooseDownloadFolder() const
{
    callCopy(onChooseDownloadFolder);
}

void AddTorrentConfirmationWindowModel::requestConfirm() const
{
    callCopy(onConfirm);
}

void AddTorrentConfirmationWindowModel::requestCancel() const
{
    callCopy(onCancel);
}

void AddTorrentConfirmationWindowModel::requestShowStartPicker(const QRect& fieldRectInScreen) const
{
    // Leaves isShowingStartPicker_ alone; that flag changes through its setter.
    callCopy(onShowStartPicker, fieldRectInScreen);
}

void AddTorrentConfirmationWindowModel::requestHideStartPicker() const
{
    callCopy(onHideStartPicker);
}

void AddTorrentConfirmationWindowModel::requestShowGroupPicker(const QRect& fieldRectInScreen) const
{
    callCopy(onShowGroupPicker, fieldRectInScreen);
}

void AddTorrentConfirmationWindowModel::requestHideGroupPicker() const
{
    callCopy(onHideGroupPicker);
}

} // namespace vx
