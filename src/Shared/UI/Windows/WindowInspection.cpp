/*
 * Answers two questions about keyboard ownership from Qt's live widget state, keeping none of its
 * own. Both accept any widget inside the window, since they start from its window(), and both
 * answer false for null.
 */
#include "Shared/UI/Windows/WindowInspection.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace vx {

namespace {

    bool takesText(const QWidget* widget)
    {
        if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget)
            || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QKeySequenceEdit*>(widget))
            return true;
        // Text views count only while editable, whereas the types above count even when read-only.
        if (const auto* text = qobject_cast<const QTextEdit*>(widget))
            return !text->isReadOnly();
        if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
            return !plain->isReadOnly();
        return false;
    }

} // namespace

bool isTextInputFirstResponder(const QWidget* window)
{
    if (!window)
        return false;
    // This is the window's own focus widget, which it keeps even while another window is active.
    const QWidget* focus = window->window()->focusWidget();
    if (!focus)
        return false;
    if (takesText(focus))
        return true;
    // A text view may hand the focus to its viewport.
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(focus->parentWidget());
        area && area->viewport() == focus && takesText(area))
        return true;
    // Only one proxy step is followed, and the proxy must itself take text.
    return focus->focusProxy() && takesText(focus->focusProxy());
}

bool hasAttachedSheet(const QWidget* window)
{
    if (!window)
        return false;
    const QWidget* host = window->window();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == host || !top->isVisible() || !qobject_cast<QDialog*>(top))
            continue;
        // A dialog is its own window, so the test goes through its parent, which may be a widget
        // nested deep in the host. Modality is not checked: a visible modeless dialog counts too.
        if (top->parentWidget() && top->parentWidget()->window() == host)
            return true;
    }
    return false;
}

} // namespace vx
