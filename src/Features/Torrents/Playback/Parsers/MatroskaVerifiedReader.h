#pragma once

// The lowest layer of the Matroska index analysis: reads of a partly
// downloaded file that only ever see verified bytes. A snapshot of the
// verified ranges is taken once per analysis; every read must lie wholly
// inside one of them, goes through a window (4096 bytes, or a head window of
// 128 bytes while heads spread over the file are read) and counts against the
// analysis's budgets. Element headers and integers are decoded from those
// bytes. Std only: the analyzer reads a file, tests and the fuzzer memory.
//
// Errors are thrown: a `Failure` value for reads and decoding, and
// `MissingVerifiedBytes` (from the element parsers only) naming a whole
// element that must be verified before it can be parsed.

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace vx::TorrentPlaybackMatroskaIndex {

// Bounds of a file that can be analysed, and of its verified ranges.
inline constexpr std::int64_t largestFileSize = std::int64_t(1) << 44;
inline constexpr std::size_t largestVerifiedRangeCount = 65536;
// Reads: the window, the largest single read, and the per-analysis budgets.
inline constexpr std::int64_t readWindowBytes = 4096;
// The window of a head read: enough for a Cluster's head, its Timestamp and
// the head of its first block; a longer head costs one more read.
inline constexpr std::int64_t headWindowBytes = 128;
// The bytes of head windows one analysis keeps for later walks.
inline constexpr std::int64_t keptHeadWindowBudget = 4194304;
inline constexpr std::int64_t largestReadLength = 1048576;
inline constexpr std::int64_t physicalReadCountBudget = 200000;
inline constexpr std::int64_t physicalReadBytesBudget = 67108864;
inline constexpr std::int64_t elementHeaderBudget = 500000;
// The largest known element size a header may carry.
inline constexpr std::int64_t largestElementSize = std::int64_t(1) << 44;

// Half-open byte offsets [start, end).
struct ByteRange {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t length() const { return end - start; }
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
    friend auto operator<=>(const ByteRange&, const ByteRange&) = default;
};

// Every way a read or a parse fails, thrown as a value.
enum class Failure {
    unverified, // a needed byte lies outside the verified ranges, or the request is out of bounds
    malformed, // the bytes break an EBML or Matroska rule
    limitExceeded, // a budget or structural limit was reached
    io, // the file cannot be read as expected
    cancelled, // the analysis was cancelled
};
const char* toString(Failure failure);

// A whole element, from the first byte of its ID to its end, that must be
// verified before it can be parsed.
struct MissingVerifiedBytes {
    ByteRange range;
};

// The verified ranges of one analysis: non-empty, inside [0, file size],
// ascending, neither overlapping nor touching.
struct VerifiedSnapshot {
    std::vector<ByteRange> ranges;

    // The one range that holds all of [start, end), if any. A span is
    // verified exactly when one range covers it.
    std::optional<ByteRange> coveringRange(std::int64_t start, std::int64_t end) const;
    bool empty() const { return ranges.empty(); }
    friend bool operator==(const VerifiedSnapshot&, const VerifiedSnapshot&) = default;
};

// Clamps the ranges to [0, fileSize], drops empty ones, sorts and merges
// overlapping or touching ones. None when the size lies outside 1 … 2^44 or
// more than 65536 ranges are given.
std::optional<VerifiedSnapshot> makeVerifiedSnapshot(std::span<const ByteRange> verifiedRanges, std::int64_t fileSize);

// Where the bytes come from: positioned reads that may come back short at the
// end of the data. A read error throws Failure::io.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to `length` bytes at `offset` into `into`; returns how many.
    virtual std::int64_t readAt(std::int64_t offset, std::uint8_t* into, std::int64_t length) = 0;
};

// A file opened read-only (close-on-exec); pread, no shared position.
class FileByteSource final : public ByteSource {
public:
    // None when the file cannot be opened for reading.
    static std::unique_ptr<FileByteSource> open(const std::string& path);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    std::int64_t readAt(std::int64_t offset, std::uint8_t* into, std::int64_t length) override;
    void close();

private:
    explicit FileByteSource(int descriptor)
        : descriptor_(descriptor)
    {
    }
    int descriptor_ = -1;
};

// Bytes in memory (not owned; they must outlive the source).
class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::span<const std::uint8_t> bytes)
        : bytes_(bytes)
    {
    }
    std::int64_t readAt(std::int64_t offset, std::uint8_t* into, std::int64_t length) override;

private:
    std::span<const std::uint8_t> bytes_;
};

// The decoded head of one EBML element. `id` keeps its length-marker bits.
// `dataSize` and `end` are absent together, for an element of unknown size.
struct ElementHeader {
    std::uint64_t id = 0;
    std::int64_t start = 0;
    std::int64_t dataStart = 0;
    std::optional<std::int64_t> dataSize;
    std::optional<std::int64_t> end;
    friend bool operator==(const ElementHeader&, const ElementHeader&) = default;
};

struct VarInt {
    std::uint64_t value = 0;
    int length = 0;
};

// One analysis's reads. Not shared, not locked: it lives inside one analysis
// on the analyzer's queue. Cancellation is checked before every read and
// every header decode.
class VerifiedReader {
public:
    // None when the size lies outside 1 … 2^44 or the source is missing.
    static std::unique_ptr<VerifiedReader> make(std::unique_ptr<ByteSource> source, std::int64_t fileSize,
        VerifiedSnapshot snapshot, std::stop_token cancellation = {});
    // Opens the file at `filePath`; none when it cannot be opened.
    static std::unique_ptr<VerifiedReader> open(const std::string& filePath, std::int64_t fileSize,
        VerifiedSnapshot snapshot, std::stop_token cancellation = {});
    ~VerifiedReader();
    VerifiedReader(const VerifiedReader&) = delete;
    VerifiedReader& operator=(const VerifiedReader&) = delete;

    // While one lives, small reads fetch a head window (at most 128 bytes,
    // never past the verified range) instead of a full window, and every head
    // window whose start lies beyond the last one kept is kept for the rest of
    // the analysis (up to 4 MiB). The top-level scan reads each Cluster's head
    // this way, so the later walk to a cue point's block finds the Cluster's
    // Timestamp and first block head without reading them again.
    class HeadReads {
    public:
        explicit HeadReads(VerifiedReader& reader)
            : reader_(reader)
            , previous_(reader.headReads_)
        {
            reader.headReads_ = true;
        }
        ~HeadReads() { reader_.headReads_ = previous_; }
        HeadReads(const HeadReads&) = delete;
        HeadReads& operator=(const HeadReads&) = delete;

    private:
        VerifiedReader& reader_;
        bool previous_;
    };

    // Exactly `length` verified bytes at `offset`. The span stays valid until
    // the next read. Throws `unverified` for a request that is out of bounds
    // (negative offset, length outside 1 … 1 MiB, past the file size, reader
    // closed) or not covered by one verified range; `limitExceeded` past the
    // budgets; `io` when the file gives fewer bytes than its size promises.
    std::span<const std::uint8_t> read(std::int64_t offset, std::int64_t length);

    // The element header at `at` inside a parent ending at `limit`.
    ElementHeader readElementHeader(std::int64_t at, std::int64_t limit);

    // An EBML variable-length integer at `at` that must end by `limit`; no
    // value means "unknown" here.
    VarInt readVarInt(std::int64_t at, std::int64_t limit);

    // Throws `cancelled` once the analysis was cancelled.
    void checkCancelled() const;
    bool isCancelled() const { return cancellation_.stop_requested(); }

    // Closes the source once; later calls do nothing.
    void close();

    std::int64_t fileSize() const { return fileSize_; }
    const VerifiedSnapshot& snapshot() const { return snapshot_; }
    std::int64_t physicalReadCount() const { return physicalReadCount_; }
    std::int64_t physicalReadLength() const { return physicalReadLength_; }
    std::int64_t parsedElementCount() const { return parsedElementCount_; }

private:
    VerifiedReader(std::unique_ptr<ByteSource> source, std::int64_t fileSize, VerifiedSnapshot snapshot,
        std::stop_token cancellation);

    std::int64_t fileSize_ = 0;
    VerifiedSnapshot snapshot_;
    std::unique_ptr<ByteSource> source_;
    bool isClosed_ = false;
    std::int64_t cachedStart_ = 0;
    std::vector<std::uint8_t> cachedData_;
    // Head windows kept for later walks, ascending by start; their bytes lie
    // one after another in `keptBytes_`.
    struct KeptWindow {
        std::int64_t start = 0;
        std::int64_t length = 0;
        std::size_t at = 0;
    };
    std::span<const std::uint8_t> fromKeptWindow(std::int64_t offset, std::int64_t length);
    bool headReads_ = false;
    std::vector<KeptWindow> keptWindows_;
    std::size_t lastKeptWindow_ = 0; // the one the last kept read came from
    std::vector<std::uint8_t> keptBytes_;
    std::int64_t physicalReadLength_ = 0;
    std::int64_t physicalReadCount_ = 0;
    std::int64_t parsedElementCount_ = 0;
    std::stop_token cancellation_;
};

// A payload of 0 … 8 bytes as a big-endian unsigned integer (empty: 0).
// Longer payloads are `malformed`.
std::uint64_t decodeUnsigned(std::span<const std::uint8_t> payload);

// A payload as an EBML element ID, marker bits kept: 1 … 4 bytes, the first
// at least 0x10, its length given by its leading zero bits; else `malformed`.
std::uint64_t decodeElementID(std::span<const std::uint8_t> payload);

} // namespace vx::TorrentPlaybackMatroskaIndex
