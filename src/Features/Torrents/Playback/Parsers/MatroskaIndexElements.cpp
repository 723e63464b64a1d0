/*
 * Decodes Matroska index elements and block heads into plain structs, reading through a
 * VerifiedReader and throwing a Failure when the content breaks a rule. The parsers of Info,
 * Tracks and Cues open their element at a given offset and pass a callback to walkChildren, which
 * gathers the values in optionals; required values are checked after the walk, so children may
 * come in any order. Tracks has to be parsed before Cues, because the selected track number
 * decides which cue positions are kept. The block parsers start from a header that is already read
 * and return what is needed to compare a block with a cue.
 */
#include "Features/Torrents/Playback/Parsers/MatroskaIndexElements.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace vx::TorrentPlaybackMatroskaIndex {

namespace {

    // Leaves the value in the slot, so the caller can tell a missing flag, which it replaces by
    // its default, from an explicit 0.
    bool readFlag(VerifiedReader& reader, const ElementHeader& child, std::optional<std::uint64_t>& slot)
    {
        const std::uint64_t value = readUnsignedChild(reader, child);
        if (value > 1)
            throw Failure::malformed;
        setOnce(slot, value);
        return value == 1;
    }

    // Track and cluster position are required. The block number falls back to 1, while a missing
    // relative position stays empty, which later decides whether the block is found by position or
    // by counting.
    CueTrackPosition parseCueTrackPositions(VerifiedReader& reader, const ElementHeader& positions)
    {
        if (!positions.dataSize || *positions.dataSize == 0)
            throw Failure::malformed;
        std::optional<std::uint64_t> track;
        std::optional<std::uint64_t> clusterPosition;
        std::optional<std::uint64_t> relativePosition;
        std::optional<std::uint64_t> blockNumber;
        std::optional<std::uint64_t> codecState;
        walkChildren(reader, positions, largestCueTrackPositionsChildCount, [&](const ElementHeader& child) {
            switch (child.id) {
            case ElementID::cueTrack: {
                const std::uint64_t value = readUnsignedChild(reader, child);
                if (value == 0)
                    throw Failure::malformed;
                setOnce(track, value);
                break;
            }
            case ElementID::cueClusterPosition:
                setOnce(clusterPosition, readUnsignedChild(reader, child));
                break;
            case ElementID::cueRelativePosition:
                setOnce(relativePosition, readUnsignedChild(reader, child));
                break;
            case ElementID::cueBlockNumber: {
                const std::uint64_t value = readUnsignedChild(reader, child);
                // Both 0 and anything above 100000 end as limitExceeded, not as malformed.
                if (value < 1 || value > largestCueBlockNumber)
                    throw Failure::limitExceeded;
                setOnce(blockNumber, value);
                break;
            }
            case ElementID::cueCodecState: {
                const std::uint64_t value = readUnsignedChild(reader, child);
                // Only 0, the track's own initial codec state, is accepted; the returned position
                // has no field to carry another one.
                if (value != 0)
                    throw Failure::malformed;
                setOnce(codecState, value);
                break;
            }
            default:
                break;
            }
        });
        if (!track || !clusterPosition)
            throw Failure::malformed;
        return { *track, *clusterPosition, relativePosition, blockNumber.value_or(1) };
    }

    // Leaves the track out, because the caller compares only positions that already passed its
    // track filter.
    bool sameTarget(const CueTrackPosition& a, const CueTrackPosition& b)
    {
        return a.clusterPosition == b.clusterPosition && a.relativePosition == b.relativePosition
            && a.blockNumber == b.blockNumber;
    }

} // namespace

ParsedInfo parseInfo(VerifiedReader& reader, const SegmentLocation& segment, std::int64_t offset)
{
    const ElementHeader header = openIndexElement(reader, segment, offset, ElementID::info, largestInfoSize);
    std::optional<std::uint64_t> scale;
    walkChildren(reader, header, largestInfoChildCount, [&](const ElementHeader& child) {
        if (child.id != ElementID::timestampScale)
            return;
        const std::uint64_t value = readUnsignedChild(reader, child);
        // A scale of 0 would turn every cue time into 0 seconds.
        if (value == 0)
            throw Failure::malformed;
        setOnce(scale, value);
    });
    // Without a stored scale, one tick is 1000000 ns, or 1 ms.
    return { { header.start, *header.end }, scale.value_or(defaultTimestampScale) };
}

Track parseTrackEntry(VerifiedReader& reader, const ElementHeader& entry)
{
    if (!entry.dataSize || *entry.dataSize == 0)
        throw Failure::malformed;
    std::optional<std::uint64_t> number;
    std::optional<std::uint64_t> type;
    std::optional<std::uint64_t> enabled;
    std::optional<std::uint64_t> isDefault;
    walkChildren(reader, entry, largestTrackEntryChildCount, [&](const ElementHeader& child) {
        switch (child.id) {
        case ElementID::trackNumber:
        case ElementID::trackType: {
            const std::uint64_t value = readUnsignedChild(reader, child);
            if (value == 0)
                throw Failure::malformed;
            // Number and type share this case because 0 is invalid for both; the child's ID picks
            // the slot.
            setOnce(child.id == ElementID::trackNumber ? number : type, value);
            break;
        }
        case ElementID::flagEnabled:
            readFlag(reader, child, enabled);
            break;
        case ElementID::flagDefault:
            readFlag(reader, child, isDefault);
            break;
        default:
            break;
        }
    });
    if (!number || !type)
        throw Failure::malformed;
    // Missing flags count as 1, so an entry with only number 1 and type 1 is an enabled video
    // track.
    return { *number, *type, enabled.value_or(1) == 1, isDefault.value_or(1) == 1 };
}

ParsedTracks parseTracks(VerifiedReader& reader, const SegmentLocation& segment, std::int64_t offset)
{
    const ElementHeader header = openIndexElement(reader, segment, offset, ElementID::tracks, largestTracksSize);
    std::vector<Track> tracks;
    walkChildren(reader, header, largestTracksChildCount, [&](const ElementHeader& child) {
        if (child.id != ElementID::trackEntry)
            return;
        // Checked before the entry is parsed: with 256 tracks held, the next entry throws.
        if (int(tracks.size()) >= largestTrackCount)
            throw Failure::limitExceeded;
        const Track track = parseTrackEntry(reader, child);
        // Cues and blocks name a track by its number alone, so a repeated number would make them
        // ambiguous.
        if (std::any_of(tracks.begin(), tracks.end(), [&](const Track& seen) { return seen.number == track.number; }))
            throw Failure::malformed;
        tracks.push_back(track);
    });
    // Exactly one enabled video track, whatever the default flags say.
    ParsedTracks parsed { { header.start, *header.end }, std::nullopt };
    // Two enabled video tracks give a count of 2 and the selection is dropped again. If one of
    // them is disabled, the other is selected.
    int candidates = 0;
    for (const Track& track : tracks) {
        if (track.type == videoTrackType && track.enabled) {
            ++candidates;
            parsed.selectedVideoTrack = track.number;
        }
    }
    if (candidates != 1)
        parsed.selectedVideoTrack.reset();
    return parsed;
}

ParsedCues parseCues(
    VerifiedReader& reader, const SegmentLocation& segment, std::int64_t offset, std::uint64_t videoTrack)
{
    const ElementHeader header = openIndexElement(reader, segment, offset, ElementID::cues, largestCuesSize);
    ParsedCues parsed { { header.start, *header.end }, videoTrack, {} };
    // Both counters live outside the callbacks, so they limit the whole Cues element and not a
    // single cue point.
    int cuePoints = 0;
    int trackPositions = 0;
    // Other children of Cues are skipped uncounted; the header budget bounds them.
    walkChildren(reader, header, std::numeric_limits<int>::max(), [&](const ElementHeader& point) {
        if (point.id != ElementID::cuePoint)
            return;
        if (++cuePoints > largestCuePointCount)
            throw Failure::limitExceeded;
        std::optional<std::uint64_t> time;
        std::optional<CueTrackPosition> chosen;
        walkChildren(reader, point, largestCuePointChildCount, [&](const ElementHeader& child) {
            if (child.id == ElementID::cueTime) {
                setOnce(time, readUnsignedChild(reader, child));
            } else if (child.id == ElementID::cueTrackPositions) {
                if (++trackPositions > largestCueTrackPositionsCount)
                    throw Failure::limitExceeded;
                const CueTrackPosition position = parseCueTrackPositions(reader, child);
                // Positions of other tracks are dropped only here, after they were counted and
                // parsed, so a broken one still rejects the Cues element.
                if (position.track != videoTrack)
                    return;
                // A cue point may repeat the same target for the track, but two different targets
                // would leave open where its time lies.
                if (chosen && !sameTarget(*chosen, position))
                    throw Failure::malformed;
                chosen = position;
            }
        });
        // The time is required even when the cue point does not mention the video track.
        if (!time)
            throw Failure::malformed;
        if (chosen)
            parsed.records.push_back({ *time, chosen->clusterPosition, chosen->relativePosition, chosen->blockNumber });
    });

    // Sorting puts records of equal time next to each other, which the comparison with only the
    // last kept record below relies on.
    std::stable_sort(parsed.records.begin(), parsed.records.end(), [](const CueRecord& a, const CueRecord& b) {
        return std::tie(a.time, a.clusterPosition, a.blockNumber) < std::tie(b.time, b.clusterPosition, b.blockNumber);
    });
    std::vector<CueRecord> kept;
    kept.reserve(parsed.records.size());
    for (const CueRecord& record : parsed.records) {
        if (!kept.empty() && kept.back().time == record.time) {
            // Times 0, 5000, 5000 become two records if the last two are identical. If they differ
            // in any field, the relative position included, the Cues element is rejected.
            if (kept.back() == record)
                continue;
            throw Failure::malformed;
        }
        kept.push_back(record);
    }
    parsed.records = std::move(kept);
    return parsed;
}

BlockHead parseBlockHeader(VerifiedReader& reader, const ElementHeader& block)
{
    // The smallest head has 4 bytes: one for the track number, two for the timecode and one for
    // the flags.
    if (!block.dataSize || !block.end || *block.dataSize < 4)
        throw Failure::malformed;
    const VarInt track = reader.readVarInt(block.dataStart, *block.end);
    if (track.value == 0)
        throw Failure::malformed;
    const std::int64_t timecodeAt = block.dataStart + track.length;
    // The flags byte has to lie inside the block too. With data from 100 and a track number of one
    // byte, the timecode is at 101 and the flags at 103, so the end must be at least 104.
    if (timecodeAt + 2 >= *block.end)
        throw Failure::malformed;
    const auto bytes = reader.read(timecodeAt, 3);
    // The timecode is big-endian and signed: bytes FF FE give 65534, which becomes -2.
    const auto timecode = std::int16_t(std::uint16_t((unsigned(bytes[0]) << 8) | bytes[1]));
    // The top flag bit marks a keyframe only in a SimpleBlock; for a Block in a group,
    // parseBlockGroup decides.
    const bool keyframe = block.id == ElementID::simpleBlock && (bytes[2] & 0x80) != 0;
    return { track.value, timecode, keyframe, timecodeAt + 3 };
}

BlockHead parseBlockGroup(VerifiedReader& reader, const ElementHeader& group)
{
    // The keyframe answer rests on a ReferenceBlock being absent, which can be told only when
    // every byte of the group can be read.
    if (!group.end || !reader.snapshot().coveringRange(group.start, *group.end))
        throw Failure::unverified;
    if (*group.dataSize == 0)
        throw Failure::malformed;
    std::optional<BlockHead> head;
    bool referenced = false;
    walkChildren(reader, group, largestBlockGroupChildCount, [&](const ElementHeader& child) {
        if (child.id == ElementID::block) {
            const BlockHead next = parseBlockHeader(reader, child);
            // Further Blocks are accepted only with the same track and timecode; the first one is
            // kept.
            if (!head)
                head = next;
            else if (head->trackNumber != next.trackNumber || head->relativeTimecode != next.relativeTimecode)
                throw Failure::malformed;
        } else if (child.id == ElementID::referenceBlock) {
            referenced = true;
        }
    });
    if (!head)
        throw Failure::malformed;
    // The head end is the group's end, not the Block's, because the whole group was needed to call
    // it a keyframe.
    return { head->trackNumber, head->relativeTimecode, !referenced, *group.end };
}

} // namespace vx::TorrentPlaybackMatroskaIndex
