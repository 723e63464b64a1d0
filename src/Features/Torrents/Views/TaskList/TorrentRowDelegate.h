#pragma once

#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Features/Torrents/Views/TaskList/TorrentRowLayout.h"
#include "Features/Torrents/Views/TaskList/TorrentRowPlayback.h"
#include "Features/Torrents/Views/TaskList/TorrentRowPresentation.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStyledItemDelegate>

#include <functional>

namespace vx {

// Everything a row's look depends on beyond its task.
struct TorrentRowPaintState {
    bool selected = false;
    bool hovered = false;
    // How far the hover look has faded in, 0…1, eased; follows `hovered`
    // over 0.18 s in a list, at once elsewhere.
    std::optional<qreal> hoverAmount;
    bool multiSelectMode = false;
    bool dark = false;
    // Where the checking sweep's band is, 0…1 across the card; none while it
    // rests (Reduce Motion, or not checking).
    std::optional<qreal> sweepPhase;
    TorrentRowFacts facts;
    TorrentRowClock clock;
    // The play control; none shows none, or the invisible placeholder.
    std::optional<TorrentPlayNowAvailability> playNow;
    bool playPlaceholder = false;
    TorrentRowPlaybackState playback;

    bool buttonsShown() const { return hovered && !multiSelectMode; }
    qreal hoverLook() const { return hoverAmount.value_or(hovered ? 1.0 : 0.0); }
};

// Paints task rows as cards and answers their geometry. A delegate, not a
// widget per row: a list of ten thousand tasks would otherwise hold some
// hundred and fifty thousand widgets. Controls on the card are rectangles
// that the list hit-tests (TorrentRowLayout).
class TorrentRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // List paddings around the cards, in logical pixels.
    static constexpr qreal horizontalPadding = 16;
    static constexpr qreal topPadding = 12;
    static constexpr qreal bottomPadding = 92;
    static constexpr qreal rowSpacing = 16;

    using StateProvider = std::function<TorrentRowPaintState(const TorrentTaskViewState&)>;

    explicit TorrentRowDelegate(QObject* parent = nullptr);

    // How the list tells each row its selection, hover and the outside facts.
    void setStateProvider(StateProvider provider) { stateProvider_ = std::move(provider); }
    TorrentRowPaintState stateFor(const TorrentTaskViewState& task) const;

    // The item's height for a task: the card plus the gap below it, with the
    // list's top padding on the first row and its bottom padding on the last.
    qreal itemHeight(const TorrentTaskViewState& task, bool isFirst, bool isLast) const;
    // The card inside an item rect.
    static QRectF cardRect(const QRectF& itemRect, const TorrentTaskViewState& task, bool isFirst, qreal cardHeight);
    QRectF cardRectFor(const QRectF& itemRect, const TorrentTaskViewState& task, bool isFirst) const;

    // The card's geometry with the texts measured in the row fonts.
    TorrentRowLayout layout(
        const QRectF& card, const TorrentTaskViewState& task, const TorrentRowPaintState& state) const;
    TorrentRowLayoutInput layoutInput(const TorrentTaskViewState& task, const TorrentRowPaintState& state) const;
    TorrentRowLayoutInput layoutInput(const TorrentTaskViewState& task, const TorrentRowPaintState& state,
        const QList<TorrentRowStatusItem>& items) const;

    // Paints one card (shadow, fill, contents, buttons) into `card`.
    void paintCard(QPainter& painter, const QRectF& card, const TorrentTaskViewState& task,
        const TorrentRowPaintState& state) const;

    // The tooltip of the element under `point` (card coordinates as laid out
    // into `card`), empty when it has none.
    QString toolTipAt(const QRectF& card, const TorrentTaskViewState& task, const TorrentRowPaintState& state,
        const QPointF& point) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // The width every item takes (the list's viewport width).
    void setRowWidth(int width) { rowWidth_ = width; }
    // With a player, a task with video has a play control (or its
    // placeholder) on its title line, which makes the line taller.
    void setOffersPlayback(bool offers) { offersPlayback_ = offers; }
    bool offersPlayback() const { return offersPlayback_; }
    // The control's natural width: padding, ring, spacing, "Play Now".
    qreal playControlWidth() const;

    // Row fonts, by the sizes the card uses.
    const QFont& nameFont() const { return nameFont_; }

private:
    qreal statusItemWidth(const TorrentRowStatusItem& item) const;
    void paintStatusItem(QPainter& painter, const QRectF& rect, const TorrentRowStatusItem& item, bool dark) const;
    void paintButtons(
        QPainter& painter, const TorrentRowLayout& layout, const TorrentTaskViewState& task, bool dark) const;
    void paintSweep(QPainter& painter, const QRectF& card, qreal phase, bool dark) const;
    void paintPlayControl(QPainter& painter, const QRectF& rect, const TorrentPlayControlFace& face, bool dark) const;
    // The height-deciding part of a layout input: bar, warning line, title line.
    TorrentRowLayoutInput heightInput(const TorrentTaskViewState& task) const;

    StateProvider stateProvider_;
    int rowWidth_ = 0;
    bool offersPlayback_ = false;
    QFont nameFont_;
    QFont labelFont_; // 11 medium
    QFont metricFont_; // 11 regular
    QFont chipFont_; // 11 semibold
    // Measuring through kept metrics spares a font lookup per text.
    QFontMetricsF nameMetrics_;
    QFontMetricsF labelMetrics_;
    QFontMetricsF metricMetrics_;
    QFontMetricsF chipMetrics_;
    qreal nameLineHeight_;
    qreal warningLineHeight_;
    QString playNowText_;
};

} // namespace vx
