#pragma once

#include "Features/Torrents/Model/SidebarItem.h"

#include <QAbstractButton>

namespace vx {

// One entry of the sidebar's filter list: the item's image and title and the
// number of tasks under it in a fixed 24 × 24 badge, tinted when the entry is
// the current selection. The row is its own plain button: it takes no keyboard
// focus, has no hover look and fires anywhere inside its rounded outline
// (radius 10). The count and the selection come from the sidebar.
// Main thread only.
class SidebarRowView final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int badgeSide = 24;
    static constexpr int cornerRadius = 10;

    SidebarRowView(SidebarItem item, qint64 count, bool isSelected, QWidget* parent = nullptr);

    SidebarItem item() const { return item_; }
    qint64 count() const { return count_; }
    bool isSelected() const { return isSelected_; }
    // The title shown: the item's raw value looked up in the translation table.
    QString title() const;
    // The badge's text: plain decimal digits, no grouping, no abbreviation.
    static QString countText(qint64 count);

    // Repaints only when a value changed.
    void setCount(qint64 count);
    void setSelected(bool isSelected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void changeEvent(QEvent* event) override;

private:
    QFont titleFont() const;

    SidebarItem item_;
    qint64 count_ = 0;
    bool isSelected_ = false;
};

} // namespace vx
