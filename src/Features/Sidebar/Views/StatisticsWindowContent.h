#pragma once

#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsSummary.h"

#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace vx {

class TorrentStore;

// The card of the statistics window: total downloaded, total uploaded and the
// ratio (the summary's texts verbatim), a divider and a word of thanks, in a
// 16 px rounded outline inset 20 px in the window. Painted; the labels follow
// the interface language at once (LanguageChange).
class StatisticsSummaryContent final : public QWidget {
    Q_OBJECT
public:
    static constexpr int outerInset = 20;
    static constexpr int cardInset = 18;
    static constexpr int cornerRadius = 16;

    explicit StatisticsSummaryContent(QWidget* parent = nullptr);

    void setSummary(const TorrentStatisticsSummary& summary);
    const TorrentStatisticsSummary& summary() const { return summary_; }

    // What the card shows now, top to bottom: the three label and value pairs,
    // then the thanks.
    QStringList shownTexts() const;
    // The card's outline, in the widget's coordinates.
    QRectF cardRect() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int columnHeight() const;

    TorrentStatisticsSummary summary_;
};

// The window's root: the card over the store's published summary, redrawn at
// every republication.
class StatisticsWindowContent final : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsWindowContent(QWidget* parent = nullptr);

    // Follows `store`'s summary from now on (and no earlier store's).
    void bind(TorrentStore& store);

    StatisticsSummaryContent* summaryContent() const { return card_; }

private:
    StatisticsSummaryContent* card_;
    QPointer<TorrentStore> store_;
    QMetaObject::Connection connection_;
};

} // namespace vx
