/*
 * Turns decoded video frames into RGB32 pixels, scaling and converting colour in one pass over the
 * target. videoFramePicture() asks videoFramePictureSize() for the size, allocates the picture and
 * hands it to renderVideoFrame(), which equally fills a picture the caller supplies. For 4:2:0
 * frames that function maps the planes, derives integer coefficients from the frame's format and
 * reads one luma sample and one chroma pair per target pixel; other formats take the detour
 * through QImage and QPainter. Nothing is kept between calls.
 */
#include "MediaWorker/VideoFrameConversion.h"

#include <QPainter>

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vx {

namespace {

    // Y'CbCr to R'G'B' in 16.16 fixed point: R = yScale (Y - yOffset) + crToR Cr,
    // G = ... - cbToG Cb - crToG Cr, B = ... + cbToB Cb, chroma centred on 128.
    struct Coefficients {
        int yOffset;
        int yScale;
        int crToR;
        int cbToG;
        int crToG;
        int cbToB;
    };

    // Rounds to the nearest 16.16 value, where the cast alone would truncate towards zero: 255/219
    // becomes 76309.
    constexpr int fixed(double value)
    {
        return int(value * 65536.0 + (value < 0 ? -0.5 : 0.5));
    }

    Coefficients coefficientsFor(const QVideoFrameFormat& format)
    {
        const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
        // Standard definition unless the stream says otherwise; HD is BT.709.
        QVideoFrameFormat::ColorSpace space = format.colorSpace();
        if (space == QVideoFrameFormat::ColorSpace_Undefined)
            space = format.frameHeight() > 576 ? QVideoFrameFormat::ColorSpace_BT709
                                               : QVideoFrameFormat::ColorSpace_BT601;
        // The BT.601 weights, which also stay in force for any colour space not named below.
        double kr = 0.299, kb = 0.114;
        if (space == QVideoFrameFormat::ColorSpace_BT709) {
            kr = 0.2126;
            kb = 0.0722;
        } else if (space == QVideoFrameFormat::ColorSpace_BT2020) {
            kr = 0.2627;
            kb = 0.0593;
        }
        const double kg = 1.0 - kr - kb;
        // Limited range gives luma 219 steps above 16 and chroma 224 around 128, so both are
        // stretched to 255. A frame whose range is unspecified is treated this way too.
        const double yScale = full ? 1.0 : 255.0 / 219.0;
        const double cScale = full ? 1.0 : 255.0 / 224.0;
        return { full ? 0 : 16, fixed(yScale), fixed(2 * (1 - kr) * cScale), fixed(2 * (1 - kb) * kb / kg * cScale),
            fixed(2 * (1 - kr) * kr / kg * cScale), fixed(2 * (1 - kb) * cScale) };
    }

    inline uint8_t clamped(int value)
    {
        // Shifting before clamping keeps negative sums negative, so they end at 0 instead of
        // wrapping in the cast to a byte.
        return uint8_t(std::clamp(value >> 16, 0, 255));
    }

    QSize targetSize(QSize source, QSize largest)
    {
        if (largest.isEmpty() || (source.width() <= largest.width() && source.height() <= largest.height()))
            return source;
        // 1920 x 1080 within 640 x 640 gives 640 x 360. A 4000 x 1 strip within 100 x 100 comes
        // out with height 0, which expandedTo() lifts to 1.
        return source.scaled(largest, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    }

} // namespace

QSize videoFramePictureSize(const QVideoFrame& frame, QSize largest)
{
    if (!frame.isValid() || frame.size().isEmpty())
        return {};
    return targetSize(frame.size(), largest);
}

QImage videoFramePicture(const QVideoFrame& source, QSize largest)
{
    const QSize size = videoFramePictureSize(source, largest);
    if (size.isEmpty())
        return {};
    QImage picture(size, QImage::Format_RGB32);
    if (!renderVideoFrame(source, picture))
        return {};
    return picture;
}

// Fills the picture edge to edge whatever its shape, so keeping the aspect is up to whoever chose
// its size. Rows are written as QRgb, hence the need for a 32-bit format.
bool renderVideoFrame(const QVideoFrame& source, QImage& picture)
{
    if (!source.isValid() || picture.isNull())
        return false;
    const QVideoFrameFormat::PixelFormat pixelFormat = source.pixelFormat();
    const bool planar
        = pixelFormat == QVideoFrameFormat::Format_YUV420P || pixelFormat == QVideoFrameFormat::Format_YV12;
    const bool semiPlanar
        = pixelFormat == QVideoFrameFormat::Format_NV12 || pixelFormat == QVideoFrameFormat::Format_NV21;
    const QSize sourceSize = source.size();
    // Any other format goes through Qt's own conversion, then is scaled in.
    const auto throughQt = [&] {
        const QImage converted = source.toImage();
        if (converted.isNull())
            return false;
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(picture.rect(), converted);
        return true;
    };
    if ((!planar && !semiPlanar) || sourceSize.isEmpty())
        return throughQt();

    // map() is not const, so a copy is mapped; it shares the frame's data rather than duplicating
    // the pixels.
    QVideoFrame frame = source;
    if (!frame.map(QVideoFrame::ReadOnly))
        return false;
    // The loop reads three planes or two, depending on the layout; a frame that exposes fewer goes
    // through Qt, after its mapping is undone.
    if (frame.planeCount() < (planar ? 3 : 2)) {
        frame.unmap();
        return throughQt();
    }
    const Coefficients k = coefficientsFor(frame.surfaceFormat());
    const QSize size = picture.size();

    const uchar* luma = frame.bits(0);
    const int lumaStride = frame.bytesPerLine(0);
    const uchar* chromaA = frame.bits(1);
    const int chromaAStride = frame.bytesPerLine(1);
    const uchar* chromaB = planar ? frame.bits(2) : nullptr;
    const int chromaBStride = planar ? frame.bytesPerLine(2) : 0;
    // Which plane (or which byte of a pair) holds Cb and which Cr.
    const bool swapped = pixelFormat == QVideoFrameFormat::Format_YV12 || pixelFormat == QVideoFrameFormat::Format_NV21;

    // The source column of every target column, computed once.
    std::vector<int> columns(size_t(size.width()));
    // Adding half the source width samples at the middle of each target pixel: from 1920 to 640
    // columns, x = 0 reads column 1 and x = 639 column 1918. The result stays below the source
    // width, also when enlarging.
    for (int x = 0; x < size.width(); ++x)
        columns[size_t(x)] = int((qint64(x) * sourceSize.width() + sourceSize.width() / 2) / size.width());

    for (int y = 0; y < size.height(); ++y) {
        const int sy = int((qint64(y) * sourceSize.height() + sourceSize.height() / 2) / size.height());
        const uchar* lumaRow = luma + qsizetype(sy) * lumaStride;
        // Chroma has half the luma's resolution both ways, so rows 6 and 7 share chroma row 3.
        const uchar* rowA = chromaA + qsizetype(sy / 2) * chromaAStride;
        const uchar* rowB = planar ? chromaB + qsizetype(sy / 2) * chromaBStride : nullptr;
        // scanLine() detaches an image that shares its data, so a picture laid over the caller's
        // memory must have no other copies, or the pixels would land elsewhere.
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int sx = columns[size_t(x)];
            int cb, cr;
            if (planar) {
                cb = rowA[sx / 2];
                cr = rowB[sx / 2];
            } else {
                // Halving and doubling finds the start of the interleaved pair: columns 4 and 5
                // both use bytes 4 and 5.
                cb = rowA[(sx / 2) * 2];
                cr = rowA[(sx / 2) * 2 + 1];
            }
            if (swapped)
                std::swap(cb, cr);
            cb -= 128;
            cr -= 128;
            const int luminance = (int(lumaRow[sx]) - k.yOffset) * k.yScale;
            out[x] = qRgb(clamped(luminance + k.crToR * cr), clamped(luminance - k.cbToG * cb - k.crToG * cr),
                clamped(luminance + k.cbToB * cb));
        }
    }
    frame.unmap();
    return true;
}

} // namespace vx
