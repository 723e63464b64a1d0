#pragma once

#include "Features/Torrents/Model/TorrentImportFileEntry.h"

#include <QWidget>

class QPainter;

namespace vx {

// A file's download progress as a 4 px capsule: a "Gray-20" track with a
// "Palette-System-Blue" fill from the leading edge. Any value is accepted:
// it is clamped to 0...1, and one that is not finite draws as 0. For
// accessibility it is one progress-bar element whose value is the whole
// percentage in the system locale.
class TorrentFileProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 4;

    explicit TorrentFileProgressBar(double progress = 0, QWidget* parent = nullptr);

    double progress() const { return progress_; }
    void setProgress(double progress);

    // The drawn fraction: clamped to 0...1, 0 for NaN and infinities.
    static double clampedProgress(double progress);
    // A file's fraction: downloaded / size clamped to 0...1; 0 below 1 byte.
    static double fileProgress(const TorrentImportFileEntry& file);
    // "26%" for 0.256 (in the system locale's digits and percent sign).
    static QString accessibilityValue(double progress);
    // The bar in `rect`, vertically centred, for list rows that paint it themselves.
    static void paint(QPainter& painter, const QRectF& rect, double progress);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double progress_ = 0;
};

} // namespace vx
