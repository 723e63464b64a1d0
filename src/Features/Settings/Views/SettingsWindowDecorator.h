#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace vx {

// What the settings window gets on top of its content (SettingsEscapeCloseView):
// its title, set with setWindowTitle(); a title bar without minimise and
// maximise buttons (the close button stays); closing on Escape while it is the
// active window and no sheet hangs off it; and a call of onWindowDidBecomeKey
// each time it becomes the active window.
//
// An event filter on the window, owned by the window (or by whoever else the
// caller gives as parent). A title set on the window by anyone else is put back
// to `windowTitle` on the next turn of the event loop. Escape in any other
// case (another window active, a sheet up, a menu open) goes on as usual.
// Main thread only.
class SettingsWindowDecorator : public QObject {
    Q_OBJECT
public:
    // `window`: the top-level settings window; decorated at once.
    SettingsWindowDecorator(QWidget* window, const QString& windowTitle, std::function<void()> onWindowDidBecomeKey);
    ~SettingsWindowDecorator() override;

    QWidget* window() const { return window_; }
    // Moves the decoration to another window; the old one keeps its title and
    // buttons but is no longer watched.
    void attach(QWidget* window);

    QString windowTitle() const { return windowTitle_; }
    // A new title (another language); shown at once.
    void setWindowTitle(const QString& windowTitle);
    void setOnWindowDidBecomeKey(std::function<void()> onWindowDidBecomeKey);

    // What decides that a sheet hangs off the window; hasAttachedSheet() by
    // default.
    using SheetPredicate = std::function<bool(const QWidget* window)>;
    void setSheetPredicate(SheetPredicate predicate);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void decorate();
    bool handleKeyPress(QKeyEvent* event);
    void titleDidChange();

    QPointer<QWidget> window_;
    QString windowTitle_;
    std::function<void()> onWindowDidBecomeKey_;
    SheetPredicate hasSheet_;
    bool titleResetPending_ = false;
};

} // namespace vx
