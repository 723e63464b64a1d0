#pragma once

#include <QWidget>

#include <functional>

namespace vx {

// What the task area shows while there are no tasks at all: an invitation
// to add a torrent file or paste a magnet link.
class TorrentEmptyView : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        // Opens the add sheet on its torrent-file page.
        std::function<void()> onAddTorrent;
        // Receives the submitted magnet field text, trimmed.
        std::function<void(const QString&)> onSubmitLink;
    };

    explicit TorrentEmptyView(Callbacks callbacks, QWidget* parent = nullptr);
    ~TorrentEmptyView() override;

private:
    Callbacks callbacks_;
};

} // namespace vx
