#pragma once

#include <QString>

namespace vx {

// The outcome of showing a task's downloaded data in the file manager.
enum class TorrentRevealResult {
    Revealed, // the target, or the download folder, was shown
    MissingDownloadedFile, // the finished task's data is gone
    NotAvailableYet, // nothing downloaded yet, or its folder is not there
    NoTargetPath, // no stored task, or the file manager did not show the target
};

// "revealed", "missingDownloadedFile", "notAvailableYet", "noTargetPath" for log lines.
inline QString toString(TorrentRevealResult result)
{
    switch (result) {
    case TorrentRevealResult::Revealed:
        return QStringLiteral("revealed");
    case TorrentRevealResult::MissingDownloadedFile:
        return QStringLiteral("missingDownloadedFile");
    case TorrentRevealResult::NotAvailableYet:
        return QStringLiteral("notAvailableYet");
    case TorrentRevealResult::NoTargetPath:
        return QStringLiteral("noTargetPath");
    }
    return {};
}

} // namespace vx
