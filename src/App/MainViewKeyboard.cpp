// The window's keyboard rules for the task selection (Escape, Ctrl+A) and the
// window events that stand in for appearing, resizing and going to the background.

#include "App/MainView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindowStateChangeEvent>

namespace vx {
namespace {

    // Text input owns Escape and Ctrl+A: editable text, any line edit, spin
    // box or editable combo box. A read-only text view does not count.
    bool isTextInput(const QWidget* widget)
    {
        if (!widget)
            return false;
        if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
            return true;
        if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            return combo->isEditable();
        if (const auto* text = qobject_cast<const QTextEdit*>(widget))
            return !text->isReadOnly();
        if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
            return !plain->isReadOnly();
        return false;
    }

} // namespace

bool MainView::mainWindowHasSheet() const
{
    const QWidget* top = window();
    for (const QObject* child : top->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const auto* widget = static_cast<const QWidget*>(child);
        if (widget->isWindow() && widget->isVisible() && widget->windowModality() != Qt::NonModal)
            return true;
    }
    // Sheets are children of this view (the add sheet, the alert).
    for (const QWidget* widget : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (widget->isWindow() && widget->isVisible() && widget->windowModality() != Qt::NonModal)
            return true;
    }
    return false;
}

bool MainView::handleSelectionKey(QObject* watched, QKeyEvent* event, bool perform)
{
    if (!isVisible())
        return false;
    QWidget* top = window();
    auto* target = qobject_cast<QWidget*>(watched);
    const bool belongsToWindow = target && target->window() == top;
    if (!belongsToWindow && QApplication::activeWindow() != top)
        return false;
    if (mainWindowHasSheet())
        return false;
    if (isTextInput(top->focusWidget()) || (belongsToWindow && isTextInput(target)))
        return false;

    const Qt::KeyboardModifiers modifiers
        = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        if (!perform)
            return !multiSelection_.selectedIDs.isEmpty() || multiSelection_.focusedNonBulkID.has_value();
        if (cancelTorrentSelectionIfNeeded())
            return true;
    }
    if (event->key() == Qt::Key_A && modifiers == Qt::ControlModifier) {
        if (perform)
            selectAllVisibleTorrents();
        return true;
    }
    return false;
}

bool MainView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        // A key travels up the parents of the focus widget; act on its first delivery only.
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched != QApplication::focusWidget() && QApplication::focusWidget())
            break;
        if (!watched->isWidgetType())
            break;
        if (event->type() == QEvent::ShortcutOverride) {
            // Keys the rules take arrive as key presses, not as a menu's shortcut.
            if (handleSelectionKey(watched, key, false)) {
                event->accept();
                return true;
            }
            break;
        }
        if (handleSelectionKey(watched, key, true))
            return true;
        break;
    }
    case QEvent::Resize:
        if (watched == detailColumn_) {
            toolbarContentWidth_.update(detailColumn_->width());
            placeStatisticsButton(false);
        }
        break;
    case QEvent::WindowStateChange:
        // Minimised is this platform's background phase.
        if (watched == watchedWindow_ && watchedWindow_->isMinimized())
            handleBackgroundPhase();
        break;
    case QEvent::Close:
        if (watched == watchedWindow_)
            handleBackgroundPhase();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vx
