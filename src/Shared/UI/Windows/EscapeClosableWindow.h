#pragma once

#include <QWidget>

#include <functional>

namespace vx {

// A secondary window that closes on Escape, whatever modifier keys are held.
// The statistics, activity-page, edit-download, task-info, share and player
// windows are (or derive from) it.
class EscapeClosableWindow : public QWidget {
    Q_OBJECT
public:
    explicit EscapeClosableWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);

    // What Escape does: closes the window.
    virtual void cancelOperation();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A panel (a tool window) that closes on Escape, or hands Escape to its owner:
// with an escapeCloseHandler set, the handler decides whether and how it closes.
class EscapeClosablePanel : public QWidget {
    Q_OBJECT
public:
    explicit EscapeClosablePanel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Tool);

    void setEscapeCloseHandler(std::function<void()> handler) { escapeCloseHandler_ = std::move(handler); }
    const std::function<void()>& escapeCloseHandler() const { return escapeCloseHandler_; }

    virtual void cancelOperation();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> escapeCloseHandler_;
};

} // namespace vx
