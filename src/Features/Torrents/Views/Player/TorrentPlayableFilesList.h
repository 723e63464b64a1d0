#pragma once

#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"
#include "Features/Torrents/Playback/TorrentPlaybackFile.h"

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace vx {

class TorrentPlayerTextLabel;
class VXLoadingIndicator;
class VXPlayingIndicator;

// What the thumbnail's chip of a file row holds.
enum class TorrentPlayableFileGlyph {
    Play, // "player_control_play": another file, or the current one paused
    Loading, // the loading indicator: the current file is prepared or buffers
    Pause, // "playback_file_pause": the current file plays
    Failure, // the exclamation mark: the current file failed
};

// Everything a file row shows and how it answers, derived from the file and
// the model's values.
struct TorrentPlayableFileRowState {
    bool isCurrent = false;
    bool isPlaying = false; // current, ready and not paused
    QString actionWord; // "Pause video" or "Play video", localized
    QString sizeText; // "-" for a size below 1
    QString durationText; // "--:--:--" when unknown
    std::optional<QString> rateText; // none without a rate above 0
    double downloadFraction = 0; // 0...1
    bool isEnabled = false;
    TorrentPlayableFileGlyph glyph = TorrentPlayableFileGlyph::Play;
    QString label; // tooltip and accessible name
    QString accessibilityValue; // size, duration and rate joined with ", "

    friend bool operator==(const TorrentPlayableFileRowState&, const TorrentPlayableFileRowState&) = default;
};

TorrentPlayableFileRowState playableFileRowState(const TorrentPlaybackFile& file,
    const std::optional<TorrentPlaybackFile>& currentFile, const TorrentPlaybackWindowModel::Phase& phase,
    bool isPlaybackPaused, std::optional<double> duration, std::optional<qint64> downloadRate);

// One file of the list: a flat button 54 high of the thumbnail with its state
// chip, the name over the size with the playing indicator, the duration and
// the rate with the download bar. Its parts take no mouse events, so the whole
// row takes the clicks. It reports the pointer entering and leaving it; its
// owner marks it hovered ("Gray-10" behind it).
class TorrentPlayableFileRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit TorrentPlayableFileRow(QWidget* parent = nullptr);

    void setContent(const TorrentPlaybackFile& file, const TorrentPlayableFileRowState& state, const QImage& thumbnail);
    const TorrentPlaybackFile& file() const { return file_; }
    const TorrentPlayableFileRowState& state() const { return state_; }
    void setHovered(bool hovered);
    bool isHovered() const { return hovered_; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void hoverChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Thumbnail;
    class DownloadBar;

    TorrentPlaybackFile file_;
    TorrentPlayableFileRowState state_;
    bool hovered_ = false;
    Thumbnail* thumbnail_;
    TorrentPlayerTextLabel* name_;
    TorrentPlayerTextLabel* size_;
    VXPlayingIndicator* playingIndicator_;
    TorrentPlayerTextLabel* duration_;
    QWidget* rateLabel_;
    TorrentPlayerTextLabel* rate_;
    DownloadBar* bar_;
};

// The list of the task's playable files under the video: the header
// "Playable files", a rule and one row per file of the model, in its order.
// A click on the current file's row plays or pauses it; on another row it
// asks to switch to that file. Rows are made again only when the files
// themselves change; progress, rates, thumbnails and the playback state
// update them in place.
class TorrentPlayableFilesList : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> togglePlayback;
        std::function<void(const TorrentPlaybackFile&)> selectFile;
    };

    TorrentPlayableFilesList(TorrentPlaybackWindowModel* model, Actions actions, QWidget* parent = nullptr);

    const QList<TorrentPlayableFileRow*>& rows() const { return rows_; }
    // The relative path of the row under the pointer.
    const std::optional<QString>& hoveredFileID() const { return hoveredFileID_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void handleFilesChanged();
    void rebuildRows();
    void refreshRows();
    void activate(TorrentPlayableFileRow* row);
    void setHoveredFileID(const std::optional<QString>& fileID);

    QPointer<TorrentPlaybackWindowModel> model_;
    Actions actions_;
    TorrentPlayerTextLabel* header_;
    QVBoxLayout* rowsLayout_;
    QList<TorrentPlayableFileRow*> rows_;
    std::optional<QString> hoveredFileID_;
};

} // namespace vx
