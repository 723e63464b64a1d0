#pragma once

#include "Features/Torrents/Import/AddTorrentConfirmationPresenting.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentConfirmationSheet.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vx {

class AddTorrentConfirmationWindow;
class GroupPickerPopupContent;
class TorrentStartModePickerPopupContent;

// Shows the add-torrent confirmation panels, one per open import session and
// keyed by the window model's identity, with the sheet's two popups (start
// mode, tags). The import flow drives it through the port; it never adds a
// task itself. Main thread only.
//
// The popups are overlays raised inside the panel that opened them, not
// windows of their own: a Wayland client cannot put a window at a screen
// position, and a child top-level would not follow its panel on X11. There is
// one start-mode and one tags popup per presenter, moved into whichever panel
// shows it; showing either closes both first.
//
// While any panel is open the presenter filters the application's events:
// Escape (without Control) closes an open popup, else the active confirmation
// panel; a mouse press outside the popup and the field that opened it closes
// the popup and still reaches its target.
class AddTorrentConfirmationWindowPresenter : public QObject, public AddTorrentConfirmationPresenting {
    Q_OBJECT
public:
    using Clock = AddTorrentConfirmationSheet::Clock;

    // The application's instance, made on first use and destroyed with the
    // QApplication.
    static AddTorrentConfirmationWindowPresenter& shared();

    // `clock` is "now" for the sheets' validation and the schedule-again rule.
    explicit AddTorrentConfirmationWindowPresenter(Clock clock = {}, QObject* parent = nullptr);
    ~AddTorrentConfirmationWindowPresenter() override;

    void present(AddTorrentConfirmationWindowModel* model, std::function<void()> onClose) override;
    void close(AddTorrentConfirmationWindowModel* model) override;
    QWidget* panel(const AddTorrentConfirmationWindowModel* model) const override;
    QWidget* activePanel() const override;
    void showStartPicker(const QRect& anchorRectInScreen, AddTorrentConfirmationWindowModel* model) override;
    void closeStartPicker() override;
    void showGroupPicker(const QRect& anchorRectInScreen, AddTorrentConfirmationWindowModel* model) override;
    void closeGroupPicker() override;

    // The panel's content asks for this height; clamped to 620...680 and
    // applied on a later turn, several requests in one turn giving one resize.
    void scheduleContentHeightUpdate(AddTorrentConfirmationWindowModel* model, qreal height);

    // For tests and the gallery.
    qsizetype presentationCount() const { return qsizetype(presentations_.size()); }
    bool filtersApplicationEvents() const { return filteringEvents_; }
    TorrentStartModePickerPopupContent* startPickerPopup() const;
    GroupPickerPopupContent* groupPickerPopup() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Presentation {
        AddTorrentConfirmationWindowModel::ID id;
        QPointer<AddTorrentConfirmationWindow> window;
        QPointer<AddTorrentConfirmationWindowModel> model;
        std::function<void()> onClose;
        QMetaObject::Connection modelGone;
    };
    template <typename Popup> struct PickerSlot {
        QPointer<Popup> popup;
        QPointer<AddTorrentConfirmationWindowModel> model;
        QPointer<AddTorrentConfirmationWindow> parentWindow;
        QPoint anchorInParent; // the field's top-left in the panel
        QRect anchorRect; // screen coordinates, as given
        bool showing = false;
        // Where the field is now: the panel may have moved since the popup opened.
        QRect currentAnchorRect() const;
        QMetaObject::Connection draftConnection;
    };
    struct PendingHeight {
        QUuid token;
        qreal height = 0;
    };

    Presentation* presentationFor(AddTorrentConfirmationWindowModel::ID id);
    const Presentation* presentationFor(AddTorrentConfirmationWindowModel::ID id) const;
    AddTorrentConfirmationWindow* makePanel(AddTorrentConfirmationWindowModel* model, std::function<void()> onClose);
    AddTorrentConfirmationSheet* makeRootView(AddTorrentConfirmationWindowModel* model);
    void installEscapeKeyMonitorIfNeeded();
    void removeEscapeKeyMonitor();
    void applyPendingContentHeight(
        QUuid token, QPointer<AddTorrentConfirmationWindow> window, AddTorrentConfirmationWindowModel::ID id);
    void refreshPanelTitles();
    void windowWillClose(AddTorrentConfirmationWindow* window);
    AddTorrentConfirmationWindow* keyConfirmationPanel() const;
    TorrentStartModePickerPopupContent* makeStartPickerPanelIfNeeded();
    GroupPickerPopupContent* makeGroupPickerPanelIfNeeded();
    void selectStartMode(AddTorrentConfirmationWindowModel* model, TorrentImportStartMode mode);
    // Places `popup` in the model's panel under (or over) the field; false
    // when the model has no open panel to hold it.
    bool placePopup(
        QWidget* popup, const QRect& anchorRectInScreen, AddTorrentConfirmationWindow* parent, int height, int gap);
    bool handleMousePress(QWidget* target, QEvent* event);
    bool handleEscape(QEvent* event);

    Clock clock_;
    std::vector<Presentation> presentations_; // in order of presentation
    std::optional<AddTorrentConfirmationWindowModel::ID> latestModelID_;
    std::map<AddTorrentConfirmationWindowModel::ID, PendingHeight> pendingContentHeights_;
    PickerSlot<TorrentStartModePickerPopupContent> startPicker_;
    PickerSlot<GroupPickerPopupContent> groupPicker_;
    bool filteringEvents_ = false;
};

} // namespace vx
