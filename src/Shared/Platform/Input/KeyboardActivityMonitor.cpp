#include "Shared/Platform/Input/KeyboardActivityMonitor.h"

#include <QSocketNotifier>

#include <algorithm>
#include <chrono>
#include <limits>

// Last: the X headers define macros (None, Bool, Status, KeyPress) that Qt's
// headers would trip over.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace vx {

KeyboardActivityMonitor::KeyboardActivityMonitor(QObject* parent)
    : QObject(parent)
{
}

KeyboardActivityMonitor::~KeyboardActivityMonitor()
{
    notifier_.reset();
    if (display_)
        XCloseDisplay(display_);
}

bool KeyboardActivityMonitor::start(const QByteArray& displayName)
{
    if (display_)
        return true;
    Display* display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!display)
        return false;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 0;
    if (!XQueryExtension(display, "XInputExtension", &xinputOpcode_, &event, &error)
        || XIQueryVersion(display, &major, &minor) != Success) {
        XCloseDisplay(display);
        return false;
    }

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XSync(display, False);

    display_ = display;
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readPendingEvents(); });
    return true;
}

void KeyboardActivityMonitor::readPendingEvents()
{
    if (!display_)
        return;
    // XPending reads what the socket holds; the loop drains Xlib's queue.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        XGenericEventCookie& cookie = event.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != xinputOpcode_)
            continue;
        if (cookie.evtype != XI_RawKeyPress && cookie.evtype != XI_RawKeyRelease)
            continue;
        if (XGetEventData(display_, &cookie)) {
            noteKeyEvent(static_cast<const XIRawEvent*>(cookie.data)->time);
            XFreeEventData(display_, &cookie);
        }
    }
}

void KeyboardActivityMonitor::noteKeyEvent(unsigned long serverTimeMs)
{
    // The server stamps events with its own millisecond clock. The smallest gap
    // seen between our clock at reading and that stamp is the best mapping
    // between the two, so a key read late (the main thread was busy) still
    // counts from when it was pressed. The stamp wraps after 49.7 days: a gap
    // that jumps by about that much starts a new mapping.
    const qint64 now
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
    const qint64 stamp = qint64(serverTimeMs & 0xffffffffUL);
    const qint64 gap = now - stamp;
    if (!clockGapMs_ || gap < *clockGapMs_ || gap - *clockGapMs_ > (qint64(1) << 31))
        clockGapMs_ = gap;
    lastKeyEventAtMs_ = std::max(lastKeyEventAtMs_.value_or(stamp + *clockGapMs_), stamp + *clockGapMs_);
}

double KeyboardActivityMonitor::secondsSinceLastKeyboardEvent()
{
    readPendingEvents();
    if (!lastKeyEventAtMs_)
        return std::numeric_limits<double>::infinity();
    const qint64 now
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
    return std::max<qint64>(0, now - *lastKeyEventAtMs_) / 1000.0;
}

} // namespace vx
