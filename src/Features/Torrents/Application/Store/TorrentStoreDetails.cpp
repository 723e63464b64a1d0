#include "Features/Torrents/Application/Store/TorrentStore.h"

// Share links, task details and file verification. Placeholders until these operations land.

namespace vx {

std::optional<QString> TorrentStore::magnetLink(const TorrentTaskID&) const { return std::nullopt; }

std::optional<QUrl> TorrentStore::shareURL(const TorrentTaskID&) const { return std::nullopt; }

QCoro::Task<TorrentImportFileEntries> TorrentStore::loadFileDetails(TorrentTaskID, bool)
{
    co_return TorrentImportFileEntries {};
}

std::function<void()> TorrentStore::observeFileDetails(const TorrentTaskID&, std::chrono::milliseconds)
{
    return [] { };
}

std::optional<TorrentTaskInfo> TorrentStore::taskInfo(const TorrentTaskID&) const { return std::nullopt; }

std::optional<TorrentEditDownloadDraft> TorrentStore::editDownloadDraft(const TorrentTaskID&) const
{
    return std::nullopt;
}

void TorrentStore::trackEditDownloadOpened(const TorrentTaskID&) { }

QCoro::Task<> TorrentStore::applyEditDownload(
    TorrentEditDownloadDraft, std::function<void(TorrentEditDownloadApplyResult)> completion)
{
    if (completion)
        completion(TorrentEditDownloadApplyResult::Failed);
    co_return;
}

bool TorrentStore::canVerifyDownloadedFiles(const TorrentTaskID&, bool) const { return false; }

QCoro::Task<bool> TorrentStore::verifyDownloadedFiles(TorrentTaskID, std::optional<QString>, bool, bool,
    std::function<void(TorrentFileVerificationResult)> completion)
{
    if (completion)
        completion(TorrentFileVerificationResult::Failed);
    co_return false;
}

} // namespace vx
