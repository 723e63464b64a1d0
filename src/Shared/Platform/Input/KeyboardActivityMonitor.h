#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>
#include <optional>

class QSocketNotifier;
struct _XDisplay; // Xlib's Display

namespace vx {

// How long ago the user last pressed or released a key anywhere in the session.
//
// On X11 it opens a connection of its own to the display and selects XInput2
// raw key events (XI_RawKeyPress, XI_RawKeyRelease) on the root window. Raw
// events come from the devices before any window or grab sees them, so every
// key and modifier counts, also the ones the window manager keeps for itself
// (its window switcher), and pointer motion never does. (The X screen saver's
// idle counter is not used: the mouse resets it too.)
//
// On Wayland a client sees keys only while it has the focus; there is no
// keyboard-only source of the whole session there, so without an X display the
// answer stays +infinity ("no recent key") and keyboard switches are not
// recognised. (XWayland sees only the keys sent to X clients: the application
// starts the monitor only when it draws through xcb itself.)
//
// Main thread only: events are read when the display's connection has data
// (a socket notifier on the event loop) and before every answer.
class KeyboardActivityMonitor final : public QObject {
    Q_OBJECT
public:
    explicit KeyboardActivityMonitor(QObject* parent = nullptr);
    ~KeyboardActivityMonitor() override;
    KeyboardActivityMonitor(const KeyboardActivityMonitor&) = delete;
    KeyboardActivityMonitor& operator=(const KeyboardActivityMonitor&) = delete;

    // Connects to `displayName` (the DISPLAY of the process when empty) and
    // starts listening; false when there is no X display or it lacks XInput 2.
    bool start(const QByteArray& displayName = {});
    bool isListening() const { return display_ != nullptr; }

    // Seconds since the last key event seen since start(); +infinity when none
    // was seen or the monitor does not listen.
    double secondsSinceLastKeyboardEvent();

private:
    void readPendingEvents();
    void noteKeyEvent(unsigned long serverTimeMs);

    _XDisplay* display_ = nullptr;
    int xinputOpcode_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::optional<qint64> clockGapMs_; // our steady clock minus the server's, both in ms
    std::optional<qint64> lastKeyEventAtMs_; // on our steady clock
};

} // namespace vx
