/*
 * Gives parsers bounded access to a file's bytes, handing out only those that lie inside one range
 * of a verified snapshot, and decodes EBML headers and integers on top of that. The snapshot is
 * made first by clamping and merging ranges; a reader then takes ownership of it and of a byte
 * source, either a file descriptor or a memory buffer. Header and integer decoding go through one
 * read path, which tries buffered windows before the source and charges source reads to shared
 * budgets. Construction reports failure with null or an empty optional, whereas reading and
 * decoding throw a Failure value. Returned spans point into the reader's own buffers, so each must
 * be used up before the next read.
 */
#include "Features/Torrents/Playback/Parsers/MatroskaVerifiedReader.h"

#include "Features/Torrents/Playback/Parsers/RangeMerging.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

namespace vx::TorrentPlaybackMatroskaIndex {

namespace {

    bool sizeInBounds(std::int64_t fileSize)
    {
        return fileSize >= 1 && fileSize <= largestFileSize;
    }

    // One more than this count is the byte length of an EBML variable-length number. A zero byte
    // gives 8, hence a length of 9, so callers reject zero first.
    int leadingZeros(std::uint8_t byte)
    {
        return std::countl_zero(byte);
    }

} // namespace

const char* toString(Failure failure)
{
    switch (failure) {
    case Failure::unverified:
        return "unverified";
    case Failure::malformed:
        return "malformed";
    case Failure::limitExceeded:
        return "limitExceeded";
    case Failure::io:
        return "io";
    case Failure::cancelled:
        return "cancelled";
    }
    return "unknown";
}

// Ranges are in ascending order, so the last one starting at or before `start` is the sole
// candidate. With [0, 100) and [200, 300), asking for 250 to 310 picks the second and fails
// because 300 is less than 310.
std::optional<ByteRange> VerifiedSnapshot::coveringRange(std::int64_t start, std::int64_t end) const
{
    if (start < 0 || end < start)
        return std::nullopt;
    auto after = std::upper_bound(ranges.begin(), ranges.end(), start,
        [](std::int64_t value, const ByteRange& range) { return value < range.start; });
    if (after == ranges.begin())
        return std::nullopt;
    const ByteRange& candidate = *std::prev(after);
    if (candidate.end >= end)
        return candidate;
    return std::nullopt;
}

std::optional<VerifiedSnapshot> makeVerifiedSnapshot(std::span<const ByteRange> verifiedRanges, std::int64_t fileSize)
{
    // The count limit applies to the ranges as given, before empty ones are dropped.
    if (!sizeInBounds(fileSize) || verifiedRanges.size() > largestVerifiedRangeCount)
        return std::nullopt;
    std::vector<ByteRange> kept;
    kept.reserve(verifiedRanges.size());
    for (const ByteRange& range : verifiedRanges) {
        // Clamping to the file turns [-5, 20) into [0, 20). For a 100-byte file, [120, 150)
        // becomes start 120 and end 100, which the next test drops, as it does reversed ranges.
        const std::int64_t start = std::max<std::int64_t>(range.start, 0);
        const std::int64_t end = std::min(std::max<std::int64_t>(range.end, 0), fileSize);
        if (start < end)
            kept.push_back({ start, end });
    }
    VerifiedSnapshot snapshot;
    snapshot.ranges = sortedAndMergedRanges(std::move(kept));
    return snapshot;
}

std::unique_ptr<FileByteSource> FileByteSource::open(const std::string& path)
{
    // O_CLOEXEC keeps the descriptor from leaking into programs started by exec.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    return std::unique_ptr<FileByteSource>(new FileByteSource(descriptor));
}

FileByteSource::~FileByteSource()
{
    close();
}

void FileByteSource::close()
{
    if (descriptor_ >= 0)
        ::close(descriptor_); // an error on close changes nothing for a read-only file
    // Marks the source closed, so a second close, such as the destructor's, does not close a
    // descriptor number that may since have been reused.
    descriptor_ = -1;
}

std::int64_t FileByteSource::readAt(std::int64_t offset, std::uint8_t* into, std::int64_t length)
{
    if (descriptor_ < 0)
        throw Failure::io;
    std::int64_t done = 0;
    while (done < length) {
        // pread may return fewer bytes than asked, so the loop continues from `done`. It also
        // leaves the descriptor's file position alone.
        const ssize_t got = ::pread(descriptor_, into + done, std::size_t(length - done), off_t(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw Failure::io;
        }
        // End of file is not an error here: the short count is returned and VerifiedReader::read
        // turns it into an io failure.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

std::int64_t MemoryByteSource::readAt(std::int64_t offset, std::uint8_t* into, std::int64_t length)
{
    const auto size = std::int64_t(bytes_.size());
    if (offset < 0 || offset >= size)
        return 0;
    const std::int64_t count = std::min(length, size - offset);
    std::copy_n(bytes_.data() + offset, count, into);
    return count;
}

std::unique_ptr<VerifiedReader> VerifiedReader::make(
    std::unique_ptr<ByteSource> source, std::int64_t fileSize, VerifiedSnapshot snapshot, std::stop_token cancellation)
{
    if (!sizeInBounds(fileSize) || !source)
        return nullptr;
    return std::unique_ptr<VerifiedReader>(
        new VerifiedReader(std::move(source), fileSize, std::move(snapshot), std::move(cancellation)));
}

std::unique_ptr<VerifiedReader> VerifiedReader::open(
    const std::string& filePath, std::int64_t fileSize, VerifiedSnapshot snapshot, std::stop_token cancellation)
{
    if (!sizeInBounds(fileSize))
        return nullptr;
    // A file that cannot be opened arrives in make as a null source, so the caller gets null in
    // that case too.
    return make(FileByteSource::open(filePath), fileSize, std::move(snapshot), std::move(cancellation));
}

VerifiedReader::VerifiedReader(
    std::unique_ptr<ByteSource> source, std::int64_t fileSize, VerifiedSnapshot snapshot, std::stop_token cancellation)
    : fileSize_(fileSize)
    , snapshot_(std::move(snapshot))
    , source_(std::move(source))
    , cancellation_(std::move(cancellation))
{
}

VerifiedReader::~VerifiedReader()
{
    close();
}

void VerifiedReader::close()
{
    if (isClosed_)
        return;
    // From here on read throws `unverified`, even for bytes still held in a window, because it
    // tests this flag before looking at its buffers.
    isClosed_ = true;
    source_.reset();
}

void VerifiedReader::checkCancelled() const
{
    if (cancellation_.stop_requested())
        throw Failure::cancelled;
}

std::span<const std::uint8_t> VerifiedReader::read(std::int64_t offset, std::int64_t length)
{
    // 1. Cancellation first.
    checkCancelled();

    // 2. Requests out of bounds.
    if (offset < 0 || isClosed_ || length < 1 || length > largestReadLength
        || offset > std::numeric_limits<std::int64_t>::max() - length || offset + length > fileSize_)
        throw Failure::unverified;

    // 3. Served from the window, or from a kept head window, without touching
    // the file. A window lies inside one verified range, so whatever it holds
    // is verified.
    const auto cachedLength = std::int64_t(cachedData_.size());
    if (cachedLength > 0 && offset >= cachedStart_ && cachedStart_ + cachedLength >= offset + length)
        return { cachedData_.data() + (offset - cachedStart_), std::size_t(length) };
    if (const auto kept = fromKeptWindow(offset, length); !kept.empty())
        return kept;

    // Not inside one verified range.
    const std::optional<ByteRange> covering = snapshot_.coveringRange(offset, offset + length);
    if (!covering)
        throw Failure::unverified;

    // 4. Small reads fetch a window (a head window while reading heads), never
    // past the verified range.
    const std::int64_t window = headReads_ ? headWindowBytes : readWindowBytes;
    // The covering range reaches at least to the end of the request, so the result is never
    // shorter than `length`. A 4-byte read with 40 verified bytes left fetches 40 if the window is
    // larger than that.
    const std::int64_t physicalLength = length > window ? length : std::min(window, covering->end - offset);

    // 5. Budgets of the analysis.
    if (physicalReadCount_ >= physicalReadCountBudget || physicalReadLength_ + physicalLength > physicalReadBytesBudget)
        throw Failure::limitExceeded;

    // 6. The read, into the window's buffer (the old window is dropped); a
    // file shorter than its size is an io failure.
    cachedData_.clear();
    cachedData_.resize(static_cast<std::size_t>(physicalLength));
    std::int64_t got = 0;
    try {
        got = source_->readAt(offset, cachedData_.data(), physicalLength);
    } catch (...) {
        // The buffer was already resized but `cachedStart_` still describes the old window, so
        // leaving it filled would let a later read serve wrong bytes.
        cachedData_.clear();
        throw;
    }
    if (got < physicalLength) {
        cachedData_.clear();
        throw Failure::io;
    }

    // 7. Counted, and the new window; a head window is kept for later walks.
    ++physicalReadCount_;
    physicalReadLength_ += physicalLength;
    cachedStart_ = offset;
    // Kept windows must have strictly rising starts because fromKeptWindow searches them by
    // bisection. A head read at an earlier offset is still served, just not kept.
    if (headReads_ && physicalLength <= headWindowBytes && (keptWindows_.empty() || keptWindows_.back().start < offset)
        && std::int64_t(keptBytes_.size()) + physicalLength <= keptHeadWindowBudget) {
        // The third value is where this window's bytes begin in `keptBytes_`, so it has to be
        // taken before the insert. Being an index, it survives the buffer's reallocation.
        keptWindows_.push_back({ offset, physicalLength, keptBytes_.size() });
        keptBytes_.insert(keptBytes_.end(), cachedData_.begin(), cachedData_.end());
    }

    // 8. The bytes asked for.
    return { cachedData_.data(), std::size_t(length) };
}

// An empty span means the bytes are not held; read has already refused lengths below 1, so a hit
// cannot be empty.
std::span<const std::uint8_t> VerifiedReader::fromKeptWindow(std::int64_t offset, std::int64_t length)
{
    const auto holds = [&](const KeptWindow& window) {
        return offset >= window.start && window.start + window.length >= offset + length;
    };
    const auto bytesOf = [&](const KeptWindow& window) {
        return std::span<const std::uint8_t>(
            keptBytes_.data() + window.at + std::size_t(offset - window.start), std::size_t(length));
    };
    // A walk through one head reads from the same kept window again and again.
    if (lastKeptWindow_ < keptWindows_.size() && holds(keptWindows_[lastKeptWindow_]))
        return bytesOf(keptWindows_[lastKeptWindow_]);
    // Kept windows share one length but for those cut at a verified range's
    // end, so the last one starting at or before `offset` reaches furthest.
    const auto after = std::upper_bound(keptWindows_.begin(), keptWindows_.end(), offset,
        [](std::int64_t value, const KeptWindow& window) { return value < window.start; });
    // A request straddling two kept windows is not pieced together from both; it counts as a miss.
    if (after == keptWindows_.begin() || !holds(*std::prev(after)))
        return {};
    lastKeptWindow_ = std::size_t(std::prev(after) - keptWindows_.begin());
    return bytesOf(keptWindows_[lastKeptWindow_]);
}

ElementHeader VerifiedReader::readElementHeader(std::int64_t at, std::int64_t limit)
{
    // 1-2. Cancellation, then the header budget (a failing decode counts too).
    checkCancelled();
    if (parsedElementCount_ >= elementHeaderBudget)
        throw Failure::limitExceeded;
    ++parsedElementCount_;

    // 3. Inside the parent and the file.
    if (at < 0 || at >= limit || limit > fileSize_)
        throw Failure::malformed;

    // 4-5. The ID, 1 … 4 bytes, with room left for a size.
    const std::uint8_t first = read(at, 1)[0];
    // A first byte below 0x10 has four or more leading zeros, meaning an ID longer than 4 bytes.
    if (first == 0 || first < 0x10)
        throw Failure::malformed;
    // For 0x1A, binary 00011010, three leading zeros give a 4-byte ID.
    const int idLength = leadingZeros(first) + 1;
    if (at + idLength >= limit)
        throw Failure::malformed;
    ElementHeader header;
    // The length marker stays in the ID, so the bytes 0x42 0x82 give 0x4282 and compare directly
    // with the ElementID constants.
    header.id = decodeUnsigned(read(at, idLength));
    header.start = at;

    // 6. The size's length.
    const std::uint8_t sizeFirst = read(at + idLength, 1)[0];
    if (sizeFirst == 0)
        throw Failure::malformed;
    const int sizeLength = leadingZeros(sizeFirst) + 1;
    header.dataStart = at + idLength + sizeLength;
    // Equality is allowed: an empty element may end exactly at its parent's end.
    if (header.dataStart > limit)
        throw Failure::malformed;

    // 7. The size's value without its marker.
    const auto sizeBytes = read(at + idLength, sizeLength);
    // The mask removes the length marker. For 0x40 0x05 the length is 2 and the mask 0x3F, leaving
    // 0 from the first byte and 5 in all. At length 8 the mask is 0 and the value comes from the
    // other seven bytes.
    std::uint64_t value = sizeBytes[0] & ((1u << (8 - sizeLength)) - 1);
    for (int k = 1; k < sizeLength; ++k)
        value = (value << 8) | sizeBytes[std::size_t(k)];

    // 8. All ones: unknown size.
    const std::uint64_t unknown = (std::uint64_t(1) << (7 * sizeLength)) - 1;
    // Only all ones at the encoded length counts: 0xFF is unknown, while 0x40 0x7F is a known 127.
    // The header goes back without `dataSize` and `end` being assigned, so callers must handle
    // that case before using them.
    if (value == unknown)
        return header;

    // 9. A known size inside the parent.
    if (value > std::uint64_t(largestElementSize) || std::int64_t(value) > limit - header.dataStart)
        throw Failure::malformed;
    header.dataSize = std::int64_t(value);
    header.end = header.dataStart + std::int64_t(value);
    return header;
}

// Decodes like an element size, so 0x81 gives value 1 and length 1, but all ones is returned as a
// plain value and the header budget is not charged.
VarInt VerifiedReader::readVarInt(std::int64_t at, std::int64_t limit)
{
    const std::uint8_t first = read(at, 1)[0];
    if (first == 0)
        throw Failure::malformed;
    const int length = leadingZeros(first) + 1;
    // The whole number must fit before `limit`: a 2-byte number at 10 with limit 11 fails, since
    // 10 exceeds 9.
    if (at < 0 || at > limit - length)
        throw Failure::malformed;
    const auto bytes = read(at, length);
    std::uint64_t value = bytes[0] & ((1u << (8 - length)) - 1);
    for (int k = 1; k < length; ++k)
        value = (value << 8) | bytes[std::size_t(k)];
    return { value, length };
}

std::uint64_t decodeUnsigned(std::span<const std::uint8_t> payload)
{
    // A ninth byte would shift the highest one out of the 64-bit result. An empty payload is
    // accepted and decodes to 0.
    if (payload.size() > 8)
        throw Failure::malformed;
    std::uint64_t value = 0;
    for (std::uint8_t byte : payload)
        value = (value << 8) | byte;
    return value;
}

std::uint64_t decodeElementID(std::span<const std::uint8_t> payload)
{
    // The payload must be exactly as long as its first byte announces: 0x53 0xAB passes, 0x53
    // alone does not. The empty test comes first because the others read `payload[0]`.
    if (payload.empty() || payload[0] < 0x10 || payload.size() != std::size_t(leadingZeros(payload[0]) + 1))
        throw Failure::malformed;
    return decodeUnsigned(payload);
}

} // namespace vx::TorrentPlaybackMatroskaIndex
