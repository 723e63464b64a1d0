#pragma once

#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Features/Torrents/Playback/TorrentPlaybackFile.h"

#include <QObject>

#include <optional>

namespace vx {

class TorrentStore;

// Which task the player shows, for the rows: playing, or paused at a point.
struct TorrentPlaybackListActivity {
    enum class Kind {
        Playing,
        Paused,
    };
    Kind kind = Kind::Playing;
    TorrentTaskID taskID;
    double progress = 0; // 0…1 of the file; only while paused

    friend bool operator==(const TorrentPlaybackListActivity&, const TorrentPlaybackListActivity&) = default;
};

// The player as the task rows see it. Rows follow `listActivity` (repainting
// on `listActivityChanged`) and hand files over with `present`; without a
// presenter the list offers no play control.
class TorrentPlaybackPresenting : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TorrentPlaybackPresenting() override = default;

    virtual std::optional<TorrentPlaybackListActivity> listActivity() const = 0;
    // Opens (or brings forward) the player on `file`, one of `files`: the
    // task's files that can be played now.
    virtual void present(const TorrentPlaybackFile& file, const TorrentPlaybackFiles& files,
        const TorrentTaskViewState& task, TorrentStore& store)
        = 0;
    // The player comes forward and switches between play and pause.
    virtual void togglePlayback(const TorrentTaskID& taskID) = 0;

Q_SIGNALS:
    void listActivityChanged();
};

} // namespace vx
