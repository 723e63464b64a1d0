#pragma once

namespace vx {

// How a requested check of a task's downloaded files ended, as handed to
// whoever asked for it.
enum class TorrentFileVerificationResult {
    Completed,
    Failed,
    MissingDownloadedFile,
};

} // namespace vx
