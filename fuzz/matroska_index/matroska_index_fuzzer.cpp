// Any bytes through the Matroska index walk. The input's first bytes give
// the verified ranges, the rest is the file:
//   byte 0: bits 0-2 the number of ranges (0 … 7), bit 3 all bytes verified,
//           bit 4 a declared size 100 bytes past the data (a short file);
//   then per range a 16-bit start and a 16-bit length, little-endian.
// The same bytes then go through the nesting check of Chapters and Tags.
// Checks:
// - no read ever touches a byte outside the verified ranges;
// - each status carries only its own lists: playable ranges ascending,
//   disjoint, not touching and finite; needed ranges 1 … 8, at most 4 MiB,
//   ascending, disjoint, inside the file and not verified as a whole;
// - the nesting check asks only for ranges inside the file, ascending and not
//   verified as a whole, and only when it cannot decide; it never recurses,
//   however deep the input nests; it never refuses for want of bytes: what
//   it refuses over part of the file it refuses over all of it;
// - nothing reads outside its buffers (AddressSanitizer).

#include "Features/Torrents/Playback/Parsers/MatroskaIndexWalk.h"
#include "Features/Torrents/Playback/Parsers/MatroskaNestingCheck.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Mkv = vx::TorrentPlaybackMatroskaIndex;

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "matroska_index fuzzer: %s\n", what);
        std::abort();
    }
}

class CheckedSource final : public Mkv::ByteSource {
public:
    CheckedSource(std::span<const std::uint8_t> bytes, Mkv::VerifiedSnapshot snapshot)
        : inner_(bytes)
        , snapshot_(std::move(snapshot))
    {
    }
    std::int64_t readAt(std::int64_t offset, std::uint8_t* into, std::int64_t length) override
    {
        require(snapshot_.coveringRange(offset, offset + length).has_value(), "a read of unverified bytes");
        return inner_.readAt(offset, into, length);
    }

private:
    Mkv::MemoryByteSource inner_;
    Mkv::VerifiedSnapshot snapshot_;
};

void checkResult(const Mkv::IndexResult& result, const Mkv::VerifiedSnapshot& snapshot, std::int64_t fileSize)
{
    if (result.status != Mkv::IndexStatus::analyzed)
        require(result.playableRanges.empty(), "playable ranges without analysis");
    if (result.status != Mkv::IndexStatus::needsIndexBytes)
        require(result.neededRanges.empty(), "needed ranges without asking");

    require(result.playableRanges.size() <= Mkv::largestPlayableRangeCount, "too many playable ranges");
    for (std::size_t k = 0; k < result.playableRanges.size(); ++k) {
        const Mkv::TimeRange& range = result.playableRanges[k];
        require(std::isfinite(range.start) && std::isfinite(range.end), "a time that is not finite");
        require(range.start >= 0 && range.end > range.start, "an empty or negative time range");
        if (k > 0)
            require(result.playableRanges[k - 1].end < range.start, "time ranges out of order or touching");
    }

    if (result.status == Mkv::IndexStatus::needsIndexBytes) {
        require(!result.neededRanges.empty(), "asking for nothing");
        require(result.neededRanges.size() <= Mkv::largestNeededRangeCount, "more than 8 needed ranges");
        std::int64_t total = 0;
        for (std::size_t k = 0; k < result.neededRanges.size(); ++k) {
            const Mkv::ByteRange& range = result.neededRanges[k];
            require(range.start >= 0 && range.end > range.start && range.end <= fileSize,
                "a needed range outside the file");
            require(!snapshot.coveringRange(range.start, range.end), "asking for verified bytes");
            if (k > 0)
                require(result.neededRanges[k - 1].end < range.start, "needed ranges out of order or touching");
            total += range.length();
        }
        require(total <= Mkv::neededBytesBudget, "more than 4 MiB asked for");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t control = data[0];
    const std::size_t rangeCount = control & 0x07;
    const std::size_t headerLength = 1 + 4 * rangeCount;
    if (size < headerLength)
        return 0;
    const std::span<const std::uint8_t> file(data + headerLength, size - headerLength);
    const auto dataSize = std::int64_t(file.size());
    const std::int64_t fileSize = (control & 0x10) ? dataSize + 100 : dataSize;

    std::vector<Mkv::ByteRange> verified;
    if (control & 0x08) {
        verified.push_back({ 0, fileSize });
    } else {
        for (std::size_t k = 0; k < rangeCount; ++k) {
            const std::uint8_t* at = data + 1 + 4 * k;
            const std::int64_t start = at[0] | (at[1] << 8);
            const std::int64_t length = at[2] | (at[3] << 8);
            verified.push_back({ start, start + length });
        }
    }

    const auto snapshot = Mkv::makeVerifiedSnapshot(verified, fileSize);
    const Mkv::ByteSourceOpener open
        = [&]() -> std::unique_ptr<Mkv::ByteSource> { return std::make_unique<CheckedSource>(file, *snapshot); };
    const Mkv::IndexResult result = Mkv::analyzeIndex(open, fileSize, std::span<const Mkv::ByteRange>(verified));
    if (!snapshot) {
        require(result.status == Mkv::IndexStatus::unsupported, "no snapshot but not unsupported");
        return 0;
    }
    checkResult(result, *snapshot, fileSize);

    const auto reader
        = Mkv::VerifiedReader::make(std::make_unique<CheckedSource>(file, *snapshot), fileSize, *snapshot);
    require(reader != nullptr, "no reader over a snapshot");
    const Mkv::NestingCheck nesting = Mkv::checkNesting(*reader);
    require((nesting.verdict == Mkv::NestingVerdict::needsBytes) != nesting.neededRanges.empty(),
        "needed ranges without asking, or asking for nothing");
    for (std::size_t k = 0; k < nesting.neededRanges.size(); ++k) {
        const Mkv::ByteRange& range = nesting.neededRanges[k];
        require(
            range.start >= 0 && range.end > range.start && range.end <= fileSize, "a nesting range outside the file");
        require(!snapshot->coveringRange(range.start, range.end), "asking the nesting check's verified bytes");
        if (k > 0)
            require(nesting.neededRanges[k - 1].end < range.start, "nesting ranges out of order or touching");
    }
    if (nesting.verdict == Mkv::NestingVerdict::refused) {
        const auto everything = Mkv::makeVerifiedSnapshot(std::vector<Mkv::ByteRange> { { 0, fileSize } }, fileSize);
        const auto whole
            = Mkv::VerifiedReader::make(std::make_unique<CheckedSource>(file, *everything), fileSize, *everything);
        require(Mkv::checkNesting(*whole).verdict == Mkv::NestingVerdict::refused,
            "refused over part of the file, not over all of it");
    }
    return 0;
}
