/*
 * Shows the page for an empty task list: a four-tile illustration, and over it a card with a
 * title, an add button and a field for magnet links. The view paints the tiles, the card and the
 * shadows itself, while child widgets supply the content. Text and focus changes in the line edit
 * lead to updateFieldLook and to repaints, which decide the outline and whether the submit button
 * shows. Two overlays, the badge and the submit face, sit outside the layouts and are moved by
 * placeOverlays whenever the widgets they follow move. User actions leave through the callbacks.
 */
#include "Features/Torrents/Views/TaskList/TorrentEmptyView.h"

#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Appearance/ImageResource.h"
#include "Shared/UI/Indicators/InsufficientDiskSpaceBanner.h"
#include "Shared/UI/Painting/SoftShadow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace vx {

namespace {

    constexpr qreal cardCornerRadius = 24;
    constexpr int cardSpacing = 32;
    constexpr int cardSidePadding = 24;
    constexpr int textSpacing = 8;
    constexpr int addBadgeSide = 40;
    constexpr QSize fieldSize(252, 40);
    constexpr qreal fieldCornerRadius = 12;
    constexpr int fieldPadding = 12;
    constexpr int fieldSpacing = 6;
    // The layout reserves 18 px for the submit button, but its face is 24 px and reaches 3 px past
    // the slot on each side.
    constexpr int submitSlotSide = 18;
    constexpr int submitFaceSide = 24;
    constexpr qreal submitFaceCornerRadius = 8;

    QFont systemFont(int pixelSize, QFont::Weight weight)
    {
        QFont font = QApplication::font();
        font.setPixelSize(pixelSize);
        font.setWeight(weight);
        return font;
    }

    // "Gray-90" text. The named colour stays near-black in the dark appearance
    // (it is the text on the yellow disk-space banner) and would vanish on the
    // dark card; the application palette's text is Gray-90 in the light
    // appearance and its light counterpart in the dark one.
    QColor primaryTextColor()
    {
        return QApplication::palette().color(QPalette::Active, QPalette::Text);
    }

    // Scales the alpha the colour already has: 0.5 at opacity 0.8 becomes 0.4.
    QColor withOpacity(QColor color, qreal opacity)
    {
        color.setAlphaF(color.alphaF() * opacity);
        return color;
    }

    // A rectangle whose four corners have their own radii (top-left, top-right,
    // bottom-right, bottom-left).
    QPainterPath roundedRectPath(const QRectF& r, qreal tl, qreal tr, qreal br, qreal bl)
    {
        // Runs clockwise from the top edge. Qt measures arc angles counter-clockwise from three
        // o'clock, so each corner sweeps -90 degrees, and each arc's box is twice its radius wide.
        // Two radii on one side must not add up to more than that side.
        QPainterPath path;
        path.moveTo(r.left() + tl, r.top());
        path.lineTo(r.right() - tr, r.top());
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
        path.lineTo(r.right(), r.bottom() - br);
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
        path.lineTo(r.left() + bl, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
        path.lineTo(r.left(), r.top() + tl);
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
        path.closeSubpath();
        return path;
    }

    // A plain button that draws nothing of its own: its face is a sibling
    // (the drop badge) or its own paint routine below.
    class FacelessButton : public QAbstractButton {
    public:
        using QAbstractButton::QAbstractButton;

    protected:
        // QAbstractButton leaves painting abstract, so even a button without a face has to
        // override it.
        void paintEvent(QPaintEvent*) override { }
    };

    // The submit face: a rounded square with the arrow template on it.
    class SubmitButton : public QAbstractButton {
    public:
        explicit SubmitButton(QWidget* parent)
            : QAbstractButton(parent)
        {
            setFixedSize(submitFaceSide, submitFaceSide);
            // A click then leaves the keyboard focus where it is, in the line edit if the user was
            // typing.
            setFocusPolicy(Qt::NoFocus);
            setCursor(Qt::ArrowCursor);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            const bool dark = AppearanceManager::isDark();
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath face;
            face.addRoundedRect(QRectF(rect()), submitFaceCornerRadius, submitFaceCornerRadius);
            painter.fillPath(face, assetColor(dark ? ColorResource::Primary400 : ColorResource::Primary50));
            const QSize arrowSize(14, 14);
            // Rendered for the screen's pixel ratio to stay sharp; the 14 px arrow then sits 5 px
            // from each edge of the 24 px face.
            const QPixmap arrow = ImageResource::render(QStringLiteral("magnet_input_arrow"), arrowSize,
                dark ? assetColor(ColorResource::White100) : QColor(Qt::black), devicePixelRatioF());
            painter.drawPixmap(
                QPointF((width() - arrowSize.width()) / 2.0, (height() - arrowSize.height()) / 2.0), arrow);
        }
    };

    // The card's content: it takes presses on its free parts so that they do
    // not reach the view, whose own presses unfocus the field.
    class CardContent : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    };

    // The field's rounded frame: fill and, when the view says so, the outline.
    class MagnetFieldFrame : public QWidget {
    public:
        // Keeps a reference to the view to ask for the border colour at each paint. The frame
        // lives inside the view's card, so it does not outlive the view.
        MagnetFieldFrame(const TorrentEmptyView& view, QWidget* parent)
            : QWidget(parent)
            , view_(view)
        {
            setFixedSize(fieldSize);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), fieldCornerRadius, fieldCornerRadius);
            painter.fillPath(shape, assetColor(ColorResource::CardTFBackground));
            const QColor border = view_.magnetFieldBorderColor();
            if (border.alpha() > 0) {
                QPainterPath outline;
                // A 1 px pen is centred on its path. Moving the path in by half a pixel keeps the
                // whole line inside the widget, and the radius shrinks by the same half so that
                // the curves stay parallel.
                outline.addRoundedRect(
                    QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), fieldCornerRadius - 0.5, fieldCornerRadius - 0.5);
                painter.setPen(QPen(border, 1));
                painter.drawPath(outline);
            }
        }
        // Keeps presses on the icon and the padding from reaching the view, which would end
        // editing.
        void mousePressEvent(QMouseEvent* event) override { event->accept(); }

    private:
        const TorrentEmptyView& view_;
    };

} // namespace

TorrentEmptyView::TorrentEmptyView(Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , callbacks_(std::move(callbacks))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // The card is in no layout of the view; resizeEvent gives it its place.
    card_ = new CardContent(this);
    card_->setObjectName(QStringLiteral("emptyStateCard"));
    auto* cardLayout = new QVBoxLayout(card_);
    // Centred between stretches rather than held by the 40 px top and bottom
    // padding: the content is a little taller than the padded card, and the
    // card clips only padding that way.
    cardLayout->setContentsMargins(cardSidePadding, 0, cardSidePadding, 0);
    cardLayout->setSpacing(cardSpacing);
    cardLayout->addStretch(1);

    auto* texts = new QWidget(card_);
    auto* textLayout = new QVBoxLayout(texts);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(textSpacing);
    title_ = new QLabel(texts);
    title_->setObjectName(QStringLiteral("emptyStateTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(systemFont(22, QFont::Normal));
    subtitle_ = new QLabel(texts);
    subtitle_->setObjectName(QStringLiteral("emptyStateSubtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    subtitle_->setFont(systemFont(13, QFont::Normal));
    textLayout->addWidget(title_);
    textLayout->addWidget(subtitle_);
    cardLayout->addWidget(texts);

    addButton_ = new FacelessButton(card_);
    addButton_->setObjectName(QStringLiteral("addTorrentButton"));
    addButton_->setFixedSize(addBadgeSide, addBadgeSide);
    addButton_->setFocusPolicy(Qt::NoFocus);
    // The badge's glow reaches past the button; as a sibling under the
    // button it is drawn whole while the button keeps its 40 px.
    addBadge_ = new TorrentDropBadge(addBadgeSide, card_);
    // The part of the badge that reaches past the button must not catch presses; they go on to the
    // card.
    addBadge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    addBadge_->lower();
    // The layout moves the button without telling the view, so the filter watches for it and lets
    // the badge follow.
    addButton_->installEventFilter(this);
    connect(addButton_, &QAbstractButton::clicked, this, [this] {
        if (callbacks_.onAddTorrent)
            callbacks_.onAddTorrent();
    });
    cardLayout->addWidget(addButton_, 0, Qt::AlignHCenter);

    // The view is still under construction here, so the frame may only store the reference; it is
    // first used when painting.
    field_ = new MagnetFieldFrame(*this, card_);
    field_->setObjectName(QStringLiteral("magnetFieldFrame"));
    auto* fieldLayout = new QHBoxLayout(field_);
    fieldLayout->setContentsMargins(fieldPadding, 0, fieldPadding, 0);
    fieldLayout->setSpacing(fieldSpacing);
    fieldIcon_ = new QLabel(field_);
    fieldIcon_->setFixedSize(16, 16);
    fieldLayout->addWidget(fieldIcon_, 0, Qt::AlignVCenter);
    lineEdit_ = new QLineEdit(field_);
    lineEdit_->setObjectName(QStringLiteral("magnetField"));
    lineEdit_->setFrame(false);
    // The frame draws its own focus outline, so the native macOS ring is turned off.
    lineEdit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    lineEdit_->installEventFilter(this);
    fieldLayout->addWidget(lineEdit_, 1, Qt::AlignVCenter);
    // An empty placeholder that keeps the text from running under the submit face. It is watched
    // because the button has to follow it.
    submitSlot_ = new QWidget(field_);
    submitSlot_->setFixedSize(submitSlotSide, submitSlotSide);
    submitSlot_->installEventFilter(this);
    fieldLayout->addWidget(submitSlot_, 0, Qt::AlignVCenter);
    // A child of the field and not of the slot, because a widget is clipped to its parent and an
    // 18 px slot would cut the 24 px face.
    submitButton_ = new SubmitButton(field_);
    submitButton_->setObjectName(QStringLiteral("submitMagnetButton"));
    connect(submitButton_, &QAbstractButton::clicked, this, &TorrentEmptyView::submitMagnetLink);
    connect(lineEdit_, &QLineEdit::returnPressed, this, &TorrentEmptyView::submitMagnetLink);
    // textChanged also fires for setText and clear, so setMagnetLink updates the look without
    // further calls.
    connect(lineEdit_, &QLineEdit::textChanged, this, &TorrentEmptyView::updateFieldLook);
    cardLayout->addWidget(field_, 0, Qt::AlignHCenter);
    cardLayout->addStretch(1);

    connect(&AppearanceManager::instance(), &AppearanceManager::appearanceChanged, this,
        &TorrentEmptyView::applyAppearance);
    // These two touch nearly all the widgets made above, so they come last.
    retranslate();
    applyAppearance();
}

TorrentEmptyView::~TorrentEmptyView() = default;

QString TorrentEmptyView::magnetLink() const
{
    return lineEdit_->text();
}

void TorrentEmptyView::setMagnetLink(const QString& text)
{
    lineEdit_->setText(text);
}

bool TorrentEmptyView::isMagnetFieldFocused() const
{
    return lineEdit_->hasFocus();
}

// Return and the submit button both end here. Blank text is ignored and left in the field;
// otherwise the trimmed link is handed over and the field is emptied, whatever the receiver does
// with it.
void TorrentEmptyView::submitMagnetLink()
{
    const QString trimmed = lineEdit_->text().trimmed();
    if (trimmed.isEmpty())
        return;
    // The window may replace this view while it takes the link.
    const QPointer<TorrentEmptyView> self(this);
    if (callbacks_.onSubmitLink)
        callbacks_.onSubmitLink(trimmed);
    // If the callback destroyed the view, its members are gone and nothing below may run.
    if (!self)
        return;
    lineEdit_->clear();
    lineEdit_->clearFocus();
    updateFieldLook();
}

QColor TorrentEmptyView::magnetFieldBorderColor() const
{
    // The outline shows while the field has focus or holds more than spaces. Three spaces without
    // focus give a transparent colour, which the frame takes as no outline.
    if (!isMagnetFieldFocused() && lineEdit_->text().trimmed().isEmpty())
        return QColor(Qt::transparent);
    return assetColor(ColorResource::Primary100);
}

QRectF TorrentEmptyView::illustrationRect() const
{
    // Worked out in QRectF because QRect::center() rounds down: a width of 101 has its centre at
    // 50.5, not 50.
    const QPointF centre = QRectF(rect()).center();
    return QRectF(
        centre.x() - illustrationSize / 2, centre.y() - illustrationSize / 2, illustrationSize, illustrationSize);
}

QRectF TorrentEmptyView::cardRect() const
{
    const QPointF centre = QRectF(rect()).center();
    return QRectF(
        QPointF(centre.x() - overlayCardSize.width() / 2, centre.y() - overlayCardSize.height() / 2), overlayCardSize);
}

QSize TorrentEmptyView::sizeHint() const
{
    // Leaves 24 px around the illustration on each side.
    return QSize(int(illustrationSize) + 48, int(illustrationSize) + 48);
}

QSize TorrentEmptyView::minimumSizeHint() const
{
    // Only the card has to fit. In a smaller view the centred illustration is cut off at the edges
    // while the card stays whole.
    return overlayCardSize.toSize();
}

// Runs at construction and again on each language change, so every text the view shows or exposes
// to accessibility must be set here.
void TorrentEmptyView::retranslate()
{
    title_->setText(localizedText(QStringLiteral("No tasks yet")));
    subtitle_->setText(localizedText(QStringLiteral("Drop a .torrent file or paste a magnet link to start")));
    lineEdit_->setPlaceholderText(localizedText(QStringLiteral("Magnet link here")));
    addButton_->setAccessibleName(localizedText(QStringLiteral("Add Torrent")));
    submitButton_->setAccessibleName(localizedText(QStringLiteral("Add Magnet Link")));
}

// The palettes and the icon pixmap hold colours resolved at the time they were made, so a change
// of appearance has to make them anew. Painted colours are looked up at each paint and need only
// the update().
void TorrentEmptyView::applyAppearance()
{
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, primaryTextColor());
    title_->setPalette(titlePalette);
    QPalette subtitlePalette = subtitle_->palette();
    subtitlePalette.setColor(QPalette::WindowText, assetColor(ColorResource::CardSubtitleColor));
    subtitle_->setPalette(subtitlePalette);
    fieldIcon_->setPixmap(ImageResource::render(QStringLiteral("symbol_link_badge_plus"), QSize(16, 16),
        assetColor(ColorResource::Primary400), devicePixelRatioF()));
    updateFieldLook();
    update();
}

void TorrentEmptyView::updateFieldLook()
{
    // Emptiness here is the raw text: a blank text is drawn like any other,
    // while the outline and the submit button go by the trimmed text.
    const bool empty = lineEdit_->text().isEmpty();
    // The empty field uses the heavier weight, which the placeholder then takes on.
    lineEdit_->setFont(systemFont(13, empty ? QFont::Medium : QFont::Normal));
    QPalette palette = lineEdit_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, empty ? assetColor(ColorResource::CardSubtitleColor) : primaryTextColor());
    palette.setColor(QPalette::PlaceholderText, assetColor(ColorResource::CardSubtitleColor));
    lineEdit_->setPalette(palette);

    const bool canSubmit = !lineEdit_->text().trimmed().isEmpty();
    // Hiding the slot returns its width to the text; the button is hidden separately because it is
    // not the slot's child.
    submitSlot_->setVisible(canSubmit);
    submitButton_->setVisible(canSubmit);
    // Uses the geometry known now. If the layout moves the slot later, the event filter places the
    // button again.
    placeOverlays();
    field_->update();
}

// QRect::center() of an even size lies one pixel short of the middle, and the QPoint(1, 1) makes
// up for it. An 18 px slot at 0 has its centre at 8, so the 24 px face goes to 8 - 12 + 1 = -3 and
// covers -3 to 21, evenly around 9.
void TorrentEmptyView::placeOverlays()
{
    addBadge_->move(
        addButton_->geometry().center() - QPoint(addBadge_->width() / 2, addBadge_->height() / 2) + QPoint(1, 1));
    const QRect slot = submitSlot_->geometry();
    submitButton_->move(slot.center() - QPoint(submitFaceSide / 2, submitFaceSide / 2) + QPoint(1, 1));
}

bool TorrentEmptyView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        // Show is included because a slot that was hidden may get its place only when it appears
        // again.
        if (watched == addButton_ || watched == submitSlot_)
            placeOverlays();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Focus changes the outline, which the frame reads from the view at paint time, so the
        // frame has to be repainted.
        if (watched == lineEdit_) {
            field_->update();
            update(); // the field's shadow is the view's
        }
        break;
    default:
        break;
    }
    // Events are only observed here; the watched widgets still receive them.
    return QWidget::eventFilter(watched, event);
}

void TorrentEmptyView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The widget needs whole pixels, while paintEvent draws the card from the unrounded rectangle.
    card_->setGeometry(cardRect().toRect());
}

void TorrentEmptyView::mousePressEvent(QMouseEvent* event)
{
    // The free area around the card: ends editing of the field.
    if (lineEdit_->hasFocus())
        lineEdit_->clearFocus();
    field_->update();
    event->accept();
}

void TorrentEmptyView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The base class still gets every change event, the language change included.
    QWidget::changeEvent(event);
}

// Paints from back to front: tiles, card shadow, card, field shadow, card outline. Child widgets
// are drawn after their parent, so the texts, the badge and the field land on top.
void TorrentEmptyView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Four tiles, each brightest at the corner facing the grid's centre.
    const QRectF grid = illustrationRect();
    const QColor tint = withOpacity(assetColor(ColorResource::Primary6), 0.8);
    // The far end of the gradient keeps the tint's colour and loses only its opacity.
    QColor clear = tint;
    clear.setAlphaF(0);
    const qreal far = tileSize + illustrationGap;
    struct Tile {
        QPointF origin;
        qreal tl, tr, br, bl;
        QPointF inner, outer; // relative to the tile's own rect, 0 or 1
    };
    // Each row gives the origin, the four radii clockwise from the top left, and the gradient's
    // start and end corners. The single 12 px radius is at the inner corner: the top-left tile has
    // it at the bottom right, where its gradient starts at (1, 1) and fades towards (0, 0).
    const Tile tiles[] = {
        { { 0, 0 }, 24, 24, 12, 24, { 1, 1 }, { 0, 0 } },
        { { far, 0 }, 24, 24, 24, 12, { 0, 1 }, { 1, 0 } },
        { { 0, far }, 24, 12, 24, 24, { 1, 0 }, { 0, 1 } },
        { { far, far }, 12, 24, 24, 24, { 0, 0 }, { 1, 1 } },
    };
    for (const Tile& tile : tiles) {
        const QRectF r(grid.topLeft() + tile.origin, QSizeF(tileSize, tileSize));
        // Turns a unit corner into a point of the tile: (1, 0) is its top right.
        const auto corner
            = [&](QPointF unit) { return QPointF(r.left() + unit.x() * r.width(), r.top() + unit.y() * r.height()); };
        QLinearGradient gradient(corner(tile.inner), corner(tile.outer));
        gradient.setColorAt(0, tint);
        gradient.setColorAt(1, clear);
        painter.fillPath(roundedRectPath(r, tile.tl, tile.tr, tile.br, tile.bl), gradient);
    }

    // The card: shadow, fill, outline.
    const QRectF card = cardRect();
    drawSoftShadow(painter, card, cardCornerRadius, withOpacity(Qt::black, 0.05), 24, QPointF(0, 0));
    QPainterPath cardShape;
    cardShape.addRoundedRect(card, cardCornerRadius, cardCornerRadius);
    painter.fillPath(cardShape, assetColor(ColorResource::Card));

    // The field's shadow falls on the card and is clipped with it.
    painter.save();
    painter.setClipPath(cardShape);
    // The field is the card's child, so its position has to be mapped into the view's coordinates
    // before painting here.
    const QRectF fieldRect(field_->mapTo(this, QPoint(0, 0)), QSizeF(field_->size()));
    drawSoftShadow(painter, fieldRect, fieldCornerRadius, withOpacity(assetColor(ColorResource::FixedPrimary600), 0.08),
        20, QPointF(0, 8));
    // Ends the clip, which would otherwise cut into the antialiased edge of the outline.
    painter.restore();

    // Drawn last so that the field's shadow cannot darken it.
    QPainterPath outline;
    outline.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cardCornerRadius - 0.5, cardCornerRadius - 0.5);
    painter.setPen(QPen(assetColor(ColorResource::CardStroke), 1));
    painter.drawPath(outline);
}

} // namespace vx
