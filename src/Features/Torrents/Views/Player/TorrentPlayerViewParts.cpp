/*
 * Supplies the fonts, colours, progress bar and one-line label from which the player's small texts
 * and bars are built. Colours are passed as functions and asked again when the palette changes, so
 * a label follows the appearance without being rebuilt. The label holds the whole text apart from
 * the cut one that QLabel shows: size hints are measured from the whole text, and the cut is made
 * again on a new text, width or font.
 */
#include "Features/Torrents/Views/Player/TorrentPlayerViewParts.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vx {

namespace TorrentPlayerViewParts {

    QFont font(int pixelSize, QFont::Weight weight)
    {
        QFont result = QApplication::font();
        result.setPixelSize(pixelSize);
        result.setWeight(weight);
        return result;
    }

    ColorSource asset(ColorResource color)
    {
        return [color] { return assetColor(color); };
    }

    ColorSource primaryText()
    {
        return [] { return QApplication::palette().color(QPalette::Active, QPalette::Text); };
    }

    void paintCapsuleBar(
        QPainter& painter, const QRectF& rect, const QColor& track, const QColor& fill, double fraction)
    {
        // The caller gets its pen, brush and render hints back at restore().
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const qreal radius = rect.height() / 2;
        painter.setBrush(track);
        painter.drawRoundedRect(rect, radius, radius);
        // NaN would pass through std::clamp unchanged, so anything not finite counts as 0;
        // infinity therefore draws an empty bar, not a full one. 1.4 becomes 1 and -0.2 becomes 0.
        const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
        const qreal width = rect.width() * clamped;
        if (width > 0) {
            // A fill shorter than the bar is high is the track's rounded end
            // cut at its width, not a squeezed capsule.
            QPainterPath track;
            track.addRoundedRect(rect, radius, radius);
            const QRectF filledRect(rect.topLeft(), QSizeF(width, rect.height()));
            QPainterPath filled;
            // On a bar 100 wide and 6 high, 0.5 gives a 50 wide capsule, while 0.03 gives a width
            // of 3, too short for two round ends of radius 3, and is cut from the track's shape.
            if (width >= rect.height()) {
                filled.addRoundedRect(filledRect, radius, radius);
            } else {
                filled.addRect(filledRect);
                filled = filled.intersected(track);
            }
            painter.setBrush(fill);
            painter.drawPath(filled);
        }
        painter.restore();
    }

} // namespace TorrentPlayerViewParts

TorrentPlayerTextLabel::TorrentPlayerTextLabel(int pixelSize, QFont::Weight weight,
    TorrentPlayerViewParts::ColorSource color, Qt::TextElideMode elide, QWidget* parent)
    : QLabel(parent)
    , color_(std::move(color))
    , elide_(elide)
{
    setTextFormat(Qt::PlainText);
    // Inside a button a label would take the button's text colour.
    setForegroundRole(QPalette::WindowText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setWordWrap(false);
    setFont(TorrentPlayerViewParts::font(pixelSize, weight));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    applyColor();
}

// Hides QLabel::setText(), which is not virtual: a call through a QLabel pointer would skip text_,
// and the next resize would put the old text back.
void TorrentPlayerTextLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    // QLabel sees only the cut text, which may stay the same when the whole one changes, so the
    // layout is told of the new size hint here.
    updateGeometry();
    updateShownText();
}

void TorrentPlayerTextLabel::setColor(TorrentPlayerViewParts::ColorSource color)
{
    color_ = std::move(color);
    applyColor();
}

// Measures the whole text, not the shown one; otherwise a label once cut would ask only for its
// cut width and not grow back.
QSize TorrentPlayerTextLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    return { metrics.horizontalAdvance(text_) + margins.left() + margins.right() + 1,
        metrics.height() + margins.top() + margins.bottom() };
}

QSize TorrentPlayerTextLabel::minimumSizeHint() const
{
    if (elide_ == Qt::ElideNone)
        return sizeHint();
    // Cut down to the ellipsis when it has to.
    return { QFontMetrics(font()).horizontalAdvance(QStringLiteral("…")), sizeHint().height() };
}

void TorrentPlayerTextLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateShownText();
}

// The base class handles the event first. Setting the palette in applyColor() brings another
// PaletteChange back here, which ends at that method's comparison.
void TorrentPlayerTextLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
        applyColor();
        break;
    case QEvent::FontChange:
        updateShownText();
        break;
    default:
        break;
    }
}

void TorrentPlayerTextLabel::applyColor()
{
    // The same colour in every group: a row that takes no clicks keeps its
    // colours rather than the palette's disabled grey.
    const QColor color = color_ ? color_() : QColor();
    const QPalette& current = palette();
    // Stops that loop once all three groups hold the colour. An invalid colour, as from an empty
    // source, leaves the palette as it is.
    if (!color.isValid()
        || (current.color(QPalette::Active, QPalette::WindowText) == color
            && current.color(QPalette::Inactive, QPalette::WindowText) == color
            && current.color(QPalette::Disabled, QPalette::WindowText) == color))
        return;
    QPalette ink = palette();
    ink.setColor(QPalette::WindowText, color);
    setPalette(ink);
}

void TorrentPlayerTextLabel::updateShownText()
{
    const QString shown = elide_ == Qt::ElideNone
        ? text_
        : QFontMetrics(font()).elidedText(text_, elide_, qMax(0, contentsRect().width()));
    // Setting a QLabel's text asks for a new layout, which can resize the label and lead back
    // here; skipping an equal text lets that settle.
    if (shown != QLabel::text())
        QLabel::setText(shown);
}

} // namespace vx
