#pragma once

// What the streaming benchmarks share: a bridge that hands its
// reports to the main thread, and a complete file to read. Needs
// LoopbackSwarm.h's helpers on the include path.

#include "EngineBridge/LibtorrentWrapper.h"
#include "LoopbackSwarm.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vx::bench {

// Delivers the bridge's reports on the main thread's event loop, as the
// application does, and starts its session; false when it would not start.
inline bool startOnMainQueue(LibtorrentWrapper& wrapper)
{
    wrapper.setMainQueueExecutor([](std::function<void()> work) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    });
    return wrapper.startSession();
}

// A complete single-file torrent in 1 MiB pieces, added with resume data that
// says every piece is there.
struct CompleteSingleFile {
    test::MadeTorrent torrent;
    std::optional<std::string> id; // none when the bridge refused it
};

inline CompleteSingleFile addCompleteSingleFile(
    LibtorrentWrapper& wrapper, const std::filesystem::path& work, const std::string& name, int sizeMiB)
{
    CompleteSingleFile file;
    file.torrent = test::makeTorrent(work,
        { .name = name,
            .files = { { name, std::int64_t(sizeMiB) << 20 } },
            .singleFile = true,
            .layout = test::TorrentLayout::v1,
            .pieceSize = 1 << 20 });
    file.id
        = wrapper.addTorrentWithResumeData(test::resumeDataForCompletePayload(file.torrent, file.torrent.payloadRoot),
            file.torrent.payloadRoot.string(), file.torrent.nativeId);
    return file;
}

} // namespace vx::bench
