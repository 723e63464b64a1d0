#pragma once

#include "Features/Torrents/Model/TorrentImportDraft.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <optional>

namespace vx {

// Why a file or a link gave no draft; each caller turns it into its own alert.
enum class TorrentImportPreparationFailure {
    UnreadableTorrentFile,
    InvalidLink,
};

// The outcome of one preparation: a draft ready to present, the task the
// torrent already is, a failure, or nothing to do (empty input, cancelled).
class TorrentImportPreparationResult {
public:
    enum class Kind { Ready, Duplicate, Failure, Ignored };

    static TorrentImportPreparationResult ready(TorrentImportDraft draft)
    {
        TorrentImportPreparationResult result(Kind::Ready);
        result.draft_ = std::move(draft);
        return result;
    }
    static TorrentImportPreparationResult duplicate(TorrentTaskViewState task)
    {
        TorrentImportPreparationResult result(Kind::Duplicate);
        result.task_ = std::move(task);
        return result;
    }
    static TorrentImportPreparationResult failure(TorrentImportPreparationFailure failure)
    {
        TorrentImportPreparationResult result(Kind::Failure);
        result.failure_ = failure;
        return result;
    }
    static TorrentImportPreparationResult ignored() { return TorrentImportPreparationResult(Kind::Ignored); }

    Kind kind() const { return kind_; }
    const std::optional<TorrentImportDraft>& draft() const { return draft_; }
    const std::optional<TorrentTaskViewState>& task() const { return task_; }
    const std::optional<TorrentImportPreparationFailure>& failure() const { return failure_; }

private:
    explicit TorrentImportPreparationResult(Kind kind)
        : kind_(kind)
    {
    }
    Kind kind_;
    std::optional<TorrentImportDraft> draft_;
    std::optional<TorrentTaskViewState> task_;
    std::optional<TorrentImportPreparationFailure> failure_;
};

} // namespace vx
