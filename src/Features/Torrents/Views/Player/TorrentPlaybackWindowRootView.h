#pragma once

#include "Features/Torrents/Playback/TorrentPlaybackFile.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackVideoSurface.h"

#include <QWidget>

#include <functional>

class QScrollArea;

namespace vx {

class DesktopMotionPreference;
class TorrentPlayableFilesList;
class TorrentPlaybackTaskSummary;
class TorrentPlaybackWindowModel;

// The player window's content: the video surface on top and, under it, the
// task's summary (one playable file) or a scrollable card with the summary
// and the list of its playable files (two or more). In full screen only the
// video shows, on black. Follows the in-app language: its texts and the
// window's title change with it.
class TorrentPlaybackWindowRootView final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> togglePlayback;
        std::function<void()> retry;
        std::function<void(const TorrentPlaybackFile&)> selectFile;
        std::function<void()> toggleFullScreen;
    };

    static constexpr int summaryHeight = 136;
    static constexpr int fileListHeight = 273;

    TorrentPlaybackWindowRootView(TorrentPlaybackWindowModel& model, Actions actions,
        DesktopMotionPreference* motion = nullptr, QWidget* parent = nullptr);

    TorrentPlaybackVideoSurface& surface() { return *surface_; }
    // What shows under the video.
    enum class LowerPart { None, Summary, FileList };
    LowerPart lowerPart() const { return lowerPart_; }
    TorrentPlaybackTaskSummary* summary() const { return summary_; }
    TorrentPlayableFilesList* filesList() const { return filesList_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    TorrentPlaybackWindowModel& model_;
    Actions actions_;
    TorrentPlaybackVideoSurface* surface_;
    TorrentPlaybackTaskSummary* summary_;
    QScrollArea* fileListArea_;
    TorrentPlaybackTaskSummary* listSummary_;
    TorrentPlayableFilesList* filesList_;
    LowerPart lowerPart_ = LowerPart::None;
};

} // namespace vx
