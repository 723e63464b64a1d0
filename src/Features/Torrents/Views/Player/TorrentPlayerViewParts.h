#pragma once

#include "Shared/UI/Appearance/ColorResource.h"

#include <QColor>
#include <QFont>
#include <QLabel>

#include <functional>

class QPainter;

namespace vx {

// Small pieces shared by the player window's task summary and file list.
namespace TorrentPlayerViewParts {

    // The system font at a pixel size and weight.
    QFont font(int pixelSize, QFont::Weight weight);

    // A colour looked up when it is drawn, so a switch of appearance needs no rebuild.
    using ColorSource = std::function<QColor()>;
    ColorSource asset(ColorResource color);
    // The views' "Gray-90" text. The named colour stays near-black in the dark
    // appearance (it is also the text on the yellow disk-space banner) and
    // would vanish on the dark window; the application palette's text is
    // "Gray-90" in the light appearance and its light counterpart in the dark one.
    ColorSource primaryText();

    // A capsule `rect` in `track`, overlaid from the leading edge by a capsule
    // in `fill` as wide as `fraction` (0...1) of it.
    void paintCapsuleBar(
        QPainter& painter, const QRectF& rect, const QColor& track, const QColor& fill, double fraction);

} // namespace TorrentPlayerViewParts

// One line of plain text (never read as rich text, so a file named "<b>x</b>"
// shows as written), cut with an ellipsis where it does not fit. text() is the
// whole text; the label shows the cut one. Its colour follows the appearance.
class TorrentPlayerTextLabel : public QLabel {
    Q_OBJECT
public:
    TorrentPlayerTextLabel(int pixelSize, QFont::Weight weight, TorrentPlayerViewParts::ColorSource color,
        Qt::TextElideMode elide = Qt::ElideRight, QWidget* parent = nullptr);

    // The whole text; setting the same text again does nothing.
    QString text() const { return text_; }
    void setText(const QString& text);
    void setColor(TorrentPlayerViewParts::ColorSource color);
    // The text as shown at the current width.
    QString shownText() const { return QLabel::text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColor();
    void updateShownText();

    QString text_;
    TorrentPlayerViewParts::ColorSource color_;
    Qt::TextElideMode elide_;
};

} // namespace vx
