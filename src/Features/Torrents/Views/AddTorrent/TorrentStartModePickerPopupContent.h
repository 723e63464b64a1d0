#pragma once

#include "Features/Torrents/Model/TorrentImportStartMode.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace vx {

// The start-mode popup card: "Start now", "Add paused" and, when offered,
// "Schedule download", with a check mark on the selected mode. It changes
// nothing by itself: a click reports the row's mode through onSelect, and the
// owner moves the check mark by setting a new selected mode. Used by the
// add-torrent confirmation panel and by the edit-download window.
//
// The widget is the popup's outer frame: the card plus a transparent margin of
// 12 on every side for its shadow.
class TorrentStartModePickerPopupContent : public QWidget {
    Q_OBJECT
public:
    using SelectHandler = std::function<void(TorrentImportStartMode)>;

    TorrentStartModePickerPopupContent(int cardWidth, TorrentImportStartMode selectedMode, bool showsScheduleOption,
        SelectHandler onSelect, QWidget* parent = nullptr);

    int cardWidth() const { return cardWidth_; }
    TorrentImportStartMode selectedMode() const { return selectedMode_; }
    bool showsScheduleOption() const { return showsScheduleOption_; }
    std::optional<TorrentImportStartMode> hoveredMode() const { return hoveredMode_; }

    void setCardWidth(int cardWidth);
    void setSelectedMode(TorrentImportStartMode mode);
    void setShowsScheduleOption(bool shows);
    void setOnSelect(SelectHandler onSelect);
    void setHoveredMode(std::optional<TorrentImportStartMode> mode);

    // 32 per row, 2 between rows, 8 above and below: 116 for three rows, 82 for two.
    static int cardHeight(int rowCount);
    QRect cardRect() const;
    // The shown rows, top to bottom (for tests and accessibility).
    QList<QAbstractButton*> rows() const;
    QAbstractButton* rowFor(TorrentImportStartMode mode) const;

    // The row's title in the in-app language.
    static QString title(TorrentImportStartMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Row;
    void rebuild();
    void select(TorrentImportStartMode mode);

    int cardWidth_;
    TorrentImportStartMode selectedMode_;
    bool showsScheduleOption_;
    SelectHandler onSelect_;
    std::optional<TorrentImportStartMode> hoveredMode_;
    QList<Row*> rows_;
};

} // namespace vx
