#pragma once

class QWidget;

namespace vx {

// True when the window's focus widget takes typed text: a line edit, a combo
// box, a spin box, an editable text view or a widget whose focus proxy is one
// of these. A read-only text view does not count. Such a widget keeps its own
// paste and shortcuts.
bool isTextInputFirstResponder(const QWidget* window);

// True when a dialog hangs off the window (a visible dialog whose parent is
// inside it): the sheet owns the keyboard until it closes.
bool hasAttachedSheet(const QWidget* window);

} // namespace vx
