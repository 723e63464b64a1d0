#pragma once

#include <QImage>
#include <QObject>
#include <QSize>

namespace vx {

// Where a player's pictures go. The player's worker renders into memory
// shared with this process and every finished frame is handed over on the
// main thread as an image over that memory; the output paints it. A frame of
// a player that is no longer the output's current one is dropped before it
// gets here.
class PlaybackVideoOutput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PlaybackVideoOutput() override = default;

    // The largest picture worth rendering; frames are made at the source
    // size, scaled down to fit within it.
    virtual QSize maximumFrameSize() const = 0;
    // Main thread.
    virtual void presentFrame(const QImage& frame) = 0;

Q_SIGNALS:
    // maximumFrameSize() gives another size.
    void maximumFrameSizeChanged();
};

// An output that hands its frames on to whoever listens: the window model
// owns one for the system player, and the window's view shows what it
// relays and says how large it is.
class PlaybackFrameRelay final : public PlaybackVideoOutput {
    Q_OBJECT
public:
    using PlaybackVideoOutput::PlaybackVideoOutput;

    QSize maximumFrameSize() const override { return maximumFrameSize_; }
    void setMaximumFrameSize(QSize size)
    {
        if (size == maximumFrameSize_)
            return;
        maximumFrameSize_ = size;
        Q_EMIT maximumFrameSizeChanged();
    }
    void presentFrame(const QImage& frame) override { Q_EMIT frameReady(frame); }

Q_SIGNALS:
    void frameReady(const QImage& frame);

private:
    QSize maximumFrameSize_;
};

} // namespace vx
