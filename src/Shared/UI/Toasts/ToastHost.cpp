/*
 * Lays a transparent child widget over a window and paints the presenter's current toast on it. A
 * change signal from the presenter leads to onToastChanged(), which copies the toast into shown_
 * and runs one animation for both fading in and fading out; each animation step updates opacity
 * and scale and asks for a repaint. An event filter on the window keeps the layer's size, stacking
 * and stale toasts in order. Widgets deeper in the window reach the presenter through a property
 * set on the window.
 */
#include "Shared/UI/Toasts/ToastHost.h"

#include "Shared/UI/Appearance/ImageResource.h"
#include "Shared/UI/Painting/SoftShadow.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

namespace vx {

namespace {
    const char* const kPresenterProperty = "vxToastPresenter";
    constexpr qreal kSpacing = 20;
    constexpr qreal kPadding = 30;
    constexpr qreal kMinimumHeight = 136;
    constexpr qreal kCornerRadius = 24;

    void paintIcon(QPainter& painter, const QRectF& frame, const ToastIcon& icon)
    {
        if (const auto* symbol = std::get_if<ToastIcon::Symbol>(&icon.value)) {
            if (symbol->backgroundColor) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(assetColor(*symbol->backgroundColor));
                painter.drawEllipse(frame);
            }
            const QSizeF glyph(symbol->symbolSize, symbol->symbolSize);
            const QRectF glyphRect(frame.center() - QPointF(glyph.width() / 2, glyph.height() / 2), glyph);
            // The glyph is rendered for the device's pixel ratio so it stays sharp on high-density
            // screens; a painter without a device counts as 1.
            const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
            const QPixmap pixmap = ImageResource::render(
                QStringLiteral("symbol_") + symbol->name, glyph.toSize(), assetColor(symbol->foregroundColor), ratio);
            if (!pixmap.isNull())
                painter.drawPixmap(glyphRect.topLeft(), pixmap);
            return;
        }
        const auto& image = std::get<ToastIcon::Image>(icon.value);
        if (image.image.isNull())
            return;
        QSizeF fitted = image.image.size();
        // Fits the image into the frame without distortion: a 200 by 100 image in a 40 by 40 frame
        // becomes 40 by 20, centred.
        fitted.scale(frame.size(), Qt::KeepAspectRatio);
        const QRectF target(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.drawPixmap(target, image.image, image.image.rect());
    }
} // namespace

ShowToastAction ShowToastAction::forWidget(const QWidget* widget)
{
    // The search starts at the widget itself and follows parents across window borders, so a
    // dialog without a host of its own uses that of its parent window.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kPresenterProperty);
        if (auto* presenter = qobject_cast<ToastPresenter*>(value.value<QObject*>())) {
            // The action may be stored and called long after the lookup, so it holds a guarded
            // pointer and does nothing once the presenter is gone.
            return ShowToastAction { [guard = QPointer(presenter)](const ToastConfiguration& configuration) {
                if (guard)
                    guard->show(configuration);
            } };
        }
    }
    return ShowToastAction {};
}

ToastPresenter* ToastHost::install(QWidget* root)
{
    // The window is the presenter's parent and deletes it; the host made next is a child of the
    // window too.
    auto* presenter = new ToastPresenter(root);
    install(root, presenter);
    return presenter;
}

ToastHost* ToastHost::install(QWidget* root, ToastPresenter* presenter)
{
    return new ToastHost(root, presenter);
}

ToastHost::ToastHost(QWidget* root, ToastPresenter* presenter)
    : QWidget(root)
    , root_(root)
    , presenter_(presenter)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(root->rect());
    // ShowToastAction::forWidget() finds the presenter by this property.
    root->setProperty(kPresenterProperty, QVariant::fromValue<QObject*>(presenter));
    root->installEventFilter(this);

    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });

    connect(presenter, &ToastPresenter::currentToastChanged, this, &ToastHost::onToastChanged);
    hide();
    // Picks up a toast the presenter was already showing before this host existed, for which no
    // signal will come.
    onToastChanged();
}

void ToastHost::onToastChanged()
{
    if (!presenter_)
        return;
    const auto& current = presenter_->currentToast();
    animation_->stop();
    // Drops the handler of the previous phase. A fade-out handler left connected would clear
    // shown_ and hide the layer as soon as the new card's fade-in reached 1.
    disconnect(animation_, &QVariantAnimation::valueChanged, this, nullptr);
    if (current) {
        // A new card replaces the old one at once and grows into place.
        shown_ = current;
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            const qreal t = value.toReal();
            opacity_ = t;
            scale_ = 0.94 + 0.06 * t;
            update();
        });
        animation_->setDuration(260);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        opacity_ = 0;
        scale_ = 0.94;
        // Takes the window's current size again before showing, then raises the layer above its
        // siblings.
        setGeometry(root_ ? root_->rect() : rect());
        show();
        raise();
        animation_->start();
        return;
    }
    // Nothing is on screen, so there is nothing to fade out.
    if (!shown_)
        return;
    // The presenter has already let go of the toast; shown_ keeps the copy to paint until the fade
    // ends, and only the last step clears it.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qreal t = value.toReal();
        opacity_ = 1 - t;
        scale_ = 1 - 0.02 * t;
        update();
        if (t >= 1.0) {
            shown_.reset();
            hide();
        }
    });
    animation_->setDuration(180);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    animation_->start();
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == root_) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(root_->rect());
            break;
        case QEvent::Hide:
            // The toast stays current without a pending hide, which is the state the Show case
            // below looks for.
            if (presenter_)
                presenter_->cancelPendingHide();
            break;
        case QEvent::Show:
            // A toast whose hide went with the window is stale by now.
            if (presenter_ && presenter_->currentToast() && !presenter_->hasPendingHide()) {
                // dismiss() signals at once and so starts the fade-out in onToastChanged().
                // Stopping the animation must come after it, so that the card vanishes without
                // fading.
                presenter_->dismiss();
                animation_->stop();
                shown_.reset();
                hide();
            }
            break;
        // The event arrives while the child may still be under construction and before it has
        // settled in the stacking order, so the raise waits for the next turn of the event loop.
        case QEvent::ChildAdded:
            // Keep the card above widgets added after the host.
            QTimer::singleShot(0, this, [this] { raise(); });
            break;
        default:
            break;
        }
    }
    // The window still gets its events; the filter just watches them.
    return QWidget::eventFilter(watched, event);
}

// Shared by cardSize() and paintCard(), so the measured text matches the drawn text.
QFont ToastHost::messageFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    return font;
}

// The message is one line and never wraps, so a long one widens the card without limit. For text
// 16 high, a 40 high icon gives 40 + 20 + 16 + 60 = 136, while a 26 high icon gives 122 and is
// raised to the minimum of 136.
QSizeF ToastHost::cardSize(const ToastConfiguration& configuration)
{
    const QFontMetricsF metrics(messageFont());
    const QSizeF icon = configuration.icon.frameSize();
    const qreal textWidth = metrics.horizontalAdvance(configuration.message);
    const qreal contentWidth = std::max(icon.width(), textWidth);
    const qreal contentHeight = icon.height() + kSpacing + metrics.height();
    return QSizeF(
        std::ceil(contentWidth + 2 * kPadding), std::max(kMinimumHeight, std::ceil(contentHeight + 2 * kPadding)));
}

QRectF ToastHost::cardRect() const
{
    if (!shown_)
        return {};
    const QSizeF size = cardSize(*shown_);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void ToastHost::paintCard(QPainter& painter, const QRectF& card, const ToastConfiguration& configuration)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QColor shadow = assetColor(ColorResource::FixedPrimary800);
    shadow.setAlphaF(0.12);
    drawSoftShadow(painter, card, kCornerRadius, shadow, 48, QPointF(0, 16));

    QPainterPath outline;
    // Half a pixel inward puts the one-pixel border on whole pixels, inside the card's rectangle.
    outline.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.fillPath(outline, assetColor(ColorResource::Background));
    painter.setPen(QPen(assetColor(ColorResource::Gray20), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);

    const QFont font = messageFont();
    const QFontMetricsF metrics(font);
    const QSizeF iconSize = configuration.icon.frameSize();
    const qreal stackHeight = iconSize.height() + kSpacing + metrics.height();
    // Centres icon and text as one stack, which shares out the extra height of a card at its
    // minimum: a stack of 62 in a card of 136 starts 37 below the top.
    const qreal top = card.top() + (card.height() - stackHeight) / 2;
    const QRectF iconFrame(card.center().x() - iconSize.width() / 2, top, iconSize.width(), iconSize.height());
    paintIcon(painter, iconFrame, configuration.icon);

    const QRectF textRect(card.left(), iconFrame.bottom() + kSpacing, card.width(), metrics.height());
    painter.setFont(font);
    painter.setPen(assetColor(ColorResource::Gray70));
    // Drawn as plain text: no markup is ever interpreted.
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, configuration.message);
}

void ToastHost::paintEvent(QPaintEvent*)
{
    if (!shown_)
        return;
    QPainter painter(this);
    painter.setOpacity(opacity_);
    const QRectF card = cardRect();
    // Moves the origin to the card's centre for the scaling and back again; otherwise the card
    // would drift towards the layer's top left corner as it shrinks.
    painter.translate(card.center());
    painter.scale(scale_, scale_);
    painter.translate(-card.center());
    paintCard(painter, card, *shown_);
}

} // namespace vx
