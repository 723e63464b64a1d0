#pragma once

#include <QWidget>

namespace vx {

// The yellow strip the main window shows while the disk is too full to go on:
// "Insufficient Disk Space" centred, 28 high, as wide as its container allows.
// Follows the language setting (retranslated on QEvent::LanguageChange).
class InsufficientDiskSpaceBanner : public QWidget {
    Q_OBJECT
public:
    explicit InsufficientDiskSpaceBanner(QWidget* parent = nullptr);

    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    QString text_;
};

// The square badge of buttons that accept dropped torrents: "drag_cursor" in
// "White-100" on a "Primary-400" rounded square (corner 0.3 x side) with a
// "Primary-100" glow (opacity 0.55, radius 0.2 x side).
class TorrentDropBadge : public QWidget {
    Q_OBJECT
public:
    explicit TorrentDropBadge(int side = 40, QWidget* parent = nullptr);

    int side() const { return side_; }
    qreal cornerRadius() const { return 0.3 * side_; }
    qreal glowRadius() const { return 0.2 * side_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int side_;
};

} // namespace vx
