#pragma once

#include <QString>

#include <exception>
#include <system_error>

namespace vx {

// The errors the playback engine's own operations raise. No values, no
// localized text: log lines show the case name.
enum class TorrentPlaybackError {
    UnsupportedFileType,
    StreamFileUnavailable,
    InvalidByteRange,
    PrioritizationFailed,
    TimedOutWaitingForData,
    LocalFileUnavailable,
    UnexpectedEndOfFile,
    FileMissing,
    VlcInitializationFailed,
    DurationUnavailable,
};

// "unsupportedFileType", ... as written into log lines.
QString playbackErrorName(TorrentPlaybackError error);

// A TorrentPlaybackError thrown through a coroutine or a queue.
class TorrentPlaybackException : public std::exception {
public:
    explicit TorrentPlaybackException(TorrentPlaybackError error);
    TorrentPlaybackError error() const { return error_; }
    const char* what() const noexcept override { return name_.constData(); }

private:
    TorrentPlaybackError error_;
    QByteArray name_;
};

// The end of a playback operation whose caller or request went away: a stop,
// never a failure to report.
class TorrentPlaybackCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// What the player window shows when playback cannot go on; it picks the
// message from the case.
enum class TorrentPlaybackFailureReason {
    UnsupportedFormat,
    Unavailable,
    FileMissing,
};

TorrentPlaybackFailureReason playbackFailureReason(TorrentPlaybackError error);
// A file-system error: "no such file" is a missing file, anything else unavailable.
TorrentPlaybackFailureReason playbackFailureReason(const std::error_code& error);
// Any error a preparation or a player ended with; a cancellation or an
// unknown error reads as unavailable.
TorrentPlaybackFailureReason playbackFailureReason(const std::exception_ptr& error);

} // namespace vx
