/*
 * Paints the lifetime transfer totals as a single card and keeps them in step with a store.
 * StatisticsWindowContent::bind hands the store's summary to the card once and again at each
 * change signal; setSummary repaints when it differs. Texts, fonts and colours are looked up at
 * paint time, so a new language or palette needs a repaint and no rebuilding. columnHeight and
 * paintEvent add up the same spacings separately and must be changed together, or the outline no
 * longer fits its content.
 */
#include "Features/Sidebar/Views/StatisticsWindowContent.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Appearance/ImageResource.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace vx {

namespace {
    constexpr int kItemSpacing = 14;
    // Added to kItemSpacing on both sides of the divider, which gives 14 + 2 = 16 px there.
    constexpr int kExtraSpace = 2;
    constexpr int kRowGap = 16;
    constexpr int kSymbolSize = 20; // an 18 px semibold symbol with its side bearings
    constexpr int kFooterSpacing = 10;
    constexpr QSize kMinimumSize { 360, 250 };

    // Starts from the application font at each call, so a family chosen there carries over; only
    // size and weight are fixed here.
    QFont fontOf(int pixelSize, QFont::Weight weight)
    {
        QFont font = QApplication::font();
        font.setPixelSize(pixelSize);
        font.setWeight(weight);
        return font;
    }

    QFont labelFont()
    {
        return fontOf(14, QFont::Normal);
    }
    QFont valueFont()
    {
        return fontOf(14, QFont::DemiBold);
    }

    QColor strongTextColor() { return windowInkColor(); }

    std::array<QString, 3> rowLabels()
    {
        return { localizedText(QStringLiteral("Total Downloaded:")), localizedText(QStringLiteral("Total Uploaded:")),
            localizedText(QStringLiteral("Ratio:")) };
    }

    QString thanksText()
    {
        return localizedText(QStringLiteral("Thank you for your contributions."));
    }
} // namespace

StatisticsSummaryContent::StatisticsSummaryContent(QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(kMinimumSize);
}

void StatisticsSummaryContent::setSummary(const TorrentStatisticsSummary& summary)
{
    if (summary == summary_)
        return;
    summary_ = summary;
    update();
}

// Reads the same labels and summary fields as paintEvent; a row added to one has to be added to
// the other.
QStringList StatisticsSummaryContent::shownTexts() const
{
    const auto labels = rowLabels();
    return { labels[0], summary_.totalDownloadedText, labels[1], summary_.totalUploadedText, labels[2],
        summary_.ratioText, thanksText() };
}

int StatisticsSummaryContent::columnHeight() const
{
    const QFontMetrics label(labelFont());
    const QFontMetrics value(valueFont());
    const int rowHeight = std::max(label.height(), value.height());
    // The width at which the thanks wrap: 360 - 2 * (20 + 18) = 284 px in a 360 px wide widget. It
    // is held at 1 or more below, for a widget narrower than its insets.
    const int textWidth = width() - 2 * (outerInset + cardInset);
    const int thanksHeight
        = QFontMetrics(valueFont())
              .boundingRect(QRect(0, 0, std::max(textWidth, 1), 1000), Qt::TextWordWrap, thanksText())
              .height();
    // The fixed parts come to 28 + 17 + 46 = 91 px, the same sum by which paintEvent moves y
    // besides the rows and the thanks.
    return 3 * rowHeight + 2 * kItemSpacing // the rows
        + kItemSpacing + kExtraSpace + 1 // the divider
        + kItemSpacing + kExtraSpace + kSymbolSize + kFooterSpacing + thanksHeight; // the thanks
}

QRectF StatisticsSummaryContent::cardRect() const
{
    const QRectF area = QRectF(rect()).adjusted(outerInset, outerInset, -outerInset, -outerInset);
    // A 300 px high widget leaves 300 - 40 = 260 px; a column of 150 px makes a card of 186 px
    // with its top at 20 + (260 - 186) / 2 = 57. A column that needs more than the area gets a
    // card of the area's height.
    const qreal height = std::min<qreal>(area.height(), columnHeight() + 2 * cardInset);
    // Over the whole width, centred vertically in the inset area.
    return QRectF(area.left(), area.top() + (area.height() - height) / 2, area.width(), height);
}

QSize StatisticsSummaryContent::minimumSizeHint() const
{
    return kMinimumSize;
}

QSize StatisticsSummaryContent::sizeHint() const
{
    return { 360, 300 };
}

void StatisticsSummaryContent::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

void StatisticsSummaryContent::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    QPainterPath outline;
    // Half a pixel in, so the 1 px pen, which straddles the path, stays inside the card's
    // rectangle.
    outline.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.setPen(QPen(assetColor(ColorResource::Gray30), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);

    const QRectF column = card.adjusted(cardInset, cardInset, -cardInset, -cardInset);
    const QFontMetrics labelMetrics(labelFont());
    const QFontMetrics valueMetrics(valueFont());
    const int rowHeight = std::max(labelMetrics.height(), valueMetrics.height());
    const int ascent = std::max(labelMetrics.ascent(), valueMetrics.ascent());
    const auto labels = rowLabels();
    const std::array<QString, 3> values { summary_.totalDownloadedText, summary_.totalUploadedText,
        summary_.ratioText };
    qreal y = column.top();
    for (size_t row = 0; row < labels.size(); ++row) {
        // Label and value share the first baseline; the value keeps its full
        // width and the label gives way when both do not fit.
        const qreal baseline = y + ascent;
        const int valueWidth = valueMetrics.horizontalAdvance(values[row]);
        // In a column of 284 px a value of 90 px leaves 284 - 90 - 16 = 178 px for the label. A
        // value too wide for the column would make this negative, hence the 0.
        const int labelRoom = std::max(0, int(column.width()) - valueWidth - kRowGap);
        painter.setFont(labelFont());
        painter.setPen(assetColor(ColorResource::Gray60));
        painter.drawText(
            QPointF(column.left(), baseline), labelMetrics.elidedText(labels[row], Qt::ElideRight, labelRoom));
        painter.setFont(valueFont());
        painter.setPen(strongTextColor());
        painter.drawText(QPointF(column.right() - valueWidth, baseline), values[row]);
        y += rowHeight + (row + 1 < labels.size() ? kItemSpacing : 0);
    }

    y += kItemSpacing + kExtraSpace;
    // Centring can put y on a fraction of a pixel; antialiasing would then spread the line over
    // two paler rows.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRectF(column.left(), y, column.width(), 1), assetColor(ColorResource::Gray20));
    painter.setRenderHint(QPainter::Antialiasing);
    y += 1 + kItemSpacing + kExtraSpace;

    const qreal ratio = devicePixelRatioF();
    const QPixmap seal = ImageResource::render(QStringLiteral("symbol_checkmark_seal_fill"),
        QSize(kSymbolSize, kSymbolSize), assetColor(ColorResource::Primary400), ratio);
    painter.drawPixmap(QPointF(column.center().x() - kSymbolSize / 2.0, y), seal);
    y += kSymbolSize + kFooterSpacing;

    painter.setFont(valueFont());
    painter.setPen(strongTextColor());
    painter.drawText(QRectF(column.left(), y, column.width(), column.bottom() - y + 1),
        Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, thanksText());
}

StatisticsWindowContent::StatisticsWindowContent(QWidget* parent)
    : QWidget(parent)
    , card_(new StatisticsSummaryContent(this))
{
    auto* layout = new QVBoxLayout(this);
    // No margins here, because the card already keeps its own outerInset.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card_);
}

// The old connection goes first, so a second bind, even to the same store, leaves a single one.
// The summary is then read directly, because the signal reports later changes only.
void StatisticsWindowContent::bind(TorrentStore& store)
{
    disconnect(connection_);
    store_ = &store;
    connection_ = connect(&store, &TorrentStore::statisticsSummaryChanged, this, [this] {
        if (store_)
            card_->setSummary(store_->statisticsSummary());
    });
    card_->setSummary(store.statisticsSummary());
}

} // namespace vx
