#pragma once

#include <QImage>
#include <QWidget>

namespace vx {

// A video picture painted into a plain widget: the latest frame, scaled to fit
// and centred on black. Both players' views are one of these, so the chrome
// draws over either and grab() sees the picture.
class VideoFrameView : public QWidget {
    Q_OBJECT
public:
    explicit VideoFrameView(QWidget* parent = nullptr);

    // Main thread; a null image shows black.
    void setFrame(const QImage& frame);
    void clearFrame() { setFrame({}); }
    const QImage& frame() const { return frame_; }
    // Where the frame lands in a widget of `size`: aspect-fit, centred.
    static QRect fittedRect(QSize frameSize, QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage frame_;
};

} // namespace vx
