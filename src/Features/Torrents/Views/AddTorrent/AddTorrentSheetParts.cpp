/*
 * Draws by hand the texts, symbols, field shells and buttons that a torrent-adding sheet is put
 * together from. Colours of texts and symbols are kept as functions and called on every paint, so
 * a repaint is enough to pick up a changed palette. Setters store the new state and ask for a
 * repaint, and also for a new layout pass where the size hint may change. Fields and picker frames
 * share one shell painter, while the button row paints the shadows under its buttons.
 */
#include "Features/Torrents/Views/AddTorrent/AddTorrentSheetParts.h"

#include "Features/Torrents/Views/AddTorrent/AddTorrentColors.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/ImageResource.h"
#include "Shared/UI/Indicators/ActivityIndicators.h"
#include "Shared/UI/Painting/SoftShadow.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace vx {

namespace AddTorrentSheetParts {

    // Shortens a path inside the home directory for display. With home "/home/u",
    // "/home/u/Downloads" becomes "~/Downloads", but "/home/user2" stays whole because a slash
    // must follow the home part. An empty home or "/" is ruled out, since it names no directory
    // worth shortening.
    QString abbreviatedPath(const QString& path)
    {
        const QString home = QDir::homePath();
        if (!home.isEmpty() && home != QLatin1String("/") && (path == home || path.startsWith(home + QLatin1Char('/'))))
            return QLatin1Char('~') + path.mid(home.size());
        return path;
    }

    QString startModeTitle(TorrentImportStartMode mode, const AppLocale& locale)
    {
        switch (mode) {
        case TorrentImportStartMode::StartNow:
            return localizedText(QStringLiteral("Start now"), locale);
        case TorrentImportStartMode::AddPaused:
            return localizedText(QStringLiteral("Add paused"), locale);
        case TorrentImportStartMode::ScheduleDownload:
            return localizedText(QStringLiteral("Schedule download"), locale);
        }
        // Reached only for a value outside the enumerators above. Leaving out a default label lets
        // compilers warn when a new mode has no title.
        return {};
    }

    QFont font(int pixelSize, QFont::Weight weight)
    {
        QFont result = QApplication::font();
        result.setPixelSize(pixelSize);
        result.setWeight(weight);
        return result;
    }

    // Renders a symbol once for each combination of name, size, tint and pixel ratio. All four
    // belong in the key: without the tint, for instance, a recoloured symbol would come back in
    // its old colour. The prefix keeps these entries apart from others in the application-wide
    // QPixmapCache.
    QPixmap symbol(const QString& name, QSize size, const QColor& tint, qreal devicePixelRatio)
    {
        const QString key = QStringLiteral("vx-sheet:%1:%2x%3:%4:%5")
                                .arg(name)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(tint.rgba())
                                .arg(devicePixelRatio);
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap))
            return pixmap;
        pixmap = ImageResource::render(name, size, tint, devicePixelRatio);
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }

    void paintSymbol(QPainter& painter, const QRectF& frame, const QString& name, QSize size, const QColor& tint,
        qreal devicePixelRatio)
    {
        const QPixmap pixmap = symbol(name, size, tint, devicePixelRatio);
        // Centres by the logical size, because pixmap.width() counts device pixels. A symbol 16
        // wide in a frame 24 wide starts at 12 - 8 = 4.
        painter.drawPixmap(frame.center() - QPointF(size.width() / 2.0, size.height() / 2.0), pixmap);
    }

    ColorSource asset(ColorResource color)
    {
        // Captures the resource, not the resolved colour, so each call looks the colour up again.
        return [color] { return assetColor(color); };
    }

    ColorSource text()
    {
        return [] { return addTorrentTextColor(); };
    }

    void paintShell(QPainter& painter, const QRectF& rect, qreal radius, ColorResource fill)
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The pen is 1 wide and centred on the path, so the path is inset by half a pixel. For a
        // rect 100 wide it runs from 0.5 to 99.5 and the stroke covers 0 to 100; without the inset
        // its outer half would be clipped.
        shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.fillPath(shape, assetColor(fill));
        painter.setPen(QPen(assetColor(ColorResource::Gray20), 1));
        painter.drawPath(shape);
        painter.restore();
    }

} // namespace AddTorrentSheetParts

AddTorrentSheetText::AddTorrentSheetText(int pixelSize, QFont::Weight weight, AddTorrentSheetParts::ColorSource color,
    Qt::TextElideMode elide, QWidget* parent)
    : QWidget(parent)
    , font_(AddTorrentSheetParts::font(pixelSize, weight))
    , color_(std::move(color))
    , elide_(elide)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Lets clicks fall through to the parent, such as a field that is itself a button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AddTorrentSheetText::setText(const QString& text)
{
    if (text_ == text)
        return;
    text_ = text;
    // The text is only painted, so assistive tools learn it through the accessible name.
    setAccessibleName(text);
    // A stretched text keeps its place whatever it says; only a text sized to
    // its content asks the layout again.
    if (!stretches_)
        updateGeometry();
    update();
}

void AddTorrentSheetText::setColor(AddTorrentSheetParts::ColorSource color)
{
    color_ = std::move(color);
    update();
}

void AddTorrentSheetText::setFontWeight(QFont::Weight weight)
{
    if (font_.weight() == weight)
        return;
    font_.setWeight(weight);
    updateGeometry();
    update();
}

// A stretching text hints a width of 0 and has an Ignored policy, so it takes whatever room the
// layout gives and is elided to fit. Otherwise it asks for the width of its content.
void AddTorrentSheetText::setStretches(bool stretches)
{
    stretches_ = stretches;
    setSizePolicy(stretches ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
}

QSize AddTorrentSheetText::sizeHint() const
{
    const QFontMetrics metrics(font_);
    // The height comes from the font alone, so an empty text still holds its line.
    return { stretches_ ? 0 : metrics.horizontalAdvance(text_) + 1, metrics.height() };
}

QSize AddTorrentSheetText::minimumSizeHint() const
{
    return { 0, QFontMetrics(font_).height() };
}

void AddTorrentSheetText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font_);
    // An empty color_ falls back to the standard text colour, as calling an empty std::function
    // throws.
    painter.setPen(color_ ? color_() : addTorrentTextColor());
    // Cut with the same measure the size hint used: the painter's metrics may
    // round differently and would cut a text that was given all it asked for.
    const QString shown = QFontMetrics(font_).elidedText(text_, elide_, width() + 1);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

// The frame is fixed and the symbol is centred in it, so a new name or rotation never moves the
// neighbours. The colour source must be callable, because painting calls it directly.
AddTorrentSheetSymbol::AddTorrentSheetSymbol(
    const QString& name, QSize frame, QSize symbolSize, AddTorrentSheetParts::ColorSource color, QWidget* parent)
    : QWidget(parent)
    , name_(name)
    , symbolSize_(symbolSize)
    , color_(std::move(color))
{
    setFixedSize(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AddTorrentSheetSymbol::setName(const QString& name)
{
    if (name_ == name)
        return;
    name_ = name;
    update();
}

void AddTorrentSheetSymbol::setColor(AddTorrentSheetParts::ColorSource color)
{
    color_ = std::move(color);
    update();
}

void AddTorrentSheetSymbol::setRotation(qreal degrees)
{
    if (rotation_ == degrees)
        return;
    rotation_ = degrees;
    update();
}

void AddTorrentSheetSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(rect()).center();
    if (rotation_ != 0) {
        // Moves the origin to the centre, turns, and moves it back; rotating alone would swing the
        // symbol around the top left corner.
        painter.translate(centre);
        painter.rotate(rotation_);
        painter.translate(-centre);
    }
    AddTorrentSheetParts::paintSymbol(painter, QRectF(rect()), name_, symbolSize_, color_(), devicePixelRatioF());
}

// A button that serves as a container: its content goes into row_, and its own text or icon is not
// painted.
AddTorrentSheetField::AddTorrentSheetField(int spacing, int widthHint, QWidget* parent)
    : QAbstractButton(parent)
    , row_(new QHBoxLayout(this))
    , widthHint_(widthHint)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(AddTorrentSheetParts::fieldHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row_->setContentsMargins(8, 0, 8, 0);
    row_->setSpacing(spacing);
}

void AddTorrentSheetField::setFill(ColorResource fill)
{
    if (fill_ == fill)
        return;
    fill_ = fill;
    update();
}

QSize AddTorrentSheetField::sizeHint() const
{
    // Replaces the default hint, which would ask the row layout, so the preferred width does not
    // depend on the content.
    return { widthHint_, AddTorrentSheetParts::fieldHeight };
}

void AddTorrentSheetField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    AddTorrentSheetParts::paintShell(painter, QRectF(rect()), 8, fill_);
}

AddTorrentSheetPickerFrame::AddTorrentSheetPickerFrame(QWidget* picker, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(AddTorrentSheetParts::fieldHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the picker to the layout makes it a child of this frame, so it is drawn over the
    // shell and deleted with it.
    layout->addWidget(picker);
}

void AddTorrentSheetPickerFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    AddTorrentSheetParts::paintShell(painter, QRectF(rect()), 6);
}

AddTorrentSheetButton::AddTorrentSheetButton(bool primary, QWidget* parent)
    : QAbstractButton(parent)
    , primary_(primary)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only a primary button owns a spinner; setBusy() does nothing on the others.
    if (primary_) {
        spinner_ = new VXLoadingIndicator(14, this);
        spinner_->hide();
    }
}

void AddTorrentSheetButton::setFilled(bool filled)
{
    if (filled_ == filled)
        return;
    filled_ = filled;
    update();
}

// Swaps the title for the spinner without changing the size hint or the enabled state, so blocking
// clicks is left to the caller.
void AddTorrentSheetButton::setBusy(bool busy)
{
    if (!spinner_ || busy_ == busy)
        return;
    busy_ = busy;
    spinner_->setVisible(busy);
    update();
}

QSize AddTorrentSheetButton::sizeHint() const
{
    const QFontMetrics metrics(AddTorrentSheetParts::font(13, QFont::Medium));
    // Must measure with the font that paintEvent() uses. A title 40 wide gives 64 and is raised to
    // 68; one 60 wide gives 84.
    return { std::max(68, metrics.horizontalAdvance(text()) + 24), metrics.height() + 8 };
}

void AddTorrentSheetButton::resizeEvent(QResizeEvent*)
{
    // The spinner is in no layout, so it is centred again on each resize.
    if (spinner_)
        spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

void AddTorrentSheetButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    ColorResource fill = ColorResource::Background;
    if (primary_)
        fill = filled_ ? ColorResource::Primary400 : ColorResource::Gray20;
    painter.fillPath(shape, assetColor(fill));
    // The shape is already filled, so a busy button keeps its background and leaves out only the
    // title.
    if (busy_)
        return;
    painter.setFont(AddTorrentSheetParts::font(13, QFont::Medium));
    // BrightText: "White-100", faded on a disabled button in the dark appearance.
    painter.setPen(primary_ ? palette().color(QPalette::BrightText) : addTorrentTextColor());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

// The shadows are painted by the row because a button cannot paint outside its own rectangle, and
// a parent is drawn before its children. Only direct children count, since their geometry() is in
// the row's coordinates.
void AddTorrentSheetButtonRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor shadow = assetColor(ColorResource::Primary700);
    shadow.setAlphaF(0.08);
    for (QAbstractButton* button : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        if (button->isVisible())
            drawSoftShadow(painter, QRectF(button->geometry()), 8, shadow, 10, QPointF(0, 4));
}

} // namespace vx
