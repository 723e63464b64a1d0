#pragma once

#include "Features/Torrents/Views/AddTorrent/AddTorrentSheetParts.h"

#include <QAbstractButton>
#include <QWidget>

namespace vx {

// A rounded "Background" card outlined in "Gray-20" at 1 px; its children lie
// over it.
class TaskWindowCard : public QWidget {
    Q_OBJECT
public:
    explicit TaskWindowCard(qreal radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal radius_;
};

// A 1 px "Gray-20" line across the free width.
class TaskWindowDivider : public QWidget {
    Q_OBJECT
public:
    explicit TaskWindowDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The windows' filled action button: 13 px medium "White-100" text on a
// "Primary-400" rounded rectangle, 24 high; "Gray-20" while disabled.
class TaskWindowFilledButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TaskWindowFilledButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vx
