#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

class QMimeData;

namespace vx {

// The main window's sheet for adding torrent files or magnet links. The
// window shows it window-modal with open() and hides it with close(); the
// sheet reports what the user chose through the callbacks and never adds a
// task itself.
class AddTorrentSheet : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Torrent, Magnet };

    struct Callbacks {
        std::function<void(const QList<QUrl>&)> onChooseTorrentFiles;
        // The entered links, one per line.
        std::function<void(const QStringList&)> onAddMagnet;
        // True when the drop was taken.
        std::function<bool(const QMimeData&)> onDropTorrentProviders;
        // Gets the continuation that goes on with the first 10 links.
        std::function<void(std::function<void()>)> onBatchLimitExceeded;
        std::function<void()> onCancel;
    };

    explicit AddTorrentSheet(Callbacks callbacks, QWidget* parent = nullptr);
    ~AddTorrentSheet() override;

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    QString magnetLink() const { return magnetLink_; }
    void setMagnetLink(const QString& text);

Q_SIGNALS:
    void modeChanged(vx::AddTorrentSheet::Mode mode);
    void magnetLinkChanged(const QString& text);

private:
    Callbacks callbacks_;
    Mode mode_ = Mode::Torrent;
    QString magnetLink_;
};

} // namespace vx
