/*
 * Turns playback errors into the two forms the rest of the program uses: a name for log lines and
 * a coarse reason for the player window. An exception_ptr is unpacked by rethrowing it, and the
 * error code inside goes to the overload for its type. What matches neither type ends as
 * Unavailable.
 */
#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"

namespace vx {

QString playbackErrorName(TorrentPlaybackError error)
{
    // Without a default label the compiler can warn when a new error has no name here. The empty
    // string below is for a value outside the enumeration.
    switch (error) {
    case TorrentPlaybackError::UnsupportedFileType:
        return QStringLiteral("unsupportedFileType");
    case TorrentPlaybackError::StreamFileUnavailable:
        return QStringLiteral("streamFileUnavailable");
    case TorrentPlaybackError::InvalidByteRange:
        return QStringLiteral("invalidByteRange");
    case TorrentPlaybackError::PrioritizationFailed:
        return QStringLiteral("prioritizationFailed");
    case TorrentPlaybackError::TimedOutWaitingForData:
        return QStringLiteral("timedOutWaitingForData");
    case TorrentPlaybackError::LocalFileUnavailable:
        return QStringLiteral("localFileUnavailable");
    case TorrentPlaybackError::UnexpectedEndOfFile:
        return QStringLiteral("unexpectedEndOfFile");
    case TorrentPlaybackError::FileMissing:
        return QStringLiteral("fileMissing");
    case TorrentPlaybackError::VlcInitializationFailed:
        return QStringLiteral("vlcInitializationFailed");
    case TorrentPlaybackError::DurationUnavailable:
        return QStringLiteral("durationUnavailable");
    }
    return {};
}

// The name is stored as bytes in the exception, since what() returns a pointer into it that must
// stay valid as long as the exception does.
TorrentPlaybackException::TorrentPlaybackException(TorrentPlaybackError error)
    : error_(error)
    , name_(playbackErrorName(error).toUtf8())
{
}

TorrentPlaybackFailureReason playbackFailureReason(TorrentPlaybackError error)
{
    switch (error) {
    case TorrentPlaybackError::UnsupportedFileType:
    case TorrentPlaybackError::VlcInitializationFailed:
        return TorrentPlaybackFailureReason::UnsupportedFormat;
    case TorrentPlaybackError::FileMissing:
        return TorrentPlaybackFailureReason::FileMissing;
    case TorrentPlaybackError::StreamFileUnavailable:
    case TorrentPlaybackError::InvalidByteRange:
    case TorrentPlaybackError::PrioritizationFailed:
    case TorrentPlaybackError::TimedOutWaitingForData:
    case TorrentPlaybackError::LocalFileUnavailable:
    case TorrentPlaybackError::UnexpectedEndOfFile:
    case TorrentPlaybackError::DurationUnavailable:
        return TorrentPlaybackFailureReason::Unavailable;
    }
    return TorrentPlaybackFailureReason::Unavailable;
}

TorrentPlaybackFailureReason playbackFailureReason(const std::error_code& error)
{
    // Comparing with std::errc tests the portable condition, so a system code such as ENOENT
    // matches as well as a generic one.
    return error == std::errc::no_such_file_or_directory ? TorrentPlaybackFailureReason::FileMissing
                                                         : TorrentPlaybackFailureReason::Unavailable;
}

TorrentPlaybackFailureReason playbackFailureReason(const std::exception_ptr& error)
{
    // Rethrowing a null pointer is undefined, so it is answered before the try.
    if (!error)
        return TorrentPlaybackFailureReason::Unavailable;
    try {
        std::rethrow_exception(error);
    } catch (const TorrentPlaybackException& playback) {
        return playbackFailureReason(playback.error());
    } catch (const std::system_error& system) { // std::filesystem errors included
        return playbackFailureReason(system.code());
    } catch (...) {
    }
    return TorrentPlaybackFailureReason::Unavailable;
}

} // namespace vx
