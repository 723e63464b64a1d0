#pragma once

#include "Features/Torrents/Views/AddTorrent/AddTorrentConfirmationSheet.h"
#include "Shared/UI/Windows/EscapeClosableWindow.h"

#include <QPointer>

#include <functional>

namespace vx {

// One "Add New Task" panel: a floating top-level window, 464 wide and 620 to
// 680 high, that hosts the confirmation sheet of one window model inside a
// toast host. The presenter owns its lifetime; the panel only reports that it
// is closing and that the language changed.
//
// Escape without Control closes the panel (the presenter's application filter
// normally acts first, closing an open popup instead). Control+Escape is left
// to the sheet, whose shortcut is the Cancel button: that goes through the
// import flow's cancel instead of a bare close.
class AddTorrentConfirmationWindow : public EscapeClosablePanel {
    Q_OBJECT
public:
    static constexpr int contentWidth = 464;
    static constexpr int minimumContentHeight = 620;
    static constexpr int maximumContentHeight = 680;

    explicit AddTorrentConfirmationWindow(QWidget* parent = nullptr);
    ~AddTorrentConfirmationWindow() override;

    // Runs once per close, before the window hides (however it closes).
    std::function<void()> onWillClose;
    // The in-app language changed while the panel was open.
    std::function<void()> onLanguageChange;

    // Replaces the hosted sheet (a new root view for the same model).
    void setSheet(AddTorrentConfirmationSheet* sheet);
    AddTorrentConfirmationSheet* sheet() const { return sheet_; }
    // The layer below the popups: the sheet centred in it, toasts above it.
    QWidget* rootView() const { return root_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* root_;
    QPointer<AddTorrentConfirmationSheet> sheet_;
};

} // namespace vx
