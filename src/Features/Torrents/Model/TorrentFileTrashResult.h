#pragma once

#include <QList>
#include <QUrl>

namespace vx {

// One file or folder moved to the Trash; moving it back to `originalURL` undoes the move.
struct TorrentTrashedItem {
    QUrl originalURL;
    QUrl trashedURL;
    friend bool operator==(const TorrentTrashedItem&, const TorrentTrashedItem&) = default;
};

// A Trash move that stopped part-way.
struct TorrentFileTrashFailure {
    QList<TorrentTrashedItem> movedItems; // in the order moved, for rolling back
    QUrl failedURL;
    bool hasUntrackedMovedItem = false; // failedURL reached the Trash at an unknown place
    friend bool operator==(const TorrentFileTrashFailure&, const TorrentFileTrashFailure&) = default;
};

// The outcome of moving a task's download targets to the Trash.
class TorrentFileTrashResult {
public:
    enum class Kind { Completed, Failed };

    static TorrentFileTrashResult completed(QList<TorrentTrashedItem> items)
    {
        TorrentFileTrashResult r;
        r.kind_ = Kind::Completed;
        r.items_ = std::move(items);
        return r;
    }
    static TorrentFileTrashResult failed(TorrentFileTrashFailure failure)
    {
        TorrentFileTrashResult r;
        r.kind_ = Kind::Failed;
        r.failure_ = std::move(failure);
        return r;
    }

    Kind kind() const { return kind_; }
    const QList<TorrentTrashedItem>& trashedItems() const { return items_; } // for Completed
    const TorrentFileTrashFailure& failure() const { return failure_; } // for Failed

    friend bool operator==(const TorrentFileTrashResult&, const TorrentFileTrashResult&) = default;

private:
    TorrentFileTrashResult() = default;
    Kind kind_ = Kind::Completed;
    QList<TorrentTrashedItem> items_;
    TorrentFileTrashFailure failure_;
};

} // namespace vx
