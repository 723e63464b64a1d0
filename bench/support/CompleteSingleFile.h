#pragma once

// A complete single-file torrent in 1 MiB pieces, added to a bridge with
// resume data that says every piece is there: the file the streaming
// benchmarks read whole. Needs LoopbackSwarm.h's helpers on the include path.

#include "EngineBridge/LibtorrentWrapper.h"
#include "LoopbackSwarm.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vx::bench {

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
