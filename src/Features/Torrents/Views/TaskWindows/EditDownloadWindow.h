#pragma once

#include "Shared/UI/Windows/EscapeClosableWindow.h"

#include <QPointer>

#include <functional>

namespace vx {

// The edit-download window: a floating top-level window of a fixed size
// (480 wide, 572 to 668 high, set by its presenter) hosting one root view
// inside a toast host. Closing only hides it; the presenter keeps it for the
// whole run and gives it a new root view for each presentation.
class EditDownloadWindow : public EscapeClosableWindow {
    Q_OBJECT
public:
    static constexpr int contentWidth = 480;
    static constexpr int baseContentHeight = 572;
    static constexpr int insufficientSpaceExtraHeight = 44;
    static constexpr int scheduleExtraHeight = 52;

    explicit EditDownloadWindow(QWidget* parent = nullptr);
    ~EditDownloadWindow() override;

    // Runs once per close, before the window hides (however it closes).
    std::function<void()> onWillClose;

    // Replaces the hosted content; the old one goes on a later turn.
    void setRootView(QWidget* view);
    QWidget* rootView() const { return view_; }
    // The layer the content, the toasts and the start-mode popup live in.
    QWidget* contentLayer() const { return layer_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* layer_;
    QPointer<QWidget> view_;
};

} // namespace vx
