#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

namespace vx {

// Closes the help menu from outside it while it shows: an application event
// filter that lives exactly as long as this object. For the menu's own window
// only:
// - a press of any mouse button outside the menu and outside the help button's
//   square calls onDismiss and still reaches what it landed on;
// - Escape calls onCancel and is swallowed, so no shortcut of the window sees it;
// - the window stopping being the active one calls onDismiss.
// The help button's square is 28 × 28 px, its top edge 8 px below the menu's
// bottom edge, at the menu's left edge in a left-to-right layout and at its
// right edge in a right-to-left one. Main thread only.
class SidebarHelpMenuDismissal : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    explicit SidebarHelpMenuDismissal(QWidget* menu, QObject* parent = nullptr);
    ~SidebarHelpMenuDismissal() override;

    void setLayoutDirection(Qt::LayoutDirection direction) { layoutDirection_ = direction; }
    void setOnDismiss(Callback callback) { onDismiss_ = std::move(callback); }
    void setOnCancel(Callback callback) { onCancel_ = std::move(callback); }

    // The help button's square for a menu frame, in the same coordinates.
    static QRect helpButtonSquare(const QRect& menuFrame, Qt::LayoutDirection direction);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleMousePress(QWidget* receiver, QEvent* event);

    QPointer<QWidget> menu_;
    Qt::LayoutDirection layoutDirection_ = Qt::LeftToRight;
    Callback onDismiss_;
    Callback onCancel_;
};

} // namespace vx
