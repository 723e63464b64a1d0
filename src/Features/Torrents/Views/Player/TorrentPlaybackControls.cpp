/*
 * Builds the player's control cluster: a seek bar above a row of painted buttons and a time
 * capsule. Values come in through the setters, which store them, pass them to the progress bar or
 * popover and refresh the text or glyph that depends on them. User input goes out through the
 * callbacks in actions_ and changes neither paused_ nor volume_ here, so the owner has to report
 * the outcome back through the setters. The glyphs are chosen at paint time from those two fields.
 */
#include "Features/Torrents/Views/Player/TorrentPlaybackControls.h"

#include "Features/Torrents/Playback/TorrentPlaybackFile.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackProgressBar.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackVolumePopover.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/ImageResource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHideEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace vx {

namespace {

    constexpr double chipBackgroundOpacity = 0.4;
    constexpr double materialOpacity = 0.35; // the ultra-thin material behind it
    constexpr double chipStrokeOpacity = 0.1;
    constexpr int symbolSide = 20; // the system symbols at a 13 px font
    constexpr int fullScreenSide = 20;

    QColor white(double opacity)
    {
        return QColor::fromRgbF(1, 1, 1, float(opacity));
    }

    // The dark backing of the chips and the time capsule: black over the
    // material, outlined in faint white.
    void paintChipBacking(QPainter& painter, const QRectF& rect)
    {
        // Half the shorter side gives a circle for a 28 by 28 chip and round ends for a wider
        // capsule.
        const double radius = std::min(rect.width(), rect.height()) / 2;
        QPainterPath shape;
        shape.addRoundedRect(rect, radius, radius);
        // The two fills add up: 0.35 and then 0.4 black let 0.65 * 0.6 = 0.39 of the picture
        // through, an opacity of 0.61.
        painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, float(materialOpacity)));
        painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, float(chipBackgroundOpacity)));
        painter.setPen(QPen(white(chipStrokeOpacity), 1));
        painter.setBrush(Qt::NoBrush);
        // A pen 1 wide straddles its path, so the path is moved in by half of that to keep the
        // outline inside the rect. The radius shrinks by the same amount to stay concentric with
        // the fill.
        const QRectF stroke = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(stroke, radius - 0.5, radius - 0.5);
    }

    // Where an image's drawing lies inside its canvas, as fractions of it.
    // Our images keep a margin inside their 24 px canvas; the player's glyphs
    // are sized by what they draw.
    QRectF drawnShapeBox(const QString& name)
    {
        // Measuring renders the image and walks 192 * 192 pixels, too much for each paint, so the
        // box is kept per name. As fractions it holds for every target size. The hash has no lock;
        // it relies on widgets being painted on the main thread.
        static QHash<QString, QRectF> boxes;
        if (const auto found = boxes.constFind(name); found != boxes.constEnd())
            return *found;
        constexpr int side = 192;
        const QImage image = ImageResource::render(name, QSize(side, side), Qt::black).toImage();
        // The bounds start inverted, so the first drawn pixel sets all four, and an image with
        // nothing drawn leaves right < left.
        int left = side, top = side, right = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Nearly transparent pixels, alpha below 8 of 255, do not count as drawn, so a
                // faint edge does not widen the box.
                if (qAlpha(image.pixel(x, y)) < 8)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        // right and bottom are inclusive, hence the + 1: columns 48 to 143 give a left of 0.25 and
        // a width of 96 / 192 = 0.5. An image with nothing drawn gets the whole canvas, which
        // keeps the divisions in paintImageShape() away from zero.
        const QRectF box = right < left ? QRectF(0, 0, 1, 1)
                                        : QRectF(double(left) / side, double(top) / side,
                                            double(right - left + 1) / side, double(bottom - top + 1) / side);
        boxes.insert(name, box);
        return box;
    }

    // Draws an image in white so that what it draws fills `target`.
    void paintImageShape(QPainter& painter, const QString& name, const QRectF& target)
    {
        const QRectF box = drawnShapeBox(name);
        // Works back from the drawn part to the whole canvas. For a target 10 by 12 and a box at
        // (0.25, 0.2) sized 0.5 by 0.6, the canvas is 20 by 20 and starts 5 left of and 4 above
        // the target. Width and height scale separately, so a target of other proportions
        // stretches the shape.
        const QSizeF canvas(target.width() / box.width(), target.height() / box.height());
        const QRectF full(
            QPointF(target.x() - box.x() * canvas.width(), target.y() - box.y() * canvas.height()), canvas);
        // Rendered at four times the device resolution and scaled down smoothly, since the canvas
        // can have a fractional size and position: 20 units at a ratio of 2 become 160 pixels.
        const qreal scale = 4 * painter.device()->devicePixelRatioF();
        const QPixmap pixmap = ImageResource::render(
            name, QSize(int(std::ceil(canvas.width() * scale)), int(std::ceil(canvas.height() * scale))), Qt::white);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(full, pixmap, QRectF(pixmap.rect()));
    }

    // Draws a symbol in white at its own size, centred on `centre`.
    void paintSymbol(QPainter& painter, const QString& name, QPointF centre, int side)
    {
        const qreal ratio = painter.device()->devicePixelRatioF();
        const QPixmap pixmap = ImageResource::render(name, QSize(side, side), Qt::white, ratio);
        // Dividing by 2.0 keeps the half unit, so an odd side would be centred too.
        painter.drawPixmap(QPointF(centre.x() - side / 2.0, centre.y() - side / 2.0), pixmap);
    }

    // A 28 px round chip with a white glyph; no bezel, no focus. Disabled, the
    // glyph dims.
    class ChipButton : public QAbstractButton {
    public:
        using GlyphPainter = std::function<void(QPainter&, QPointF centre)>;

        ChipButton(const QString& objectName, GlyphPainter glyph, QWidget* parent)
            : QAbstractButton(parent)
            , glyph_(std::move(glyph))
        {
            setObjectName(objectName);
            setFixedSize(TorrentPlaybackControls::chipSide, TorrentPlaybackControls::chipSide);
            setFocusPolicy(Qt::NoFocus);
        }

        QSize sizeHint() const override
        {
            return { TorrentPlaybackControls::chipSide, TorrentPlaybackControls::chipSide };
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF chip(0, 0, TorrentPlaybackControls::chipSide, TorrentPlaybackControls::chipSide);
            paintChipBacking(painter, chip);
            // Set after the backing is painted, so the glyph alone dims. Disabled is tested first
            // and wins over pressed.
            painter.setOpacity(!isEnabled() ? 0.4 : isDown() ? 0.7 : 1.0);
            // The glyph painter may leave its pen, brush and hints changed, as nothing is drawn
            // after it with this painter.
            glyph_(painter, chip.center());
        }

    private:
        GlyphPainter glyph_;
    };

    // The position and duration on a dark capsule.
    class TimeCapsule : public QLabel {
    public:
        explicit TimeCapsule(QWidget* parent)
            : QLabel(parent)
        {
            setObjectName(QStringLiteral("TorrentPlaybackTimeLabel"));
            setTextFormat(Qt::PlainText);
            setAlignment(Qt::AlignCenter);
            setContentsMargins(10, 0, 10, 0);
            setFixedHeight(TorrentPlaybackControls::chipSide);
            // A fixed policy holds the label to its size hint, which QLabel works out from the
            // text and margins, so in a layout the capsule's width follows the text.
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            QFont labelFont = font();
            labelFont.setPixelSize(11);
            labelFont.setWeight(QFont::Normal);
            setFont(labelFont);
            QPalette colours = palette();
            colours.setColor(QPalette::WindowText, Qt::white);
            setPalette(colours);
        }

    protected:
        void paintEvent(QPaintEvent* event) override
        {
            {
                // This painter has to end before QLabel::paintEvent() opens its own on the same
                // widget, as a paint device takes one active painter at a time; the inner scope
                // sees to that. The backing comes first so that the text lies on top.
                QPainter painter(this);
                painter.setRenderHint(QPainter::Antialiasing);
                paintChipBacking(painter, QRectF(rect()));
            }
            QLabel::paintEvent(event);
        }
    };

} // namespace

TorrentPlaybackControls::TorrentPlaybackControls(QWidget* parent)
    : QWidget(parent)
    , progressBar_(new TorrentPlaybackProgressBar)
{
    setObjectName(QStringLiteral("TorrentPlaybackControls"));
    // Keeps Qt from filling the widget's background, so what lies behind shows between the
    // controls.
    setAttribute(Qt::WA_NoSystemBackground);

    playPauseButton_ = new ChipButton(
        QStringLiteral("TorrentPlaybackPlayPauseButton"),
        [this](QPainter& painter, QPointF centre) {
            if (paused_) {
                // A box 10 by 12 around the centre, moved right by 0.5 because a play triangle
                // centred by its box looks too far left.
                paintImageShape(painter, QStringLiteral("player_control_play"),
                    QRectF(centre.x() - 5 + 0.5, centre.y() - 6, 10, 12));
                return;
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            // Two bars 3 wide with a gap of 3, symmetric about the centre: with the centre at 14
            // they span 9.5 to 12.5 and 15.5 to 18.5.
            for (const double x : { centre.x() - 4.5, centre.x() + 1.5 })
                painter.drawRoundedRect(QRectF(x, centre.y() - 6, 3, 12), 0.75, 0.75);
        },
        this);
    volumeButton_ = new ChipButton(
        QStringLiteral("TorrentPlaybackVolumeButton"),
        [this](QPainter& painter, QPointF centre) {
            const QString symbol = volumeSymbol();
            // The loudest step's image is fitted by its drawn shape, centred by half of 16.67 and
            // 13.34. The other speaker symbols are drawn with their whole canvas at symbolSide.
            if (symbol == QLatin1String("player_control_volume")) {
                paintImageShape(painter, symbol, QRectF(centre.x() - 8.335, centre.y() - 6.67, 16.67, 13.34));
                return;
            }
            paintSymbol(painter, symbol, centre, symbolSide);
        },
        this);
    fullScreenButton_ = new ChipButton(
        QStringLiteral("TorrentPlaybackFullScreenButton"),
        [](QPainter& painter, QPointF centre) {
            paintSymbol(painter, QStringLiteral("player_control_fullscreen"), centre, fullScreenSide);
        },
        this);
    timeLabel_ = new TimeCapsule(this);

    // The callbacks are looked up in actions_ when the event comes, not copied here, so
    // setActions() may run after construction or again later. An action left unset does nothing.
    progressBar_->setSeekAction([this](double seconds) {
        if (actions_.seek)
            actions_.seek(seconds);
    });
    connect(playPauseButton_, &QAbstractButton::clicked, this, [this] {
        if (actions_.togglePlayback)
            actions_.togglePlayback();
    });
    connect(volumeButton_, &QAbstractButton::clicked, this, &TorrentPlaybackControls::toggleVolumePopover);
    connect(fullScreenButton_, &QAbstractButton::clicked, this, [this] {
        if (actions_.toggleFullScreen)
            actions_.toggleFullScreen();
    });

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    buttons->addWidget(playPauseButton_);
    buttons->addWidget(volumeButton_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addLayout(buttons);
    row->addWidget(timeLabel_, 0, Qt::AlignVCenter);
    // The stretch takes the spare width and pushes the full-screen button to the right edge.
    row->addStretch(1);
    row->addWidget(fullScreenButton_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The bar was created without a parent; adding it to this widget's layout makes it a child,
    // which then is deleted with the widget.
    column->addWidget(progressBar_);
    column->addLayout(row);

    // These three fill in the enabled state, time and labels from the fields' initial values. They
    // use the child widgets, so they come after all of those exist.
    updateInteraction();
    updateTimeText();
    retranslate();
}

TorrentPlaybackControls::~TorrentPlaybackControls() = default;

void TorrentPlaybackControls::setActions(TorrentPlaybackControlsActions actions)
{
    actions_ = std::move(actions);
}

// MARK: - Values

void TorrentPlaybackControls::setPosition(double seconds)
{
    position_ = seconds;
    progressBar_->setPlaybackPosition(seconds);
    updateTimeText();
}

void TorrentPlaybackControls::setDuration(double seconds)
{
    duration_ = seconds;
    progressBar_->setPlaybackDuration(seconds);
    updateTimeText();
}

void TorrentPlaybackControls::setBufferedRanges(const Ranges& ranges)
{
    progressBar_->setBufferedRanges(ranges);
}

void TorrentPlaybackControls::setContainerPlayableRanges(const Ranges& ranges)
{
    progressBar_->setContainerPlayableRanges(ranges);
}

void TorrentPlaybackControls::setApproximatePlayableRanges(const Ranges& ranges)
{
    progressBar_->setApproximatePlayableRanges(ranges);
}

void TorrentPlaybackControls::setFileFullyDownloaded(bool fullyDownloaded)
{
    progressBar_->setFileFullyDownloaded(fullyDownloaded);
}

void TorrentPlaybackControls::setPaused(bool paused)
{
    if (paused == paused_)
        return;
    paused_ = paused;
    // The label names what a click will do, so it changes together with the glyph.
    retranslate();
    playPauseButton_->update();
}

void TorrentPlaybackControls::setVolume(double volume)
{
    volume_ = volume;
    // The popover is made on first use; until then the value is just stored, and
    // toggleVolumePopover() hands it over.
    if (volumePopover_)
        volumePopover_->setVolume(volume);
    volumeButton_->update();
}

void TorrentPlaybackControls::setAllowsPlaybackInteraction(bool allows)
{
    allowsPlaybackInteraction_ = allows;
    updateInteraction();
}

void TorrentPlaybackControls::setAllowsSeeking(bool allows)
{
    allowsSeeking_ = allows;
    updateInteraction();
}

bool TorrentPlaybackControls::isVolumePopoverPresented() const
{
    return volumePopover_ && volumePopover_->isVisible();
}

// Picks the speaker symbol for a volume. The first test is written as a negation because every
// comparison with NaN is false: volume <= 0 would let NaN fall through to the loudest symbol.
QString TorrentPlaybackControls::volumeSymbolName(double volume)
{
    // The steps are 0.34 and 0.67, not thirds. A volume that is not a number
    // shows as silent.
    if (!(volume > 0))
        return QStringLiteral("symbol_speaker_slash_fill");
    // A bound belongs to the step above it: 0.33 gives the plain speaker, 0.34 one wave and 0.67
    // the loudest symbol.
    if (volume < 0.34)
        return QStringLiteral("symbol_speaker_fill");
    if (volume < 0.67)
        return QStringLiteral("symbol_speaker_wave_1_fill");
    return QStringLiteral("player_control_volume");
}

QString TorrentPlaybackControls::timeText(double position, double duration)
{
    return playbackPositionText(position) + QStringLiteral(" / ") + playbackDurationText(duration);
}

// MARK: - Events

void TorrentPlaybackControls::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    Q_EMIT hoverEntered();
}

void TorrentPlaybackControls::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    Q_EMIT hoverLeft();
}

void TorrentPlaybackControls::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Closes the popover when the application hides the controls. A spontaneous event comes from the
// window system, as when the window is minimized, and leaves the popover as it is.
void TorrentPlaybackControls::hideEvent(QHideEvent* event)
{
    // The popover belongs to the cluster's place on screen.
    if (volumePopover_ && !event->spontaneous())
        volumePopover_->close();
    QWidget::hideEvent(event);
}

void TorrentPlaybackControls::toggleVolumePopover()
{
    if (isVolumePopoverPresented()) {
        volumePopover_->close();
        return;
    }
    if (!volumePopover_) {
        volumePopover_ = new TorrentPlaybackVolumePopover(this);
        // Reports the change outward without writing volume_; the stored value and the button's
        // symbol follow when the owner calls setVolume().
        volumePopover_->setVolumeChangedAction([this](double volume) {
            if (actions_.setVolume)
                actions_.setVolume(volume);
        });
        // The constructor's retranslate() ran before the popover existed, so its text is set here;
        // later language changes reach it through retranslate().
        volumePopover_->setAccessibilityText(localizedText(QStringLiteral("Video volume")));
    }
    volumePopover_->setVolume(volume_);
    volumePopover_->present(volumeButton_);
}

void TorrentPlaybackControls::updateInteraction()
{
    playPauseButton_->setEnabled(allowsPlaybackInteraction_);
    volumeButton_->setEnabled(allowsPlaybackInteraction_);
    // Seeking needs both permissions: with playback allowed but seeking not, the buttons work
    // while the bar is disabled.
    progressBar_->setEnabled(allowsPlaybackInteraction_ && allowsSeeking_);
}

void TorrentPlaybackControls::updateTimeText()
{
    timeLabel_->setText(timeText(position_, duration_));
}

// Fetches the texts anew, as the widgets hold finished translations that do not follow a language
// change by themselves. Also run by setPaused(), since the first button's text depends on paused_.
void TorrentPlaybackControls::retranslate()
{
    const QString playPause = localizedText(paused_ ? QStringLiteral("Play video") : QStringLiteral("Pause video"));
    playPauseButton_->setAccessibleName(playPause);
    playPauseButton_->setToolTip(playPause);
    const QString volume = localizedText(QStringLiteral("Video volume"));
    volumeButton_->setAccessibleName(volume);
    volumeButton_->setToolTip(volume);
    if (volumePopover_)
        volumePopover_->setAccessibilityText(volume);
    const QString fullScreen = localizedText(QStringLiteral("Toggle Full Screen"));
    fullScreenButton_->setAccessibleName(fullScreen);
    fullScreenButton_->setToolTip(fullScreen);
}

} // namespace vx
