#include "Features/Torrents/Playback/Parsers/MatroskaNestingCheck.h"

#include "Features/Torrents/Playback/Parsers/MatroskaSegmentLayout.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <set>

namespace vx::TorrentPlaybackMatroskaIndex {

namespace {

    // The elements with children under Chapters and Tags; a demuxer descends
    // into these and skips everything else as data.
    bool isNestingMaster(std::uint64_t id)
    {
        switch (id) {
        case 0x45B9: // EditionEntry
        case 0x4520: // EditionDisplay
        case 0xB6: // ChapterAtom
        case 0x8F: // ChapterTrack
        case 0x80: // ChapterDisplay
        case 0x6944: // ChapProcess
        case 0x6911: // ChapProcessCommand
        case 0x7373: // Tag
        case 0x63C0: // Targets
        case 0x67C8: // SimpleTag
        case ElementID::chapters:
        case ElementID::tags:
            return true;
        default:
            return false;
        }
    }

    bool isNested(std::uint64_t id)
    {
        return id == ElementID::chapters || id == ElementID::tags;
    }

    // What a demuxer reads ahead of the media and skips or parses by its
    // size: the Segment's own children and the two elements allowed anywhere.
    // A CRC-32 holds its four bytes; one of another size is read as broken.
    bool isReadAheadOfMedia(const ElementHeader& header)
    {
        switch (header.id) {
        case ElementID::seekHead:
        case ElementID::info:
        case ElementID::tracks:
        case ElementID::cues:
        case ElementID::chapters:
        case ElementID::tags:
        case ElementID::attachments:
        case ElementID::voidElement:
            return header.end.has_value();
        case ElementID::crc32:
            return header.dataSize == 4;
        default:
            return false;
        }
    }

    struct Refused { };

    // A Segment as demuxers read it: up to its declared end, or up to the
    // file's end when its size is unknown or runs past the file (a cut file
    // plays as far as it goes).
    struct SegmentBounds {
        SegmentLocation location;
        std::optional<std::int64_t> declaredEnd; // none when the size is unknown or runs past the file
    };

    class Check {
    public:
        explicit Check(VerifiedReader& reader)
            : reader_(reader)
        {
        }

        NestingCheck run()
        {
            try {
                walk();
            } catch (Refused) {
                return { NestingVerdict::refused, {} };
            }
            if (needed_.empty())
                return { NestingVerdict::safe, {} };
            std::vector<ByteRange> ranges = normalizeNeededRanges(std::move(needed_), reader_.fileSize());
            std::erase_if(ranges, [&](const ByteRange& range) {
                return reader_.snapshot().coveringRange(range.start, range.end).has_value();
            });
            if (ranges.empty())
                return { NestingVerdict::safe, {} };
            return { NestingVerdict::needsBytes, std::move(ranges) };
        }

    private:
        void needHeader(std::int64_t at)
        {
            needed_.push_back({ at, std::min(at + nestingHeadBytes, reader_.fileSize()) });
        }

        // A failed read of the head at `at`: cancellation goes on, bytes not
        // verified yet are asked for, and anything else (a malformed element,
        // a budget spent, a file shorter than its size) is refused.
        void needOrRefuse(Failure failure, std::int64_t at)
        {
            if (failure == Failure::cancelled)
                throw failure;
            if (failure != Failure::unverified)
                throw Refused {};
            needHeader(at);
        }

        void walk()
        {
            std::optional<SegmentBounds> segment;
            try {
                segment = findSegment();
            } catch (Failure failure) {
                if (failure == Failure::cancelled)
                    throw;
                if (failure != Failure::unverified)
                    throw Refused {};
                // The head must be there to tell (first its first bytes, then
                // as far as a Segment may start).
                if (reader_.snapshot().coveringRange(0, std::min(nestingHeadBytes, reader_.fileSize())))
                    needed_.push_back({ 0, std::min(largestEBMLHeaderSize + segmentSearchBytes, reader_.fileSize()) });
                else
                    needHeader(0);
                return;
            }
            if (!segment)
                return;
            std::deque<std::int64_t> seekHeads;
            walkTopLevel(*segment, seekHeads);
            followSeekHeads(*segment, seekHeads);
            refuseFollowingSegment(*segment);
        }

        // The head of an element at the file's top level; none for bytes that
        // are no element. A Segment whose size runs past the file has an
        // unknown size here.
        std::optional<ElementHeader> topLevelHeader(std::int64_t at)
        {
            const std::int64_t size = reader_.fileSize();
            try {
                return reader_.readElementHeader(at, size);
            } catch (Failure failure) {
                if (failure != Failure::malformed)
                    throw;
            }
            constexpr int segmentIDLength = 4;
            if (at + segmentIDLength >= size || reader_.read(at, 1)[0] != (ElementID::segment >> 24)
                || decodeUnsigned(reader_.read(at, segmentIDLength)) != ElementID::segment)
                return std::nullopt;
            try {
                const VarInt sizeField = reader_.readVarInt(at + segmentIDLength, size);
                return ElementHeader { ElementID::segment, at, at + segmentIDLength + sizeField.length, {}, {} };
            } catch (Failure failure) {
                if (failure != Failure::malformed)
                    throw;
            }
            return std::nullopt;
        }

        SegmentBounds boundsOf(const ElementHeader& segment) const
        {
            return { { segment.start, segment.dataStart, segment.end.value_or(reader_.fileSize()) }, segment.end };
        }

        // An EBML header of any document type (a demuxer may take one it
        // does not name), then the Segment behind Void and CRC-32 elements.
        // None for bytes that are not laid out so.
        std::optional<SegmentBounds> findSegment()
        {
            const std::int64_t size = reader_.fileSize();
            std::optional<ElementHeader> header = topLevelHeader(0);
            if (!header || header->id != ElementID::ebml || !header->end)
                return std::nullopt;
            std::int64_t offset = *header->end;
            const std::int64_t searchEnd = std::min(offset + segmentSearchBytes, size);
            for (int count = 0; offset < searchEnd && count < segmentSearchHeaderCount; ++count) {
                header = topLevelHeader(offset);
                if (!header)
                    return std::nullopt;
                if (header->id == ElementID::segment)
                    return boundsOf(*header);
                if ((header->id != ElementID::voidElement && header->id != ElementID::crc32) || !header->end)
                    return std::nullopt;
                offset = *header->end;
            }
            return std::nullopt;
        }

        // The Segment's children one after another while their heads are
        // verified. Up to the first Cluster a demuxer reads them all before
        // playing, so a missing head there is needed and anything the walk
        // cannot step over is refused; past it a demuxer reads Clusters and
        // the walk only looks as far as it can.
        void walkTopLevel(const SegmentBounds& segment, std::deque<std::int64_t>& seekHeads)
        {
            // Heads spread over the file cost a small window each.
            const VerifiedReader::HeadReads heads(reader_);
            const std::int64_t end = segment.location.end;
            std::int64_t offset = segment.location.dataStart;
            bool pastFirstCluster = false;
            for (int decoded = 0; offset < end; ++decoded) {
                if (decoded == topLevelScanHeaderCount) {
                    if (!pastFirstCluster)
                        throw Refused {};
                    return;
                }
                ElementHeader header;
                try {
                    header = reader_.readElementHeader(offset, end);
                } catch (Failure failure) {
                    // Past the first Cluster a demuxer plays on through bytes
                    // not there yet or damaged without reading further
                    // elements.
                    if (pastFirstCluster && (failure == Failure::unverified || failure == Failure::malformed))
                        return;
                    needOrRefuse(failure, offset);
                    return;
                }
                if (header.id == ElementID::cluster)
                    pastFirstCluster = true;
                else if (!pastFirstCluster && !isReadAheadOfMedia(header))
                    throw Refused {};
                if (isNested(header.id))
                    vet(header);
                else if (header.id == ElementID::seekHead)
                    seekHeads.push_back(header.start);
                if (!header.end)
                    return;
                offset = *header.end;
            }
        }

        // Every Seek of each SeekHead, repeats included, is followed wherever
        // it points: Chapters, Tags and further SeekHeads are needed, other
        // targets only looked at. A demuxer takes an element at a named place
        // only where one starts, so bytes there that are none are passed over.
        void followSeekHeads(const SegmentBounds& segment, std::deque<std::int64_t>& seekHeads)
        {
            std::set<std::int64_t> visited;
            while (!seekHeads.empty()) {
                const std::int64_t at = seekHeads.front();
                seekHeads.pop_front();
                if (!visited.insert(at).second)
                    continue;
                if (visited.size() > seekHeadVisitCount)
                    throw Refused {};
                std::vector<SeekEntry> entries;
                try {
                    const ElementHeader seekHead
                        = openIndexElement(reader_, segment.location, at, ElementID::seekHead, largestSeekHeadSize);
                    entries = parseSeekEntries(reader_, seekHead, largestNestingSeekCount);
                } catch (const MissingVerifiedBytes& missing) {
                    needed_.push_back(missing.range);
                    continue;
                } catch (Failure failure) {
                    needOrRefuse(failure, at);
                    continue;
                }
                const VerifiedReader::HeadReads heads(reader_);
                for (const SeekEntry& entry : entries) {
                    const auto position = offsetWithin(
                        segment.location.dataStart, entry.position, segment.location.dataStart, segment.location.end);
                    if (!position) {
                        // What follows the Segment is read there all the same;
                        // past the end of a cut file there is nothing.
                        if (segment.declaredEnd)
                            throw Refused {};
                        continue;
                    }
                    const bool wanted = isNested(entry.targetID) || entry.targetID == ElementID::seekHead;
                    ElementHeader header;
                    try {
                        header = reader_.readElementHeader(*position, segment.location.end);
                    } catch (Failure failure) {
                        if (failure == Failure::cancelled)
                            throw;
                        if (failure == Failure::unverified && wanted)
                            needHeader(*position);
                        else if (failure != Failure::unverified && failure != Failure::malformed)
                            throw Refused {};
                        continue;
                    }
                    // Whatever stands there is what a demuxer reads.
                    if (isNested(header.id))
                        vet(header);
                    else if (header.id == ElementID::seekHead)
                        seekHeads.push_back(header.start);
                }
            }
        }

        // A demuxer goes on from the Segment's declared end to a Segment that
        // follows and reads its Chapters and Tags too, so any further Segment
        // is refused, also behind Void, CRC-32 and EBML headers. Bytes there
        // that are no element end the file for a demuxer.
        void refuseFollowingSegment(const SegmentBounds& segment)
        {
            if (!segment.declaredEnd)
                return;
            std::int64_t offset = *segment.declaredEnd;
            for (int count = 0; offset < reader_.fileSize(); ++count) {
                if (count == segmentSearchHeaderCount)
                    throw Refused {};
                std::optional<ElementHeader> header;
                try {
                    header = topLevelHeader(offset);
                } catch (Failure failure) {
                    needOrRefuse(failure, offset);
                    return;
                }
                if (!header)
                    return;
                if (header->id == ElementID::segment)
                    throw Refused {};
                if ((header->id != ElementID::voidElement && header->id != ElementID::crc32
                        && header->id != ElementID::ebml)
                    || !header->end)
                    return;
                offset = *header->end;
            }
        }

        // The whole element verified, then every child with children walked
        // without recursion, counting levels.
        void vet(const ElementHeader& element)
        {
            if (!vetted_.insert(element.start).second)
                return;
            if (!element.end || *element.dataSize > largestNestedElementSize)
                throw Refused {};
            if (!reader_.snapshot().coveringRange(element.start, *element.end)) {
                needed_.push_back({ element.start, *element.end });
                return;
            }
            struct Level {
                std::int64_t next;
                std::int64_t end;
            };
            std::vector<Level> levels { { element.dataStart, *element.end } };
            while (!levels.empty()) {
                Level& level = levels.back();
                if (level.next >= level.end) {
                    levels.pop_back();
                    continue;
                }
                ElementHeader child;
                try {
                    child = reader_.readElementHeader(level.next, level.end);
                } catch (Failure failure) {
                    if (failure == Failure::cancelled)
                        throw;
                    throw Refused {};
                }
                if (!child.end || *child.end > level.end || *child.end <= child.start)
                    throw Refused {};
                level.next = *child.end;
                if (!isNestingMaster(child.id))
                    continue;
                if (int(levels.size()) + 1 > largestNestingDepth)
                    throw Refused {};
                levels.push_back({ child.dataStart, *child.end });
            }
        }

        VerifiedReader& reader_;
        std::vector<ByteRange> needed_;
        std::set<std::int64_t> vetted_;
    };

} // namespace

const char* toString(NestingVerdict verdict)
{
    switch (verdict) {
    case NestingVerdict::safe:
        return "safe";
    case NestingVerdict::refused:
        return "refused";
    case NestingVerdict::needsBytes:
        break;
    }
    return "needsBytes";
}

NestingCheck checkNesting(VerifiedReader& reader)
{
    return Check(reader).run();
}

} // namespace vx::TorrentPlaybackMatroskaIndex
