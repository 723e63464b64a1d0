#pragma once

#include "Features/Torrents/Model/TorrentImportDraft.h"

#include <QHashFunctions>
#include <QObject>
#include <QRect>

#include <compare>
#include <functional>
#include <memory>

namespace vx {

// The one link between an open add-torrent confirmation panel and the import
// session behind it. The import flow creates one per session, fills the draft
// and the flags and installs the callbacks; the views show and edit the draft
// and report the user's gestures through the callbacks, never talking to the
// import flow themselves. Main thread only.
//
// The observable fields announce every change; the callbacks are plain fields
// that notify nobody. Views read a callback at the moment of the gesture
// (through the request*() calls), so callbacks may be installed, replaced or
// cleared after the panel was built, and a gesture without one does nothing.
class AddTorrentConfirmationWindowModel : public QObject {
    Q_OBJECT
public:
    // The model's identity: the key of its panel in the presenter and of its
    // session in the import flow. Unique for the whole run, never reused.
    struct ID {
        quint64 value = 0;
        friend auto operator<=>(const ID&, const ID&) = default;
        friend size_t qHash(ID id, size_t seed = 0) noexcept { return ::qHash(id.value, seed); }
    };

    // A model with the empty draft (no download path, health "Unknown", start
    // now, scheduled at the next whole hour), every flag false, no callbacks.
    explicit AddTorrentConfirmationWindowModel(QObject* parent = nullptr);
    ~AddTorrentConfirmationWindowModel() override;

    // A model shared between the session, the presenter and the views. When the
    // last holder lets go on another thread, the model is destroyed on its own
    // (main) thread rather than there.
    static std::shared_ptr<AddTorrentConfirmationWindowModel> create();

    ID id() const { return id_; }

    const TorrentImportDraft& draft() const { return draft_; }
    // Replaces the draft; draftChanged() only when it differs.
    void setDraft(const TorrentImportDraft& draft);
    // Edits a copy of the draft and stores it like setDraft().
    void updateDraft(const std::function<void(TorrentImportDraft&)>& edit);

    bool isSubmitting() const { return isSubmitting_; }
    bool isResolvingFileDetails() const { return isResolvingFileDetails_; }
    bool isResolvingSwarmDetails() const { return isResolvingSwarmDetails_; }
    bool isShowingStartPicker() const { return isShowingStartPicker_; }
    bool isShowingGroupPicker() const { return isShowingGroupPicker_; }
    void setSubmitting(bool value);
    void setResolvingFileDetails(bool value);
    void setResolvingSwarmDetails(bool value);
    void setShowingStartPicker(bool value);
    void setShowingGroupPicker(bool value);

    // Installed by the import flow. The rectangles are the field's frame in
    // global (screen) coordinates.
    std::function<void()> onChooseDownloadFolder;
    std::function<void()> onConfirm;
    std::function<void()> onCancel;
    std::function<void(const QRect&)> onShowStartPicker;
    std::function<void()> onHideStartPicker;
    std::function<void(const QRect&)> onShowGroupPicker;
    std::function<void()> onHideGroupPicker;

    // Drops every callback and whatever they hold; later gestures do nothing.
    void clearCallbacks();

    // The views' gestures: each runs the callback installed at this moment, if
    // any. A callback may end the session (and clear the callbacks) while it
    // runs; it is called through a copy so that is safe.
    void requestChooseDownloadFolder() const;
    void requestConfirm() const;
    void requestCancel() const;
    void requestShowStartPicker(const QRect& fieldRectInScreen) const;
    void requestHideStartPicker() const;
    void requestShowGroupPicker(const QRect& fieldRectInScreen) const;
    void requestHideGroupPicker() const;

Q_SIGNALS:
    void draftChanged();
    void isSubmittingChanged(bool value);
    void isResolvingFileDetailsChanged(bool value);
    void isResolvingSwarmDetailsChanged(bool value);
    void isShowingStartPickerChanged(bool value);
    void isShowingGroupPickerChanged(bool value);

private:
    ID id_;
    TorrentImportDraft draft_;
    bool isSubmitting_ = false;
    bool isResolvingFileDetails_ = false;
    bool isResolvingSwarmDetails_ = false;
    bool isShowingStartPicker_ = false;
    bool isShowingGroupPicker_ = false;
};

} // namespace vx
