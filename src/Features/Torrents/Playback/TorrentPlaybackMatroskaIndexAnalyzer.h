#pragma once

#include <QString>
#include <QtGlobal>

namespace vx {

// Works out, from verified bytes only, which time ranges of a partly
// downloaded Matroska or WebM file can be played and which index bytes to
// fetch first. One per playback session of such a file on the libVLC path.
class TorrentPlaybackMatroskaIndexAnalyzer {
public:
    TorrentPlaybackMatroskaIndexAnalyzer(QString filePath, qint64 fileSize)
        : filePath_(std::move(filePath))
        , fileSize_(fileSize)
    {
    }
    virtual ~TorrentPlaybackMatroskaIndexAnalyzer() = default;

    // The media file on disk and its full size.
    const QString& filePath() const { return filePath_; }
    qint64 fileSize() const { return fileSize_; }

private:
    QString filePath_;
    qint64 fileSize_ = 0;
};

} // namespace vx
