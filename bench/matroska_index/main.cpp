// The Matroska index analysis of a two-hour file: 7,200 Clusters of 625 KB
// (about 5 Mbit/s), one video keyframe cue point at the head of each, the
// Cues at the end behind a SeekHead. The file is sparse: only headers are
// written. Figures per analysis (median of --runs): wall time and the bytes
// and reads that reach the file. Target: < 50 ms, < 16 MiB read.
//
//   matroska_index [scratch folder] [--runs=5]
//
// Three verified states: the whole file; the index and the first 1 % (what a
// player has soon after it starts); only the first piece (the first step asks
// for the Cues' head).

#include "Features/Torrents/Playback/Parsers/MatroskaIndexWalk.h"

#include "BenchSupport.h"
#include "support/EbmlBuilder.h"

#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vx::TorrentPlaybackMatroskaIndex;
using namespace vx::test::ebml;

namespace {

// One Cluster stands for one second, so 7,200 of them make two hours.
constexpr int kCues = 7200;
// Bytes in a Cluster after its ID and size field: 625,000 bytes a second is 5 Mbit/s.
constexpr std::int64_t kClusterPayload = 625000;

// Passes reads on to another source and counts them. The counters belong to the caller and are
// reached by pointer, so the totals survive the source and add up over several sources opened in
// one analysis; they must outlive each of them.
class CountingSource final : public ByteSource {
public:
    CountingSource(std::unique_ptr<ByteSource> inner, std::int64_t* reads, std::int64_t* volume)
        : inner_(std::move(inner))
        , reads_(reads)
        , volume_(volume)
    {
    }
    std::int64_t readAt(std::int64_t offset, std::uint8_t* into, std::int64_t length) override
    {
        // The requested length is counted before the read, so a short or failed read counts in
        // full.
        ++*reads_;
        *volume_ += length;
        return inner_->readAt(offset, into, length);
    }

private:
    std::unique_ptr<ByteSource> inner_;
    std::int64_t* reads_;
    std::int64_t* volume_;
};

// Absolute offsets in the file, unlike the positions stored inside it, which count from the start
// of the Segment's payload. The ends are exclusive.
struct Layout {
    std::int64_t size = 0;
    std::int64_t cuesStart = 0;
    std::int64_t cuesEnd = 0;
};

// Writes at an absolute offset without a file position, which lets writeFile put down the Clusters
// first and the header last, and leaves holes between them.
void put(int fd, std::int64_t offset, const Bytes& bytes)
{
    if (::pwrite(fd, bytes.data(), bytes.size(), off_t(offset)) != ssize_t(bytes.size()))
        std::perror("pwrite");
}

// Writes the sparse file; returns where its parts lie.
Layout writeFile(const std::string& path)
{
    // Truncating removes the data of an earlier run, so the gaps between the headers are holes
    // again.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const Bytes header = ebmlHeader();
    // A scale of 1,000,000 nanoseconds makes one timestamp tick a millisecond.
    const Bytes info = element(Id::info, unsignedElement(Id::timestampScale, 1000000));
    const Bytes tracks = element(Id::tracks, cat({ trackEntry(1, 1), trackEntry(2, 2) }));
    // Positions are written as fixed 8-byte numbers, so the SeekHead has the same length whatever
    // they are. That allows measuring it with zeros before the real positions are known.
    auto seekHead = [](std::uint64_t info, std::uint64_t tracks, std::uint64_t cues) {
        auto seek = [](std::uint64_t id, std::uint64_t position) {
            return element(Id::seek,
                cat({ element(Id::seekID, idBytes(id)), element(Id::seekPosition, fixedUnsigned(position, 8)) }));
        };
        return element(Id::seekHead, cat({ seek(Id::info, info), seek(Id::tracks, tracks), seek(Id::cues, cues) }));
    };
    // The 12 bytes are the Segment's 4-byte ID and its 8-byte size field. Positions in the
    // SeekHead and the Cues count from here, so dataStart is added only when writing to the file
    // or returning the layout.
    const std::int64_t dataStart = std::int64_t(header.size()) + 12;
    const std::int64_t seekLength = std::int64_t(seekHead(0, 0, 0).size());
    std::int64_t position = seekLength + std::int64_t(info.size() + tracks.size());

    Bytes cuePoints;
    for (int k = 0; k < kCues; ++k) {
        const std::uint64_t time = std::uint64_t(k) * 1000;
        // The timestamp's encoded size is measured rather than assumed, because the block's
        // payload must fill the rest of the Cluster. The 9 bytes taken off are the block's 1-byte
        // ID and 8-byte size: a timestamp element of 3 bytes would leave 625,000 - 3 - 9 =
        // 624,988.
        const Bytes timestamp = unsignedElement(Id::timestamp, time);
        // The block's head: ID, an 8-byte size, track, timecode, flags.
        const std::int64_t blockPayload = kClusterPayload - std::int64_t(timestamp.size()) - 9;
        const Bytes blockHead = cat(
            { idBytes(Id::simpleBlock), sizeField(std::uint64_t(blockPayload), 8), Bytes { 0x81, 0x00, 0x00, 0x80 } });
        const Bytes clusterHead = cat({ idBytes(Id::cluster), sizeField(std::uint64_t(kClusterPayload), 8) });
        // Only these first bytes of the Cluster are written; the rest of the declared block
        // payload stays a hole.
        put(fd, dataStart + position, cat({ clusterHead, timestamp, blockHead }));
        // The block starts right after the timestamp element, so the timestamp's size is also the
        // block's position relative to the Cluster's payload.
        const Bytes positions = element(Id::cueTrackPositions,
            cat({ unsignedElement(Id::cueTrack, 1), unsignedElement(Id::cueClusterPosition, std::uint64_t(position)),
                unsignedElement(Id::cueRelativePosition, timestamp.size()) }));
        const Bytes point = element(Id::cuePoint, cat({ unsignedElement(Id::cueTime, time), positions }));
        cuePoints.insert(cuePoints.end(), point.begin(), point.end());
        // A 4-byte ID and an 8-byte size precede the payload, so Clusters lie 625,012 bytes apart.
        // All 7,200 take 4,500,086,400 bytes, more than 32 bits can hold.
        position += 12 + kClusterPayload;
    }
    const Bytes cues = element(Id::cues, cuePoints);
    const std::int64_t cuesPosition = position;
    position += std::int64_t(cues.size());
    const std::int64_t infoPosition = seekLength;
    // The start of the file is written after the Clusters because the Segment's size and the Cues'
    // position are known only now. Info and Tracks must follow the SeekHead in this order to match
    // the positions given to it.
    put(fd, 0,
        cat({ header, idBytes(Id::segment), sizeField(std::uint64_t(position), 8),
            seekHead(std::uint64_t(infoPosition), std::uint64_t(infoPosition + std::int64_t(info.size())),
                std::uint64_t(cuesPosition)),
            info, tracks }));
    put(fd, dataStart + cuesPosition, cues);
    if (::ftruncate(fd, off_t(dataStart + position)) != 0)
        std::perror("ftruncate");
    ::close(fd);
    // The Cues are the last element, so the size and cuesEnd are the same offset.
    return { dataStart + position, dataStart + cuesPosition, dataStart + cuesPosition + std::int64_t(cues.size()) };
}

} // namespace

int main(int argc, char** argv)
{
    const auto args = vx::bench::parseArguments(argc, argv);
    const int runs = vx::bench::intArgument(args, "runs", 5);
    fs::path folder = fs::temp_directory_path();
    // Only a first argument that doesn't begin with "--" is taken as the folder; otherwise the
    // system's temporary folder is used.
    if (argc > 1 && std::string(argv[1]).rfind("--", 0) != 0)
        folder = argv[1];
    const fs::path path = folder / "matroska_index_bench.mkv";
    const Layout layout = writeFile(path.string());
    std::printf("two-hour file: %d cue points, %.2f GB (sparse), Cues %lld bytes\n", kCues, double(layout.size) / 1e9,
        static_cast<long long>(layout.cuesEnd - layout.cuesStart));

    struct State {
        const char* name;
        std::vector<ByteRange> verified;
    };
    // One percent is about 45 MB, or roughly the first 72 Clusters. The 65,536 bytes of the last
    // state end inside the first Cluster, far from the Cues.
    const std::vector<State> states {
        { "whole file verified", { { 0, layout.size } } },
        { "index and first 1 % verified", { { 0, layout.size / 100 }, { layout.cuesStart, layout.size } } },
        { "first piece verified", { { 0, 65536 } } },
    };
    for (const State& state : states) {
        std::vector<double> times;
        std::int64_t reads = 0;
        std::int64_t volume = 0;
        IndexResult result;
        for (int run = 0; run < runs; ++run) {
            // Resetting for each run makes the printed reads and bytes those of the last analysis,
            // not a sum, while the time is the median of all runs.
            reads = 0;
            volume = 0;
            // The analysis gets its sources through this function, so the file opens it asks for
            // fall within the timed call. A failed open is passed on as null instead of being
            // wrapped.
            const ByteSourceOpener open = [&]() -> std::unique_ptr<ByteSource> {
                auto file = FileByteSource::open(path.string());
                if (!file)
                    return nullptr;
                return std::make_unique<CountingSource>(std::move(file), &reads, &volume);
            };
            times.push_back(vx::bench::timedMs(
                [&] { result = analyzeIndex(open, layout.size, std::span<const ByteRange>(state.verified)); }));
        }
        // Adds up the lengths of the separate ranges: 0 to 10 s and 20 to 25 s would give 15 s.
        double playable = 0;
        for (const TimeRange& range : result.playableRanges)
            playable += range.end - range.start;
        std::printf("%-30s median %7.2f ms (target < 50)  read %6.2f MiB in %lld reads (target < 16 MiB)  "
                    "%s, %.0f s playable, %zu ranges asked\n",
            state.name, vx::bench::median(times), double(volume) / 1048576.0, static_cast<long long>(reads),
            toString(result.status), playable, result.neededRanges.size());
    }
    fs::remove(path);
    return 0;
}
