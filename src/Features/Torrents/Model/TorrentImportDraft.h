#pragma once

#include "Features/Torrents/Model/TorrentFinderLabel.h"
#include "Features/Torrents/Model/TorrentImportFileEntry.h"
#include "Features/Torrents/Model/TorrentImportStartMode.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>

#include <optional>

namespace vx {

// What is being imported: a `.torrent` file, a magnet link, a remote address,
// or nothing yet.
class TorrentImportSource {
public:
    enum class Kind { TorrentFile, Magnet, RemoteURL, None };

    TorrentImportSource() = default; // none
    static TorrentImportSource none() { return {}; }
    static TorrentImportSource torrentFile(QUrl fileURL) { return { Kind::TorrentFile, std::move(fileURL), {} }; }
    static TorrentImportSource magnet(QString link) { return { Kind::Magnet, {}, std::move(link) }; }
    static TorrentImportSource remoteURL(QUrl url) { return { Kind::RemoteURL, std::move(url), {} }; }

    Kind kind() const { return kind_; }
    const QUrl& url() const { return url_; } // for TorrentFile and RemoteURL
    const QString& link() const { return link_; } // for Magnet

    friend bool operator==(const TorrentImportSource&, const TorrentImportSource&) = default;

private:
    TorrentImportSource(Kind kind, QUrl url, QString link)
        : kind_(kind)
        , url_(std::move(url))
        , link_(std::move(link))
    {
    }
    Kind kind_ = Kind::None;
    QUrl url_;
    QString link_;
};

// A torrent on its way to becoming a task: built by the import flow, filled in
// by the engine's preview, edited in the confirmation window. Never persisted.
struct TorrentImportDraft {
    TorrentImportSource source;
    std::optional<QString> infoHash; // primary, lower-case hexadecimal
    QStringList infoHashAliases;
    QString displayName;
    std::optional<qint64> fileCount;
    std::optional<qint64> totalSize;
    std::optional<qint64> availableSpaceBytes;
    std::optional<qint64> peers;
    std::optional<qint64> seeds;
    QString healthText = QStringLiteral("Unknown");
    std::optional<TorrentImportFileEntries> files;
    QString downloadPath;
    TorrentImportStartMode startMode = TorrentImportStartMode::StartNow;
    QDateTime scheduledStartDate;
    TorrentFinderLabels finderLabels; // normalised

    friend bool operator==(const TorrentImportDraft&, const TorrentImportDraft&) = default;

    // An empty draft: source none, health "Unknown", start now, scheduled at
    // the next whole hour after `now`, no labels.
    static TorrentImportDraft makeEmpty(const QString& downloadPath,
        const QDateTime& now = QDateTime::currentDateTime(), const QTimeZone& zone = QTimeZone::systemTimeZone());

    // The start of the next whole hour after `date` in the time zone:
    // 14:00:00, 14:00:01 and 14:59:59 all give 15:00:00; 23:30 gives 00:00 of the next day.
    static QDateTime defaultScheduledStartDate(
        const QDateTime& date, const QTimeZone& zone = QTimeZone::systemTimeZone());

    // The primary hash then the aliases, without empty strings and repeats.
    QStringList allInfoHashes() const;
    // Appends each hash, trimmed and lower-cased, unless empty or already an alias.
    void mergeInfoHashAliases(const QStringList& hashes);
    // Replaces the files, keeping the earlier selection of paths already listed.
    void mergeResolvedFiles(const TorrentImportFileEntries& entries);

    // True while the files are unknown; else when one is selected.
    bool hasSelectedFile() const;
    // The total size while the files are unknown; else the sum of the selected sizes.
    std::optional<qint64> selectedSize() const;
    // Source set, download path not empty, a file selected, the selection fits
    // the free space, and a scheduled start strictly after `date`.
    bool isReadyToAddAt(const QDateTime& date) const;
    bool isReadyToAdd() const { return isReadyToAddAt(QDateTime::currentDateTime()); }

    // `none` clears the labels; another label is added or removed; the result is normalised.
    void toggleFinderLabel(TorrentFinderLabel label);
    // The label names joined by ", "; for no labels the name of label 0.
    QString finderLabelsSummary(const TorrentFinderLabelWorkspace& workspace = {}) const;
};

} // namespace vx
