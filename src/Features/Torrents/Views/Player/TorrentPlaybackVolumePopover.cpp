/*
 * Shows a small pop-up with a volume slider and translates between volumes of 0 to 1 and the
 * slider's whole steps. A move by the user goes from the slider to the stored action, while
 * setVolume() changes the slider silently, so the two directions do not feed each other. present()
 * sizes, places and shows the window and remembers the anchor, which mousePressEvent() needs to
 * tell a press on it from one elsewhere. Any hiding ends in dismissed().
 */
#include "Features/Torrents/Views/Player/TorrentPlaybackVolumePopover.h"

#include "Shared/UI/Appearance/ImageResource.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

    constexpr int symbolSide = 14; // the row's symbols at an 11 px font
    constexpr int anchorGap = 6;

} // namespace

// The slider and the spacers start without an owner; adding them to the row below hands the slider
// to this widget and the spacers to the layout.
TorrentPlaybackVolumePopover::TorrentPlaybackVolumePopover(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , slider_(new QSlider(Qt::Horizontal))
    , lowSymbol_(new QSpacerItem(symbolSide, symbolSide, QSizePolicy::Fixed, QSizePolicy::Fixed))
    , highSymbol_(new QSpacerItem(symbolSide, symbolSide, QSizePolicy::Fixed, QSizePolicy::Fixed))
{
    setObjectName(QStringLiteral("TorrentPlaybackVolumePopover"));
    setFixedWidth(popoverWidth);
    QFont rowFont = font();
    rowFont.setPixelSize(11);
    rowFont.setWeight(QFont::Medium);
    setFont(rowFont);

    slider_->setObjectName(QStringLiteral("TorrentPlaybackVolumeSlider"));
    slider_->setRange(0, sliderSteps);
    // With 1000 steps a single step is 50, or 0.05 of the volume, and a page step is 100, or 0.1.
    slider_->setSingleStep(sliderSteps / 20);
    slider_->setPageStep(sliderSteps / 10);
    slider_->setAttribute(Qt::WA_MacSmallSize);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (volumeChanged_)
            volumeChanged_(double(value) / sliderSteps);
    });

    // The symbols are painted where these spacers lie, so they are no
    // elements of their own for assistive technologies.
    auto* row = new QHBoxLayout(this);
    // Of the 184 px, the margins take 28, the symbols 28 and the two gaps 20, which leaves 108 px
    // for the slider.
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    row->addItem(lowSymbol_);
    row->addWidget(slider_, 1);
    row->addItem(highSymbol_);
}

// For example, 0.5 becomes step 500, 1.7 is clamped to step 1000, and NaN or infinity becomes 0.
// The blocker holds back valueChanged, which Qt would otherwise emit for this change too and so
// call the action.
void TorrentPlaybackVolumePopover::setVolume(double volume)
{
    const double shown = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 0.0;
    const QSignalBlocker blocker(slider_);
    slider_->setValue(int(std::lround(shown * sliderSteps)));
}

// Reads the slider, so the result is rounded to a step: after setVolume(0.12345) it is 0.123.
double TorrentPlaybackVolumePopover::volume() const
{
    return double(slider_->value()) / sliderSteps;
}

void TorrentPlaybackVolumePopover::setVolumeChangedAction(std::function<void(double)> action)
{
    volumeChanged_ = std::move(action);
}

void TorrentPlaybackVolumePopover::setAccessibilityText(const QString& text)
{
    slider_->setAccessibleName(text);
}

// QRect's right and bottom are the last pixels inside, hence the corrections by 1. An anchor at
// (100, 50) of 20 × 20 with a popover of 184 × 40 and a gap of 6 gives x = 109 + 1 - 92 = 18 and y
// = 69 + 1 + 6 = 76.
QRect TorrentPlaybackVolumePopover::placement(const QRect& anchorRect, QSize size, const QRect& available, int gap)
{
    QRect placed(QPoint(anchorRect.center().x() + 1 - size.width() / 2, anchorRect.bottom() + 1 + gap), size);
    // It moves above only if it fits there completely; with room on neither side it stays below.
    if (placed.bottom() > available.bottom() && anchorRect.top() - gap - size.height() >= available.top())
        placed.moveBottom(anchorRect.top() - 1 - gap);
    if (placed.right() > available.right())
        placed.moveRight(available.right());
    // The left edge is checked last, so it wins when the popover is wider than the area.
    if (placed.left() < available.left())
        placed.moveLeft(available.left());
    return placed;
}

void TorrentPlaybackVolumePopover::present(QWidget* anchor)
{
    anchor_ = anchor;
    // The size has to be final before placement() centres the popover by it.
    adjustSize();
    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    QScreen* screen = anchor->screen() ? anchor->screen() : QApplication::primaryScreen();
    // Without a screen, an area starting at the anchor's corner stands in, large enough for the
    // popover to go below.
    const QRect available = screen ? screen->availableGeometry() : QRect(anchorRect.topLeft(), QSize(4096, 4096));
    setGeometry(placement(anchorRect, size(), available, anchorGap));
    show();
    raise();
}

void TorrentPlaybackVolumePopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    // The half pixel puts the 1 px line in the middle of the edge pixels, so antialiasing does not
    // smear it over two.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));

    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.55f);
    const qreal ratio = devicePixelRatioF();
    // The spacers get their positions from the layout, so the symbols follow the row without
    // coordinates of their own.
    const auto drawSymbol = [&](const QString& name, QSpacerItem* item) {
        const QPixmap symbol = ImageResource::render(name, QSize(symbolSide, symbolSide), secondary, ratio);
        painter.drawPixmap(item->geometry().topLeft(), symbol);
    };
    drawSymbol(QStringLiteral("symbol_speaker_fill"), lowSymbol_);
    drawSymbol(QStringLiteral("symbol_speaker_wave_2_fill"), highSymbol_);
}

void TorrentPlaybackVolumePopover::mousePressEvent(QMouseEvent* event)
{
    // A press outside closes the pop-up and is then handed to what lies under
    // it, except on the anchor: its button would open the popover again.
    const QPoint global = event->globalPosition().toPoint();
    const bool onAnchor = anchor_ && QRect(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size()).contains(global);
    // Set anew on every press, so a press on the anchor does not affect a later one elsewhere. If
    // the anchor has been deleted, the press is handed on.
    setAttribute(Qt::WA_NoMouseReplay, onAnchor);
    QWidget::mousePressEvent(event);
}

void TorrentPlaybackVolumePopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Q_EMIT dismissed();
}

} // namespace vx
