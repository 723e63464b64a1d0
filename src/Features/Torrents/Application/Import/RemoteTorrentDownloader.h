#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace vx {

// Why a web link gave no `.torrent` file.
enum class RemoteTorrentImportError {
    UnsupportedLink,
};

// The text shown to the user, in the language they chose.
QString localizedDescription(RemoteTorrentImportError error);

// The outcome of a download: the local file, or why there is none.
class RemoteTorrentDownload {
public:
    static RemoteTorrentDownload file(QUrl fileURL) { return RemoteTorrentDownload(std::move(fileURL), {}); }
    static RemoteTorrentDownload failure(RemoteTorrentImportError error) { return RemoteTorrentDownload({}, error); }

    bool hasFile() const { return fileURL_.has_value(); }
    const std::optional<QUrl>& fileURL() const { return fileURL_; }
    const std::optional<RemoteTorrentImportError>& error() const { return error_; }

private:
    RemoteTorrentDownload(std::optional<QUrl> fileURL, std::optional<RemoteTorrentImportError> error)
        : fileURL_(std::move(fileURL))
        , error_(error)
    {
    }
    std::optional<QUrl> fileURL_;
    std::optional<RemoteTorrentImportError> error_;
};

// Fetches the `.torrent` file behind a web link. This client adds only files
// and magnet links the user has locally, so every web link is refused without
// a network request: a draft from a web link always ends in a message, never
// in a task. Main thread only; holds no state.
class RemoteTorrentDownloader {
public:
    // Logs the link's host only (its path and query may carry credentials).
    QCoro::Task<RemoteTorrentDownload> download(QUrl url) const;
};

} // namespace vx
