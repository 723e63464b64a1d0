/*
 * Finds the parts of a Matroska file that an index analysis needs, reading through a
 * VerifiedReader. Control runs from the EBML header to the Segment, then over the Segment's
 * children; the proven headers and candidate positions from that scan feed the SeekHead pass,
 * which adds further positions to the same candidates. The parsing helpers throw a Failure, or
 * MissingVerifiedBytes where a whole element must be verified first. The scan, the SeekHead pass
 * and the trailing check instead catch read failures and return what they have, with flags and
 * byte ranges to fetch.
 */
#include "Features/Torrents/Playback/Parsers/MatroskaSegmentLayout.h"

#include <algorithm>
#include <limits>
#include <string>

namespace vx::TorrentPlaybackMatroskaIndex {

namespace {

    // Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
    bool isValidUtf8(std::span<const std::uint8_t> bytes)
    {
        // Each round decodes one code point and moves k past it. For E2 82 AC the lead gives 0x02,
        // the next byte 0x82 and the last 0x20AC, which lies in the three-byte range and passes.
        std::size_t k = 0;
        while (k < bytes.size()) {
            const std::uint8_t lead = bytes[k];
            int extra = 0;
            std::uint32_t point = 0;
            if (lead < 0x80) {
                ++k;
                continue;
            } else if (lead >= 0xC2 && lead <= 0xDF) {
                // Leads C0 and C1 could only spell points below 0x80, so starting at C2 already
                // rules out overlong two-byte forms; the range test after the loop need only cover
                // the longer ones.
                extra = 1;
                point = lead & 0x1F;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                extra = 2;
                point = lead & 0x0F;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                extra = 3;
                point = lead & 0x07;
            } else {
                return false;
            }
            // The last continuation byte sits at k + extra and must exist: a lone C3 at the end of
            // the text has k + 1 equal to the size and is refused before any read past the span.
            if (k + std::size_t(extra) >= bytes.size())
                return false;
            for (int n = 1; n <= extra; ++n) {
                const std::uint8_t next = bytes[k + std::size_t(n)];
                if ((next & 0xC0) != 0x80)
                    return false;
                point = (point << 6) | (next & 0x3F);
            }
            if ((extra == 2 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF)))
                || (extra == 3 && (point < 0x10000 || point > 0x10FFFF)))
                return false;
            k += std::size_t(extra) + 1;
        }
        return true;
    }

    // Changes ASCII letters only and leaves other bytes as they are, which is enough to compare
    // against the two accepted document types.
    std::string lowerCased(std::span<const std::uint8_t> bytes)
    {
        std::string text(bytes.begin(), bytes.end());
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        return text;
    }

    // Elements that may lie between a given offset and the Segment's end without stopping
    // `confirmTrailingElements`. Clusters and Cues are not among them, so either one ends that
    // walk.
    bool isTrailingSkippable(std::uint64_t id)
    {
        return id == ElementID::voidElement || id == ElementID::crc32 || id == ElementID::chapters
            || id == ElementID::tags || id == ElementID::attachments;
    }

    // Takes the two children in either order and ignores others. A repeat with the same value is
    // accepted; a conflicting repeat or a missing child makes the Seek malformed, which also fails
    // the SeekHead being parsed.
    SeekEntry parseSeek(VerifiedReader& reader, const ElementHeader& seek)
    {
        std::optional<std::uint64_t> targetID;
        std::optional<std::uint64_t> position;
        walkChildren(reader, seek, largestSeekChildCount, [&](const ElementHeader& child) {
            if (child.id == ElementID::seekID) {
                // An element ID takes one to four bytes here, so the size is checked before
                // anything is read.
                if (!child.dataSize || *child.dataSize < 1 || *child.dataSize > 4)
                    throw Failure::malformed;
                setOnce(targetID, decodeElementID(reader.read(child.dataStart, *child.dataSize)));
            } else if (child.id == ElementID::seekPosition) {
                setOnce(position, readUnsignedChild(reader, child));
            }
        });
        if (!targetID || !position)
            throw Failure::malformed;
        return { *targetID, *position };
    }

} // namespace

// Keeps `positions` ascending and free of duplicates, which the binary search relies on. Once the
// list is full a new offset is dropped, even one smaller than those held.
void addCandidatePosition(std::vector<std::int64_t>& positions, std::int64_t offset)
{
    const auto at = std::lower_bound(positions.begin(), positions.end(), offset);
    if (at != positions.end() && *at == offset)
        return;
    if (positions.size() >= candidateListLength)
        return;
    positions.insert(at, offset);
}

// Adds `offset` to `base` without overflow and accepts the sum only in [low, high). With base 100,
// low 100 and high 150, offset 49 gives 149, while offset 50 gives none.
std::optional<std::int64_t> offsetWithin(std::int64_t base, std::uint64_t offset, std::int64_t low, std::int64_t high)
{
    // The sign of `base` is tested first because the subtraction would overflow for a negative
    // one. After this line the offset fits a signed 64-bit value, so the cast below is exact.
    if (base < 0 || offset > std::uint64_t(std::numeric_limits<std::int64_t>::max() - base))
        return std::nullopt;
    const std::int64_t at = base + std::int64_t(offset);
    if (at < low || at >= high)
        return std::nullopt;
    return at;
}

// Visits children in file order and requires them to fill the parent exactly. `visit` runs before
// later siblings are read, so a caller may have collected some children when a later one throws.
void walkChildren(VerifiedReader& reader, const ElementHeader& parent, int largestChildCount,
    const std::function<void(const ElementHeader&)>& visit)
{
    if (!parent.end)
        throw Failure::malformed;
    std::int64_t offset = parent.dataStart;
    int count = 0;
    while (offset < *parent.end) {
        // Counted before the header is read: with a cap of 8, a ninth child throws without being
        // decoded.
        if (++count > largestChildCount)
            throw Failure::limitExceeded;
        const ElementHeader child = reader.readElementHeader(offset, *parent.end);
        // The next offset comes from the child's end, so an unknown size cannot be stepped over,
        // and an end that does not advance would loop on the same bytes.
        if (!child.end || *child.end <= child.start)
            throw Failure::malformed;
        visit(child);
        offset = *child.end;
    }
    // Catches a last child that runs past the parent's end.
    if (offset != *parent.end)
        throw Failure::malformed;
}

// A child with no bytes is malformed here rather than read as zero, and the length cap is applied
// before the read.
std::uint64_t readUnsignedChild(VerifiedReader& reader, const ElementHeader& child, int largestLength)
{
    if (!child.dataSize || *child.dataSize < 1 || *child.dataSize > largestLength)
        throw Failure::malformed;
    return decodeUnsigned(reader.read(child.dataStart, *child.dataSize));
}

// Tolerates an element written twice with the same value. A differing value is malformed, since
// nothing tells which of the two should hold.
void setOnce(std::optional<std::uint64_t>& slot, std::uint64_t value)
{
    if (slot && *slot != value)
        throw Failure::malformed;
    slot = value;
}

ElementHeader openIndexElement(VerifiedReader& reader, const SegmentLocation& segment, std::int64_t offset,
    std::uint64_t expectedID, std::int64_t largestSize)
{
    // 1. Inside the Segment's payload.
    if (offset < segment.dataStart || offset >= segment.end)
        throw Failure::malformed;
    // 2. The expected element with a known size under its cap.
    const ElementHeader header = reader.readElementHeader(offset, segment.end);
    // The size cap is tested before the coverage below, so a MissingVerifiedBytes thrown from here
    // names no more than the header plus `largestSize` bytes.
    if (header.id != expectedID || !header.dataSize || *header.dataSize > largestSize || !header.end)
        throw Failure::malformed;
    // 3. Wholly verified before any child is read.
    if (!reader.snapshot().coveringRange(header.start, *header.end))
        throw MissingVerifiedBytes { { header.start, *header.end } };
    return header;
}

// Requires a document type, but checks the version and length limits only where they are present;
// an absent one does not fail the header.
ElementHeader validateEBMLHeader(VerifiedReader& reader)
{
    // 1. The element itself; a partly verified header is malformed here, not
    // missing bytes.
    const ElementHeader header = reader.readElementHeader(0, reader.fileSize());
    if (header.id != ElementID::ebml || !header.dataSize || *header.dataSize > largestEBMLHeaderSize
        || *header.dataSize == 0 || !reader.snapshot().coveringRange(header.start, *header.end))
        throw Failure::malformed;

    // 2. Its children.
    std::optional<std::uint64_t> readVersion;
    std::optional<std::uint64_t> maxIDLength;
    std::optional<std::uint64_t> maxSizeLength;
    std::optional<std::string> docType;
    walkChildren(reader, header, largestEBMLHeaderChildCount, [&](const ElementHeader& child) {
        switch (child.id) {
        case ElementID::ebmlReadVersion:
            setOnce(readVersion, readUnsignedChild(reader, child));
            break;
        case ElementID::ebmlMaxIDLength:
            setOnce(maxIDLength, readUnsignedChild(reader, child));
            break;
        case ElementID::ebmlMaxSizeLength:
            setOnce(maxSizeLength, readUnsignedChild(reader, child));
            break;
        case ElementID::docType: {
            if (!child.dataSize || *child.dataSize < 1 || *child.dataSize > 32)
                throw Failure::malformed;
            const auto bytes = reader.read(child.dataStart, *child.dataSize);
            if (!isValidUtf8(bytes))
                throw Failure::malformed;
            // Lower-cased before the comparison with an earlier value, so "WebM" followed by
            // "webm" counts as a repeat and not as a conflict.
            std::string text = lowerCased(bytes);
            if (docType && *docType != text)
                throw Failure::malformed;
            docType = std::move(text);
            break;
        }
        default:
            break;
        }
    });

    // 3. What this analysis can read.
    if (!docType || (*docType != "matroska" && *docType != "webm"))
        throw Failure::malformed;
    // The longest IDs and size fields accepted are 4 and 8 bytes; a file that declares a larger
    // limit is refused even if its elements stay within these.
    if ((readVersion && *readVersion > 1) || (maxIDLength && (*maxIDLength < 1 || *maxIDLength > 4))
        || (maxSizeLength && (*maxSizeLength < 1 || *maxSizeLength > 8)))
        throw Failure::malformed;
    return header;
}

// Returns the first Segment after the EBML header or throws. A Segment of unknown size is taken to
// run to the file's end.
SegmentLocation locateSegment(VerifiedReader& reader)
{
    const ElementHeader ebml = validateEBMLHeader(reader);
    // 1. The search window after the EBML header.
    const std::int64_t searchEnd = std::min(*ebml.end + segmentSearchBytes, reader.fileSize());
    std::int64_t offset = *ebml.end;
    int count = 0;
    // 2. Only Void and CRC-32 may stand before the Segment.
    while (true) {
        // The window limits where a header may start, not where its element ends: a large Void may
        // carry the offset past the window, and the next round then stops here.
        if (offset >= searchEnd)
            throw Failure::malformed;
        if (++count > segmentSearchHeaderCount)
            throw Failure::limitExceeded;
        const ElementHeader header = reader.readElementHeader(offset, reader.fileSize());
        if (header.id == ElementID::voidElement || header.id == ElementID::crc32) {
            if (!header.end || *header.end <= offset)
                throw Failure::malformed;
            offset = *header.end;
            continue;
        }
        if (header.id != ElementID::segment)
            throw Failure::malformed;
        // 3. Everything up to its payload verified.
        SegmentLocation location { header.start, header.dataStart, header.end.value_or(reader.fileSize()) };
        // Later steps take the bytes before the payload as verified, so a gap anywhere from byte 0
        // to `dataStart` is reported as unverified, even though the Segment's header itself was
        // read.
        if (location.dataStart <= 0 || location.dataStart > location.end
            || !reader.snapshot().coveringRange(0, location.dataStart))
            throw Failure::unverified;
        return location;
    }
}

// Steps from child to child and keeps what it proved before the first obstacle; a stop is not an
// error. With a SeekHead at 100–140, an Info at 140–200 and unverified bytes at 200, it returns
// two proven headers and one candidate position for each kind.
SegmentScan scanSegmentChildren(VerifiedReader& reader, const SegmentLocation& segment)
{
    SegmentScan scan;
    // Each Cluster's head is kept, for the anchor walks of its cue points.
    const VerifiedReader::HeadReads heads(reader);
    std::int64_t offset = segment.dataStart;
    int decoded = 0;
    while (offset < segment.end && decoded < topLevelScanHeaderCount) {
        ElementHeader header;
        try {
            header = reader.readElementHeader(offset, segment.end);
        } catch (Failure failure) {
            // Only a read error is passed on. Any other failure just ends the run of proven
            // children.
            scan.candidates.ioFailed = failure == Failure::io;
            break;
        }
        ++decoded;
        // Tested before the header is recorded, so each entry in `headersByStart` has a known end;
        // without one, the following child could not be located either.
        if (!header.end || *header.end <= offset)
            break;
        scan.proven.headersByStart.emplace(header.start, header);
        if (header.id == ElementID::seekHead)
            addCandidatePosition(scan.candidates.seekHeadPositions, header.start);
        else if (header.id == ElementID::info)
            addCandidatePosition(scan.candidates.infoPositions, header.start);
        else if (header.id == ElementID::tracks)
            addCandidatePosition(scan.candidates.tracksPositions, header.start);
        else if (header.id == ElementID::cues)
            addCandidatePosition(scan.candidates.cuesPositions, header.start);
        else if (header.id == ElementID::segment)
            break;
        offset = *header.end;
    }
    return scan;
}

// Keeps repeats and file order, which the nesting check needs because it follows each entry. A
// single malformed Seek fails the whole call.
std::vector<SeekEntry> parseSeekEntries(VerifiedReader& reader, const ElementHeader& seekHead, int largestChildCount)
{
    std::vector<SeekEntry> entries;
    walkChildren(reader, seekHead, largestChildCount, [&](const ElementHeader& child) {
        if (child.id == ElementID::seek)
            entries.push_back(parseSeek(reader, child));
    });
    return entries;
}

// Reduces the entries to one position for each target ID. Two entries with the same ID and
// position collapse into one; with different positions the SeekHead is malformed, where
// `parseSeekEntries` alone would return both.
ParsedSeekHead parseSeekHead(VerifiedReader& reader, const SegmentLocation& segment, std::int64_t offset)
{
    const ElementHeader header = openIndexElement(reader, segment, offset, ElementID::seekHead, largestSeekHeadSize);
    ParsedSeekHead parsed { { header.start, *header.end }, {} };
    for (const SeekEntry& entry : parseSeekEntries(reader, header, largestSeekHeadChildCount)) {
        const auto same = std::find_if(parsed.entries.begin(), parsed.entries.end(),
            [&](const SeekEntry& known) { return known.targetID == entry.targetID; });
        if (same == parsed.entries.end())
            parsed.entries.push_back(entry);
        else if (same->position != entry.position)
            throw Failure::malformed;
    }
    return parsed;
}

// Tries both readings of a Seek position and returns the headers that match. With the Segment at
// 40, its payload at 52 and position 100, the candidates are 152 and then 140. Both may match, so
// the caller has to check how many headers came back.
SeekTargetResolution resolveSeekTarget(
    VerifiedReader& reader, const SegmentLocation& segment, const ProvenSegmentChildren& proven, const SeekEntry& entry)
{
    SeekTargetResolution resolution;
    // 1. Relative to the payload and, for writers that count from the ID,
    // to the Segment's start.
    std::vector<std::int64_t> candidates;
    if (const auto at = offsetWithin(segment.dataStart, entry.position, segment.dataStart, segment.end))
        candidates.push_back(*at);
    if (const auto at = offsetWithin(segment.start, entry.position, segment.dataStart, segment.end);
        at && (candidates.empty() || candidates.front() != *at))
        candidates.push_back(*at);

    // 2. A proven header, a point inside a proven element, or for Cues a
    // header read directly. Missing bytes are asked for at the payload-relative
    // offset only: the offset counted from the Segment's ID is a fallback for
    // odd writers, and asking for it too would fetch 16 bytes in the middle of
    // the last Cluster of every ordinary file.
    for (const std::int64_t candidate : candidates) {
        // Being first is not enough: if the payload-relative offset falls outside the Segment, the
        // fallback is first. With start 40, payload 52, end 1000 and position 950, 1002 is dropped
        // and 990 remains; 990 − 52 is 938, not 950, so it is not canonical.
        const bool canonical
            = candidate == candidates.front() && candidate - segment.dataStart == std::int64_t(entry.position);
        const auto& headers = proven.headersByStart;
        // A proven header settles the candidate either way; one with another ID is not read again.
        if (const auto found = headers.find(candidate); found != headers.end()) {
            if (found->second.id == entry.targetID)
                resolution.headers.push_back(found->second);
            continue;
        }
        // An exact start was handled above, so the entry before `upper_bound` starts below the
        // candidate. If its end lies beyond, the candidate points into that element's data, where
        // bytes could look like a header by chance.
        if (auto after = headers.upper_bound(candidate); after != headers.begin()) {
            const ElementHeader& before = std::prev(after)->second;
            if (before.end && candidate > before.start && candidate < *before.end)
                continue;
        }
        // Other targets count only when the scan proved them. Cues often stand behind the
        // Clusters, where the scan may not have arrived.
        if (entry.targetID != ElementID::cues)
            continue;
        try {
            const ElementHeader header = reader.readElementHeader(candidate, segment.end);
            if (header.id == ElementID::cues && header.dataSize && *header.dataSize <= largestDirectCuesSize
                && header.end) {
                resolution.headers.push_back(header);
                // Recorded separately because this header was read at a named place and not
                // reached by stepping through the children before it.
                resolution.directCuesPositions.insert(candidate);
            }
        } catch (Failure failure) {
            if (failure == Failure::unverified && canonical)
                resolution.rangesToFetch.push_back(
                    { candidate, std::min(candidate + missingHeaderBytes, segment.end) });
            else if (failure == Failure::io)
                resolution.ioFailed = true;
        }
    }
    return resolution;
}

// Works through a queue that starts with the SeekHeads already found and grows as they name
// others. Positions found are added to `candidates`; the result carries ranges to fetch and flags.
SeekHeadFollowing followSeekHeads(VerifiedReader& reader, const SegmentLocation& segment,
    const ProvenSegmentChildren& proven, SegmentIndexCandidates& candidates)
{
    SeekHeadFollowing following;
    std::vector<std::int64_t> queue = candidates.seekHeadPositions;
    if (queue.size() > seekHeadQueueLength)
        queue.resize(seekHeadQueueLength);
    std::set<std::int64_t> visited;
    // Walks by index because the body may append to `queue`, which could invalidate iterators. The
    // visited set stops SeekHeads that name each other from going round forever.
    for (std::size_t next = 0; next < queue.size() && visited.size() < seekHeadVisitCount; ++next) {
        if (reader.isCancelled())
            break;
        const std::int64_t offset = queue[next];
        if (!visited.insert(offset).second)
            continue;
        ParsedSeekHead seekHead;
        try {
            seekHead = parseSeekHead(reader, segment, offset);
        } catch (...) {
            // Any throw, MissingVerifiedBytes included, skips only this SeekHead; the others are
            // still followed, and no range is requested for it here.
            continue;
        }
        for (const SeekEntry& entry : seekHead.entries) {
            // Set before the target is resolved, so it also holds when the Cues named cannot be
            // read yet.
            if (entry.targetID == ElementID::cues)
                following.cuesTargeted = true;
            SeekTargetResolution resolution = resolveSeekTarget(reader, segment, proven, entry);
            following.ioFailed = following.ioFailed || resolution.ioFailed;
            // While the payload-relative bytes are missing the entry stays undecided, so a header
            // found at the fallback offset is not used either.
            if (!resolution.rangesToFetch.empty()) {
                following.rangesToFetch.insert(
                    following.rangesToFetch.end(), resolution.rangesToFetch.begin(), resolution.rangesToFetch.end());
                continue;
            }
            // No match gives nothing to add, and two matches leave open which reading the writer
            // meant; both cases are dropped.
            if (resolution.headers.size() != 1)
                continue;
            const std::int64_t found = resolution.headers.front().start;
            switch (entry.targetID) {
            case ElementID::info:
                addCandidatePosition(candidates.infoPositions, found);
                break;
            case ElementID::tracks:
                addCandidatePosition(candidates.tracksPositions, found);
                break;
            case ElementID::cues:
                addCandidatePosition(candidates.cuesPositions, found);
                if (resolution.directCuesPositions.contains(found))
                    following.directCuesPositions.insert(found);
                break;
            case ElementID::seekHead:
                addCandidatePosition(candidates.seekHeadPositions, found);
                // The candidate list alone would not get the new SeekHead visited, as the queue is
                // a copy taken at the start.
                if (queue.size() < seekHeadQueueLength && std::find(queue.begin(), queue.end(), found) == queue.end())
                    queue.push_back(found);
                break;
            default:
                break;
            }
        }
    }
    following.rangesToFetch = normalizeNeededRanges(std::move(following.rangesToFetch), reader.fileSize());
    return following;
}

// Checks whether only skippable elements lie between `from` and the Segment's end. If `from` is
// already the end, that is confirmed without a read.
TrailingConfirmation confirmTrailingElements(VerifiedReader& reader, const SegmentLocation& segment, std::int64_t from)
{
    TrailingConfirmation confirmation;
    std::int64_t offset = from;
    for (int count = 0; count < trailingHeaderCount && offset < segment.end; ++count) {
        ElementHeader header;
        try {
            header = reader.readElementHeader(offset, segment.end);
        } catch (Failure failure) {
            // Only the next header is asked for, cut at the Segment's end; later ones cannot be
            // located until it is read.
            if (failure == Failure::unverified)
                confirmation.rangesToFetch.push_back({ offset, std::min(offset + missingHeaderBytes, segment.end) });
            else if (failure == Failure::io)
                confirmation.ioFailed = true;
            break;
        }
        if (!isTrailingSkippable(header.id) || !header.end || *header.end <= offset)
            break;
        offset = *header.end;
    }
    // Exact equality, so stopping early, running out of headers or an element reaching past the
    // Segment all leave the end unconfirmed.
    confirmation.reachedEnd = offset == segment.end;
    return confirmation;
}

// Clamps, sorts, caps and merges. In a file of 100 bytes, {-5, 10}, {10, 20} and {90, 120} become
// {0, 20} and {90, 100}.
std::vector<ByteRange> normalizeNeededRanges(std::vector<ByteRange> ranges, std::int64_t fileSize)
{
    std::vector<ByteRange> kept;
    for (const ByteRange& range : ranges) {
        const std::int64_t start = std::min(std::max<std::int64_t>(range.start, 0), fileSize);
        const std::int64_t end = std::min(std::max<std::int64_t>(range.end, 0), fileSize);
        // Drops ranges that are empty, reversed or wholly outside the file after clamping.
        if (start < end)
            kept.push_back({ start, end });
    }
    std::sort(kept.begin(), kept.end());
    // The cap comes after the sort, so the ranges lowest in the file are kept, and before the
    // merge, so it counts ranges that might still have been joined.
    if (kept.size() > candidateListLength)
        kept.resize(candidateListLength);
    std::vector<ByteRange> merged;
    for (const ByteRange& range : kept) {
        // Touching ranges are joined as well as overlapping ones. The maximum matters when a range
        // lies inside the previous one, whose end must not shrink.
        if (!merged.empty() && merged.back().end >= range.start)
            merged.back().end = std::max(merged.back().end, range.end);
        else
            merged.push_back(range);
    }
    return merged;
}

} // namespace vx::TorrentPlaybackMatroskaIndex
