/*
 * Shows a picture scaled to the card and turns mouse presses into callbacks. Construction starts a
 * coroutine that fetches the picture; finishLoading keeps the full image, and requestScaledFrame
 * has a cropped, scaled copy made on the thread pool. acceptScaledFrame installs that copy back on
 * the main thread and moves the state from Loading to Loaded. Resizes and repaints go through
 * requestScaledFrame too, where scalingTo_ records the size under way, so repeated requests start
 * no second job and outdated results are dropped.
 */
#include "Features/Sidebar/Views/SidebarAdCard.h"

#include "Features/Sidebar/Views/SidebarCardPainting.h"
#include "Features/Sidebar/Views/SidebarImageLoader.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Appearance/ImageResource.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

namespace vx {

namespace {

    constexpr int kCloseFrame = 24;
    constexpr int kCloseSymbol = 18;
    constexpr int kCloseTop = 6;
    constexpr int kCloseTrailing = 8;
    constexpr int kFailureSymbol = 24;

    // The guarded pointers and the URL are passed by value, so they live in the coroutine and
    // outlast the caller. `finish` is a lambda made inside the class, which gives this free
    // function a way to the private finishLoading.
    QCoro::Task<> loadInto(QPointer<SidebarAdCard> card, QPointer<SidebarImageLoader> loader, QUrl url,
        std::function<void(SidebarAdCard*, QImage, QString)> finish)
    {
        if (!loader)
            co_return;
        QCoro::Task<SidebarImageResult> loading = loader->load(url); // named: see scaleInto
        SidebarImageResult result = co_await loading;
        // The card may have been destroyed during the wait; its result is then dropped.
        if (card)
            finish(card.data(), std::move(result.image), result.errorDescription);
    }

} // namespace

SidebarAdCard::SidebarAdCard(SidebarAdConfiguration configuration, std::function<void()> onClick,
    std::function<void()> onDismiss, SidebarImageLoader* loader, QWidget* parent)
    : QWidget(parent)
    , configuration_(std::move(configuration))
    , onClick_(std::move(onClick))
    , onDismiss_(std::move(onDismiss))
    , loader_(loader ? loader : &SidebarImageLoader::shared())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(cardHeight);
    setAttribute(Qt::WA_Hover);

    closeButton_ = new QToolButton(this);
    closeButton_->setObjectName(QStringLiteral("sidebarAdCloseButton"));
    closeButton_->setFocusPolicy(Qt::NoFocus);
    closeButton_->setAutoRaise(true);
    closeButton_->setFixedSize(kCloseFrame, kCloseFrame);
    closeButton_->setIconSize(QSize(kCloseSymbol, kCloseSymbol));
    closeButton_->setCursor(Qt::ArrowCursor);
    closeButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    connect(closeButton_, &QToolButton::clicked, this, [this] {
        if (onDismiss_)
            onDismiss_();
    });
    // Needs closeButton_ to exist. Loading starts last because the coroutine runs at once up to
    // its first wait, so the card should be fully set up by then.
    retranslate();
    startLoading();
}

SidebarAdCard::~SidebarAdCard() = default;

QSize SidebarAdCard::sizeHint() const
{
    return QSize(248, cardHeight);
}

QSize SidebarAdCard::minimumSizeHint() const
{
    // Width 0 lets a layout squeeze the card as narrow as it likes, while the height stays fixed.
    return QSize(0, cardHeight);
}

void SidebarAdCard::startLoading()
{
    // The returned task is dropped on purpose: the coroutine carries on by itself and reports
    // through the lambda.
    loadInto(this, loader_, configuration_.imageURL,
        [](SidebarAdCard* card, QImage image, QString error) { card->finishLoading(std::move(image), error); });
}

void SidebarAdCard::finishLoading(QImage image, const QString& errorDescription)
{
    // A null image is the sign of failure; the error text serves the log and does not decide the
    // state.
    if (image.isNull()) {
        image_ = {};
        scaled_ = {};
        LogManager::warning(
            QStringLiteral("[Sidebar] Sidebar ad image request failed error=") + errorDescription, LogCategory::Ui);
        setImageState(ImageState::Failed);
        return;
    }
    image_ = std::move(image);
    // requestScaledFrame compares sizes, not contents, so a leftover frame of the right size would
    // pass as current and the new picture would not be scaled.
    scaled_ = {};
    // Shown once the frame for the card's size is ready; a card not laid out yet shows it at its first paint.
    if (!requestScaledFrame())
        setImageState(ImageState::Loaded);
}

void SidebarAdCard::setImageState(ImageState state)
{
    // Stored before the signal goes out, so a slot that asks imageState() already sees the new
    // value.
    imageState_ = state;
    update();
    Q_EMIT imageStateChanged(imageState_);
}

QCoro::Task<> SidebarAdCard::scaleInto(
    QPointer<SidebarAdCard> card, QImage source, QSize pixels, qreal ratio, QSize logical)
{
    // The future is named before it is awaited: g++ 12 destroys some temporaries of a co_await expression twice.
    QFuture<QImage> scaling = QtConcurrent::run(QThreadPool::globalInstance(), [source, pixels, logical, ratio] {
        // Runs on a pool thread and works on captured values, without touching the widget. The
        // logical size is enough here, as the crop depends on proportions.
        const QRectF crop = SidebarCardPainting::aspectFillSource(source.size(), logical);
        // The crop already has the card's proportions, so ignoring the aspect ratio distorts by no
        // more than rounding. It also yields exactly `pixels`, which acceptScaledFrame checks for;
        // keeping the ratio could come out a pixel short and be refused.
        QImage scaled = source.copy(crop.toAlignedRect())
                            .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Leaves size() in device pixels, so later comparisons with the wanted pixel size still
        // hold.
        scaled.setDevicePixelRatio(ratio);
        return scaled;
    });
    QImage frame = co_await scaling;
    if (card)
        card->acceptScaledFrame(source, std::move(frame));
}

bool SidebarAdCard::requestScaledFrame()
{
    const qreal ratio = devicePixelRatioF();
    // Device pixels: a 248 x 168 card at ratio 1.5 needs a frame of 372 x 252.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (image_.isNull() || pixels.isEmpty())
        return false;
    if ((!scaled_.isNull() && scaled_.size() == pixels) || scalingTo_ == pixels)
        return true;
    // Recorded before the coroutine starts, because acceptScaledFrame measures the result against
    // it.
    scalingTo_ = pixels;
    scaleInto(this, image_, pixels, ratio, size());
    return true;
}

void SidebarAdCard::acceptScaledFrame(const QImage& source, QImage frame)
{
    // Copies of a QImage share their cache key, so equal keys mean the same picture. If the card
    // went from 496 to 600 pixels wide during the work, the 496 frame is dropped here and
    // scalingTo_ stays at 600 for the job still running.
    if (source.cacheKey() != image_.cacheKey() || frame.size() != scalingTo_)
        return; // another picture or size was asked for since
    scalingTo_ = {};
    scaled_ = std::move(frame);
    // The first frame completes the loading and emits the signal; later ones, made after a resize,
    // just repaint.
    if (imageState_ == ImageState::Loading)
        setImageState(ImageState::Loaded);
    else
        update();
    requestScaledFrame(); // the card may have been resized meanwhile
}

// Besides the texts this rebuilds the icon, whose colours and pixel ratio are baked into the
// pixmap; changeEvent therefore calls it for palette and style changes as well.
void SidebarAdCard::retranslate()
{
    const QString hide = localizedText(QStringLiteral("Hide advertisement"));
    closeButton_->setToolTip(hide);
    closeButton_->setAccessibleName(hide);
    setAccessibleName(localizedText(QStringLiteral("Advertisement")));
    const qreal ratio = devicePixelRatioF();
    QColor disc = assetColor(ColorResource::Gray70);
    disc.setAlphaF(0.8);
    closeButton_->setIcon(QIcon(SidebarCardPainting::paletteSymbol(
        QStringLiteral("symbol_xmark_circle_fill"), QSize(kCloseSymbol, kCloseSymbol), Qt::white, disc, ratio)));
}

void SidebarAdCard::placeCloseButton()
{
    // At a width of 248 the button sits at x = 248 - 8 - 24 = 216, or at x = 8 when the layout
    // runs right to left.
    const int x = layoutDirection() == Qt::RightToLeft ? kCloseTrailing : width() - kCloseTrailing - kCloseFrame;
    closeButton_->move(x, kCloseTop);
}

// Uses the same rounded shape as paintEvent, so a press in a cut-off corner, such as at (0, 0),
// does not count as one on the card.
bool SidebarAdCard::isInsideCard(QPointF point) const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    return shape.contains(point);
}

void SidebarAdCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    if (imageState_ != ImageState::Loaded || image_.isNull()) {
        painter.fillPath(shape, assetColor(ColorResource::Gray10));
        if (imageState_ == ImageState::Failed) {
            const QPixmap symbol = ImageResource::render(QStringLiteral("symbol_photo"),
                QSize(kFailureSymbol, kFailureSymbol), assetColor(ColorResource::Gray70), devicePixelRatioF());
            // Centres the symbol: on a 248 x 168 card its top-left corner is (124 - 12, 84 - 12) =
            // (112, 72).
            const QPointF at = QRectF(rect()).center() - QPointF(kFailureSymbol / 2.0, kFailureSymbol / 2.0);
            painter.drawPixmap(at, symbol);
        }
        return;
    }
    // The frame is cropped and scaled on the thread pool for each card size;
    // until a new one is ready the last is stretched.
    if (scaled_.isNull()) {
        // Reached when the picture arrived before the card had a size. Asking again at each paint
        // is cheap, since a job under way for this size is not repeated.
        requestScaledFrame();
        painter.fillPath(shape, assetColor(ColorResource::Gray10));
        return;
    }
    // Also catches a changed device pixel ratio, which can alter the wanted pixels without a
    // resize.
    if (scaled_.size() != (QSizeF(size()) * devicePixelRatioF()).toSize())
        requestScaledFrame();
    painter.setClipPath(shape);
    painter.drawImage(QRectF(rect()), scaled_);
}

void SidebarAdCard::mousePressEvent(QMouseEvent* event)
{
    // Each press overwrites the flag, so a right press while the left button is held cancels the
    // click.
    pressInside_ = event->button() == Qt::LeftButton && isInsideCard(event->position());
    event->accept();
}

void SidebarAdCard::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressInside_ && event->button() == Qt::LeftButton && isInsideCard(event->position());
    // Reset before the callback, so one press gives at most one click. The callback comes last,
    // after the event is accepted, and no member is used after it.
    pressInside_ = false;
    event->accept();
    if (click && onClick_)
        onClick_();
}

void SidebarAdCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCloseButton();
    // Does nothing until a picture has arrived; finishLoading or the first paint asks then.
    requestScaledFrame();
}

void SidebarAdCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::LanguageChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        retranslate();
        update();
        break;
    case QEvent::LayoutDirectionChange:
        // A change of direction need not bring a resize, so the button has to be moved here.
        placeCloseButton();
        break;
    default:
        break;
    }
}

} // namespace vx
