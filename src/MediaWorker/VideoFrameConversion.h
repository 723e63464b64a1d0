#pragma once

#include <QImage>
#include <QSize>

class QVideoFrame;

namespace vx {

// A video frame as a picture of at most `largest` pixels (aspect kept, never
// enlarged; an empty `largest` keeps the frame's size). Planar and
// semi-planar 4:2:0 YUV frames (I420, YV12, NV12, NV21), what decoders
// hand out, are converted here on the calling thread with the frame's
// colour space and range, sampled straight at the target size; any other
// format goes through QVideoFrame::toImage(). A null image when the frame
// cannot be read.
QImage videoFramePicture(const QVideoFrame& frame, QSize largest);

// The size videoFramePicture() makes of `frame` within `largest`; empty for
// a frame that cannot be read.
QSize videoFramePictureSize(const QVideoFrame& frame, QSize largest);
// Draws `frame` into `target` (RGB32, any size, memory of the caller's):
// videoFramePicture() without the allocation. False when the frame cannot be
// read; `target` is left as it was then.
bool renderVideoFrame(const QVideoFrame& frame, QImage& target);

} // namespace vx
