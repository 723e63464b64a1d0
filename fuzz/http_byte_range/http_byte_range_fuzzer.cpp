// A file size and an optional Range value through the resolver. The input's
// first byte says whether a value is given, the next eight are the size
// (little-endian, any sign), the rest is the value as UTF-8. Checks:
// - an accepted range lies inside the file and is not empty;
// - it is partial exactly when a value was given;
// - an empty or negative size is always unsatisfiable.

#include "Features/Torrents/Playback/TorrentPlaybackHTTPByteRange.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "http_byte_range fuzzer: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 9)
        return 0;
    const bool given = (data[0] & 1) != 0;
    std::uint64_t raw = 0;
    for (int index = 0; index < 8; ++index)
        raw |= std::uint64_t(data[1 + index]) << (8 * index);
    qint64 fileSize = 0;
    std::memcpy(&fileSize, &raw, sizeof fileSize);
    std::optional<QString> header;
    if (given)
        header = QString::fromUtf8(reinterpret_cast<const char*>(data + 9), qsizetype(size - 9));

    const vx::TorrentPlaybackHTTPRangeResult result = vx::resolveHTTPByteRange(header, fileSize);
    if (const auto* resolution = std::get_if<vx::TorrentPlaybackHTTPRangeResolution>(&result)) {
        require(fileSize >= 1, "a range of an empty file");
        require(resolution->range.start >= 0, "a start before the file");
        require(resolution->range.start < resolution->range.endExclusive, "an empty range");
        require(resolution->range.endExclusive <= fileSize, "an end past the file");
        require(resolution->isPartial == given, "partial does not follow the header");
    } else {
        require(fileSize >= 1
                || std::get<vx::TorrentPlaybackHTTPRangeError>(result)
                    == vx::TorrentPlaybackHTTPRangeError::Unsatisfiable,
            "an empty file not unsatisfiable");
    }
    return 0;
}
