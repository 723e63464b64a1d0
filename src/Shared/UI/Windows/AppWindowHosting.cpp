/*
 * Turns a window's geometry into a target position in two layers: pure arithmetic on sizes and
 * rectangles, and wrappers that read a QWidget and apply the result. center() picks a screen,
 * takes the size from placementSize() and the position from centeredOrigin(), then resizes only
 * when the current frame is not already that size. presentCentered() runs it before showing and
 * once more from the event loop, because the frame's margins may not be known until the window is
 * on screen.
 */
#include "Shared/UI/Windows/AppWindowHosting.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace vx::AppWindowHosting {

namespace {
    bool bigEnough(QSizeF size)
    {
        return size.width() >= placementThreshold && size.height() >= placementThreshold;
    }

    // On an axis from 0 to 1920 with margin 8, an extent of 400 gives low 8 and centred 760, so
    // 760 is used. An extent of 2000 gives centred -40 and high -88, and both fall back to 8.
    qreal axisOrigin(qreal minimum, qreal maximum, qreal extent, qreal margin)
    {
        const qreal low = minimum + margin;
        const qreal high = maximum - extent - margin;
        const qreal centred = (minimum + maximum) / 2 - extent / 2;
        return std::min(std::max(low, high), std::max(centred, low));
    }

    // Qt reports a default geometry for a widget nobody has sized; without this test it would pass
    // for a chosen size.
    bool hasBeenSized(const QWidget* window)
    {
        return window->isVisible() || window->testAttribute(Qt::WA_Resized);
    }
} // namespace

QSizeF placementSize(
    QSizeF frameSize, std::optional<QSizeF> contentSize, QSizeF fallbackContentSize, QMarginsF frameMargins)
{
    // A frame already includes its margins, so it is returned as it is.
    if (bigEnough(frameSize))
        return frameSize;
    const QSizeF content = contentSize.value_or(fallbackContentSize);
    // Both sides must reach 120: content of 600 x 40 gives way to a fallback of 480 x 320, which
    // margins of 1, 30, 1 and 1 grow to 482 x 351. The fallback itself is not checked.
    const QSizeF chosen = bigEnough(content) ? content : fallbackContentSize;
    return chosen.grownBy(frameMargins);
}

QPointF centeredOrigin(const QRectF& visibleFrame, QSizeF windowSize, qreal margin)
{
    return QPointF(
        axisOrigin(visibleFrame.left(), visibleFrame.left() + visibleFrame.width(), windowSize.width(), margin),
        axisOrigin(visibleFrame.top(), visibleFrame.top() + visibleFrame.height(), windowSize.height(), margin));
}

QSizeF placementSize(const QWidget* window, QSize fallbackContentSize)
{
    const bool sized = hasBeenSized(window);
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    // QRect::right() and bottom() lie one pixel inside the true edge, but the differences cancel
    // that out.
    const QMarginsF margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
        frame.bottom() - client.bottom());
    return placementSize(sized ? QSizeF(frame.size()) : QSizeF(0, 0),
        sized ? std::optional<QSizeF>(QSizeF(client.size())) : std::optional<QSizeF>(QSizeF(0, 0)),
        QSizeF(fallbackContentSize), margins);
}

void center(QWidget* window, QScreen* screen, QSize fallbackContentSize)
{
    if (!window)
        return;
    if (!screen) {
        if (QWidget* active = QApplication::activeWindow(); active && active != window)
            screen = active->screen();
    }
    if (!screen)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || screen->availableGeometry().isEmpty())
        return;

    const QSizeF size = placementSize(window, fallbackContentSize);
    const QPointF origin = centeredOrigin(QRectF(screen->availableGeometry()), size);
    const QPoint target(qRound(origin.x()), qRound(origin.y()));
    const QRect frame = window->frameGeometry();
    if (hasBeenSized(window) && QSizeF(frame.size()) == size) {
        // A second pass over a window that is already in place moves nothing.
        if (frame.topLeft() != target)
            window->move(target);
        return;
    }
    // resize() takes the size without the frame, while `size` includes it.
    const QSize frameExtra = frame.size() - window->geometry().size();
    window->resize(QSize(qRound(size.width()), qRound(size.height())) - frameExtra);
    window->move(target);
    window->update();
}

void scheduleCentering(QWidget* window, QSize fallbackContentSize)
{
    QTimer::singleShot(0, window, [guard = QPointer(window), fallbackContentSize] {
        if (guard)
            center(guard, nullptr, fallbackContentSize);
    });
}

void presentCentered(QWidget* window, QSize fallbackContentSize)
{
    center(window, nullptr, fallbackContentSize);
    window->show();
    window->raise();
    window->activateWindow();
    scheduleCentering(window, fallbackContentSize);
}

void hostContent(QWidget* window, QWidget* content, QSize contentSize)
{
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window keeps the size it is given; the content never pushes it.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // With the Ignored policy the layout disregards the content's size hint and stretches it to
    // the window.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(content);
    window->resize(contentSize);
}

} // namespace vx::AppWindowHosting
