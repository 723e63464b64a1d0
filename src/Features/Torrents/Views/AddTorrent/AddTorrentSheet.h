#pragma once

#include "Features/Torrents/Model/MagnetLinks/MagnetLinkExtraction.h"
#include "Features/Torrents/Views/AddTorrent/MagnetLinkTextEditor.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QMimeData;

namespace vx {


// The main window's sheet for adding torrent files or magnet links. The
// window shows it window-modal with open() and hides it with close(); the
// sheet reports what the user chose through the callbacks and never adds a
// task itself.
//
// Two modes, picked with two exclusive segment buttons: "Torrent" (a drop
// zone; a click on it, or "Browse", opens the file chooser) and "Magnet" (a
// multi-line editor for links and bare info-hashes, one per line, checked by
// the same extraction as every other import path, at most 10 per batch).
// Control+Return is the primary button while it is enabled, Control+Escape is
// Cancel; plain Escape does nothing and Return in the editor starts a new line.
// Main thread only.
class AddTorrentSheet : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Torrent, Magnet };
    static QString toString(Mode mode); // "torrent", "magnet"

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

    static constexpr int batchLimit = 10;
    static constexpr int width = 390;
    static constexpr int torrentModeHeight = 310;
    static constexpr int magnetModeHeight = 354;

    explicit AddTorrentSheet(Callbacks callbacks, QWidget* parent = nullptr);
    ~AddTorrentSheet() override;

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    QString magnetLink() const { return magnetLink_; }
    void setMagnetLink(const QString& text);

    // The file chooser: shown for "Browse" and clicks on the drop zone, it
    // reports once, with the chosen files (possibly none) or a failure. The
    // default is a window-modal QFileDialog for .torrent files (any file when
    // the system knows no such type); tests put their own in its place.
    struct TorrentFileImporterResult {
        QList<QUrl> urls;
        std::optional<QString> error;
    };
    using TorrentFileImporter
        = std::function<void(QWidget* parent, std::function<void(const TorrentFileImporterResult&)> completion)>;
    void setTorrentFileImporter(TorrentFileImporter importer);
    bool isTorrentFileImporterPresented() const { return isTorrentFileImporterPresented_; }
    // The MIME filter of the default chooser: the .torrent type, or none (any file).
    static QStringList torrentFileMimeTypeFilters();

    // Derived afresh from the text at every call.
    MagnetLinkExtraction extraction() const;
    bool isMagnetInputInvalid() const;
    std::optional<QString> magnetInputMessage() const;
    bool isPrimaryActionEnabled() const;

    // "Browse" in torrent mode, "Add" in magnet mode.
    void performPrimaryAction();
    void handleTorrentFileImporterResult(const TorrentFileImporterResult& result);

    // Parts, for tests and the gallery.
    QAbstractButton* modeButton(Mode mode) const;
    QAbstractButton* primaryButton() const;
    QAbstractButton* cancelButton() const;
    QWidget* dropZone() const;
    bool isDropTargeted() const { return isDropTargeted_; }
    MagnetLinkTextEditor* magnetEditor() const { return magnetEditor_; }
    QWidget* magnetBox() const;
    bool isMagnetPlaceholderShown() const;
    QString shownMagnetMessage() const;
    QString hintText() const;

Q_SIGNALS:
    void modeChanged(vx::AddTorrentSheet::Mode mode);
    void magnetLinkChanged(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class SegmentButton;
    class SegmentedControl;
    class DropZone;
    class MagnetBox;
    class ActionButton;
    class ButtonRow;

    void build();
    void retranslate();
    void refresh();
    void showContentForMode();
    void deleteMagnetBox();
    void applyFocusForMode();
    void placeMagnetMessage();
    void setDropTargeted(bool targeted);
    bool dropProviders(const QMimeData& data);
    void presentTorrentFileImporter();
    void cancel();

    Callbacks callbacks_;
    Mode mode_ = Mode::Torrent;
    QString magnetLink_;
    bool isDropTargeted_ = false;
    bool isTorrentFileImporterPresented_ = false;
    TorrentFileImporter importer_;

    SegmentedControl* segments_ = nullptr;
    SegmentButton* torrentSegment_ = nullptr;
    SegmentButton* magnetSegment_ = nullptr;
    QLabel* hint_ = nullptr;
    QWidget* contentArea_ = nullptr;
    DropZone* dropZone_ = nullptr;
    QPointer<MagnetBox> magnetBox_;
    QPointer<MagnetLinkTextEditor> magnetEditor_;
    QLabel* magnetMessage_ = nullptr;
    ActionButton* cancelButton_ = nullptr;
    ActionButton* primaryButton_ = nullptr;
};

} // namespace vx
