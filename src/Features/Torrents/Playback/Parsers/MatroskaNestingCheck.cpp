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

    struct Refused { };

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

        void walk()
        {
            std::optional<SegmentLocation> segment;
            try {
                segment = findSegment();
            } catch (Failure failure) {
                if (failure == Failure::cancelled)
                    throw;
                // The head must be there to tell (first its first bytes, then
                // as far as a Segment may start); anything else is not a file
                // a Matroska demuxer takes.
                if (failure == Failure::unverified) {
                    if (reader_.snapshot().coveringRange(0, std::min(nestingHeadBytes, reader_.fileSize())))
                        needed_.push_back(
                            { 0, std::min(largestEBMLHeaderSize + segmentSearchBytes, reader_.fileSize()) });
                    else
                        needHeader(0);
                }
                return;
            }
            if (!segment)
                return;
            std::deque<std::int64_t> seekHeads;
            walkTopLevel(*segment, seekHeads);
            followSeekHeads(*segment, seekHeads);
        }

        // An EBML header of any document type (a demuxer may take one it
        // does not name), then the Segment behind Void and CRC-32 elements.
        // None for bytes that are not laid out so.
        std::optional<SegmentLocation> findSegment()
        {
            const std::int64_t size = reader_.fileSize();
            ElementHeader header;
            try {
                header = reader_.readElementHeader(0, size);
            } catch (Failure failure) {
                if (failure == Failure::malformed)
                    return std::nullopt;
                throw;
            }
            if (header.id != ElementID::ebml || !header.end)
                return std::nullopt;
            std::int64_t offset = *header.end;
            const std::int64_t searchEnd = std::min(offset + segmentSearchBytes, size);
            for (int count = 0; offset < searchEnd && count < segmentSearchHeaderCount; ++count) {
                try {
                    header = reader_.readElementHeader(offset, size);
                } catch (Failure failure) {
                    if (failure == Failure::malformed)
                        return std::nullopt;
                    throw;
                }
                if (header.id == ElementID::segment)
                    return SegmentLocation { header.start, header.dataStart, header.end.value_or(size) };
                if ((header.id != ElementID::voidElement && header.id != ElementID::crc32) || !header.end)
                    return std::nullopt;
                offset = *header.end;
            }
            return std::nullopt;
        }

        // The Segment's children one after another while their heads are
        // verified. Up to the first Cluster a demuxer reads them all before
        // playing, so a missing head there is needed.
        void walkTopLevel(const SegmentLocation& segment, std::deque<std::int64_t>& seekHeads)
        {
            // Heads spread over the file cost a small window each.
            const VerifiedReader::HeadReads heads(reader_);
            std::int64_t offset = segment.dataStart;
            bool pastFirstCluster = false;
            for (int decoded = 0; offset < segment.end && decoded < topLevelScanHeaderCount; ++decoded) {
                ElementHeader header;
                try {
                    header = reader_.readElementHeader(offset, segment.end);
                } catch (Failure failure) {
                    if (failure == Failure::cancelled)
                        throw;
                    if (failure == Failure::unverified && !pastFirstCluster)
                        needHeader(offset);
                    return;
                }
                if (isNested(header.id))
                    vet(header);
                if (header.id == ElementID::cluster)
                    pastFirstCluster = true;
                else if (header.id == ElementID::seekHead)
                    seekHeads.push_back(header.start);
                if (!header.end || *header.end <= offset)
                    return;
                offset = *header.end;
            }
        }

        // What each SeekHead names is read wherever it lies: Chapters, Tags
        // and further SeekHeads are needed, other targets only looked at.
        void followSeekHeads(const SegmentLocation& segment, std::deque<std::int64_t>& seekHeads)
        {
            std::set<std::int64_t> visited;
            while (!seekHeads.empty() && visited.size() < seekHeadVisitCount) {
                const std::int64_t at = seekHeads.front();
                seekHeads.pop_front();
                if (!visited.insert(at).second)
                    continue;
                ParsedSeekHead parsed;
                try {
                    parsed = parseSeekHead(reader_, segment, at);
                } catch (const MissingVerifiedBytes& missing) {
                    needed_.push_back(missing.range);
                    continue;
                } catch (Failure failure) {
                    if (failure == Failure::cancelled)
                        throw;
                    if (failure == Failure::unverified)
                        needHeader(at);
                    continue;
                }
                for (const SeekEntry& entry : parsed.entries) {
                    const auto position
                        = offsetWithin(segment.dataStart, entry.position, segment.dataStart, segment.end);
                    if (!position)
                        continue;
                    const bool wanted = isNested(entry.targetID) || entry.targetID == ElementID::seekHead;
                    ElementHeader header;
                    try {
                        header = reader_.readElementHeader(*position, segment.end);
                    } catch (Failure failure) {
                        if (failure == Failure::cancelled)
                            throw;
                        if (failure == Failure::unverified && wanted)
                            needHeader(*position);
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
