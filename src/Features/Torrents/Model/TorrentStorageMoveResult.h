#pragma once

#include <QString>

#include <optional>

namespace vx {

// The outcome of moving a torrent's storage to another folder, from the
// bridge's move result codes 0 (not moved), 1 (relocated, needs recovery) and
// 2 (completed).
class TorrentStorageMoveResult {
public:
    enum class Kind { RelocatedNeedsRecovery, Completed, NotMoved };

    TorrentStorageMoveResult() = default; // notMoved
    static TorrentStorageMoveResult notMoved() { return {}; }
    static TorrentStorageMoveResult relocatedNeedsRecovery(QString actualSavePath)
    {
        return { Kind::RelocatedNeedsRecovery, std::move(actualSavePath) };
    }
    static TorrentStorageMoveResult completed(QString actualSavePath)
    {
        return { Kind::Completed, std::move(actualSavePath) };
    }
    // 0, 1 or 2 with the path the bridge reported; other codes give notMoved.
    static TorrentStorageMoveResult fromBridgeCode(qint64 code, const QString& actualSavePath);

    Kind kind() const { return kind_; }
    // Where the files now lie; absent for notMoved.
    std::optional<QString> actualSavePath() const;

    friend bool operator==(const TorrentStorageMoveResult&, const TorrentStorageMoveResult&) = default;

private:
    TorrentStorageMoveResult(Kind kind, QString path)
        : kind_(kind)
        , path_(std::move(path))
    {
    }
    Kind kind_ = Kind::NotMoved;
    QString path_;
};

} // namespace vx
