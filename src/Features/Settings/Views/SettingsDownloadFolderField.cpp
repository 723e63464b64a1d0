/*
 * Draws a clickable one-line field that holds a folder path between two symbols. The full path is
 * kept as given, and the shortened form is worked out anew from the current width at each paint,
 * so a resize needs no extra bookkeeping. pathRect() is the one place that decides how much room
 * the text has, and both painting and shownPath() rely on it. Clicks are reported through the
 * inherited button signals.
 */
#include "Features/Settings/Views/SettingsDownloadFolderField.h"

#include "Features/Settings/Views/SettingsKitPainting.h"
#include "Shared/UI/Appearance/ImageResource.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace vx {

namespace {

    constexpr int kFolderSymbolSize = 14; // the symbol at 12 px medium
    constexpr int kChevronSize = 11;

    QFont pathFont()
    {
        return settingsFont(11, QFont::Normal);
    }

} // namespace

SettingsDownloadFolderField::SettingsDownloadFolderField(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("settingsDownloadFolderField"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The accessible name gets the whole path, even when the face shows it shortened. The size hints
// do not depend on the path, so a repaint is enough.
void SettingsDownloadFolderField::setPath(const QString& path)
{
    if (path == path_)
        return;
    path_ = path;
    setAccessibleName(path);
    update();
}

QString SettingsDownloadFolderField::elidedPath(const QString& path, const QFont& font, int width)
{
    // A negative width is treated as no room at all.
    return QFontMetrics(font).elidedText(path, Qt::ElideMiddle, std::max(0, width));
}

// At a width of 240 the text starts at 8 + 14 + 6 = 28 and ends at 240 - 8 - 11 - 6 = 215, which
// leaves 187. In a field too narrow for the symbols the width stops at 0. `height` is the class
// constant, which hides QWidget::height().
QRectF SettingsDownloadFolderField::pathRect() const
{
    const qreal left = horizontalPadding + kFolderSymbolSize + spacing;
    const qreal right = width() - horizontalPadding - kChevronSize - spacing;
    return QRectF(left, 0, std::max<qreal>(0, right - left), height);
}

QString SettingsDownloadFolderField::shownPath() const
{
    return elidedPath(path_, pathFont(), int(pathRect().width()));
}

QSize SettingsDownloadFolderField::sizeHint() const
{
    return { 240, height };
}

QSize SettingsDownloadFolderField::minimumSizeHint() const
{
    // 16 for the padding, 14 and 11 for the symbols, 12 for the gaps and 40 for the path: 93 in
    // all.
    return { 2 * horizontalPadding + kFolderSymbolSize + kChevronSize + 2 * spacing + 40, height };
}

void SettingsDownloadFolderField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the outline, 1 wide and centred on its path, stays inside the
    // widget and covers whole pixels.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.fillPath(shape, settingsColor(ColorResource::Background, isDown() ? 0.9 : 1.0));
    painter.setPen(QPen(settingsColor(ColorResource::Gray20), 1));
    painter.drawPath(shape);

    // The symbols are rendered for the screen's pixel density, which keeps them sharp on scaled
    // displays.
    const qreal ratio = devicePixelRatioF();
    const QPixmap folder = ImageResource::render(QStringLiteral("symbol_folder_fill"),
        QSize(kFolderSymbolSize, kFolderSymbolSize), settingsColor(ColorResource::PaletteSystemBlue), ratio);
    painter.drawPixmap(QPointF(horizontalPadding, (height - kFolderSymbolSize) / 2.0), folder);

    painter.setFont(pathFont());
    painter.setPen(settingsTextColor());
    painter.drawText(pathRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownPath());

    const QPixmap chevron = ImageResource::render(
        QStringLiteral("symbol_chevron_down"), QSize(kChevronSize, kChevronSize), settingsTextColor(), ratio);
    // The offset from the top is (24 - 11) / 2.0 = 6.5, hence the floating-point position.
    painter.drawPixmap(QPointF(width() - horizontalPadding - kChevronSize, (height - kChevronSize) / 2.0), chevron);
}

} // namespace vx
