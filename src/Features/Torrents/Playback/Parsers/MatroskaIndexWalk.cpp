/*
 * Turns the verified part of a Matroska file into the time ranges that can be played, or into the
 * byte ranges to fetch before the analysis can go on. analyzeIndex makes a reader over the
 * verified snapshot, and walk runs the numbered steps in order, returning at the first one that
 * settles the answer. Inside the steps a Failure becomes a status and MissingVerifiedBytes becomes
 * needed ranges. Resolving a cue point to its Cluster works differently: a failure there costs
 * only that anchor. Neighbouring anchors are then paired into playable ranges.
 */
#include "Features/Torrents/Playback/Parsers/MatroskaIndexWalk.h"

#include "Features/Torrents/Playback/Parsers/RangeMerging.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx::TorrentPlaybackMatroskaIndex {

namespace {

    IndexResult resultOf(IndexStatus status)
    {
        return { status, {}, {} };
    }

    // Failures that end the walk at locating the Segment or parsing Info,
    // Tracks or Cues.
    IndexResult resultOf(Failure failure)
    {
        // Unverified bytes give `analyzed` with empty lists, not an error. A read failure or a
        // cancellation says nothing about the content and gives `unavailable`; broken or
        // over-limit content gives `unsupported`.
        switch (failure) {
        case Failure::unverified:
            return resultOf(IndexStatus::analyzed);
        case Failure::io:
        case Failure::cancelled:
            return resultOf(IndexStatus::unavailable);
        case Failure::malformed:
        case Failure::limitExceeded:
            break;
        }
        return resultOf(IndexStatus::unsupported);
    }

    // The snapshot has to be the one the reader was made with, because needed ranges are filtered
    // against it.
    IndexResult walk(VerifiedReader& reader, const VerifiedSnapshot& snapshot)
    {
        const std::int64_t fileSize = reader.fileSize();

        // 3. Cancelled before anything was read.
        if (reader.isCancelled())
            return resultOf(IndexStatus::unavailable);

        // 4. The EBML header and the Segment.
        SegmentLocation segment;
        try {
            segment = locateSegment(reader);
        } catch (Failure failure) {
            return resultOf(failure);
        } catch (const MissingVerifiedBytes& missing) {
            return needsBytesResult({ missing.range }, snapshot, fileSize);
        }

        // 5-6. The top level, then the SeekHeads.
        SegmentScan scan = scanSegmentChildren(reader, segment);
        SegmentIndexCandidates& candidates = scan.candidates;
        const SeekHeadFollowing following = followSeekHeads(reader, segment, scan.proven, candidates);
        // A read error is only remembered here. It matters if an element turns out to be missing;
        // when Info, Tracks and Cues were all found, the analysis goes on.
        const bool ioFailed = candidates.ioFailed || following.ioFailed;

        // 7. Exactly one Info and one Tracks.
        if (candidates.infoPositions.size() != 1 || candidates.tracksPositions.size() != 1) {
            // After a read error the missing element may well exist, so neither a fetch nor
            // `unsupported` would be a sound answer.
            if (ioFailed)
                return resultOf(IndexStatus::unavailable);
            // Two Info elements come this way just like none. If there is nothing left to fetch,
            // needsBytesResult turns the answer into `unsupported`.
            return needsBytesResult(following.rangesToFetch, snapshot, fileSize);
        }

        // 8-9. The time scale and the one video track.
        ParsedInfo info;
        ParsedTracks tracks;
        try {
            info = parseInfo(reader, segment, candidates.infoPositions.front());
            tracks = parseTracks(reader, segment, candidates.tracksPositions.front());
        } catch (Failure failure) {
            return resultOf(failure);
        } catch (const MissingVerifiedBytes& missing) {
            // The ranges still open from the SeekHeads are requested together with the missing
            // one. If both Info and Tracks lack bytes, only Info's range is added in this pass,
            // because its exception skips parseTracks.
            std::vector<ByteRange> ranges = following.rangesToFetch;
            ranges.push_back(missing.range);
            return needsBytesResult(std::move(ranges), snapshot, fileSize);
        }
        if (!tracks.selectedVideoTrack)
            return resultOf(IndexStatus::unsupported);

        // 10. One Cues element, or a reason why there is none yet.
        if (candidates.cuesPositions.size() >= 2)
            return resultOf(IndexStatus::unsupported);
        if (candidates.cuesPositions.empty()) {
            // No Cues and no sign of where they are: the result is `analyzed` without ranges, and
            // no bytes are requested.
            if (!following.cuesTargeted)
                return resultOf(IndexStatus::analyzed);
            if (ioFailed)
                return resultOf(IndexStatus::unavailable);
            return needsBytesResult(following.rangesToFetch, snapshot, fileSize);
        }

        // 11. The cue points of the video track.
        const std::int64_t cuesOffset = candidates.cuesPositions.front();
        ParsedCues cues;
        try {
            cues = parseCues(reader, segment, cuesOffset, *tracks.selectedVideoTrack);
        } catch (Failure failure) {
            return resultOf(failure);
        } catch (const MissingVerifiedBytes& missing) {
            return needsBytesResult({ missing.range }, snapshot, fileSize);
        }

        // 12. A Cues element known only through a SeekHead must close the
        // Segment, give or take skippable elements.
        if (following.directCuesPositions.contains(cuesOffset)) {
            // The three outcomes are tested in this order because a read error or missing bytes
            // also keep the end from being reached, and only a walk free of both can show that the
            // layout is unsupported.
            const TrailingConfirmation trailing = confirmTrailingElements(reader, segment, cues.elementRange.end);
            if (trailing.ioFailed)
                return resultOf(IndexStatus::unavailable);
            if (!trailing.rangesToFetch.empty())
                return needsBytesResult(trailing.rangesToFetch, snapshot, fileSize);
            if (!trailing.reachedEnd)
                return resultOf(IndexStatus::unsupported);
        }

        // 13. Nothing to anchor.
        if (cues.records.empty())
            return resultOf(IndexStatus::analyzed);

        // 14. Anchors in record order; a cancellation keeps what was resolved.
        std::vector<std::optional<ClusterAnchor>> anchors(cues.records.size());
        // The list keeps one slot per record, empty where nothing was resolved, because
        // playableTimeRanges pairs both lists by index and returns nothing when their sizes
        // differ.
        for (std::size_t k = 0; k < cues.records.size(); ++k) {
            if (reader.isCancelled())
                break;
            anchors[k] = resolveClusterAnchor(reader, segment, scan.proven, cues.records[k], cues.videoTrack);
        }

        // 15. The playable ranges.
        return { IndexStatus::analyzed,
            playableTimeRanges(cues.records, anchors, info.timestampScaleNanoseconds, snapshot), {} };
    }

    // The anchor walk through one Cluster's children; throws on any failure.
    std::optional<ClusterAnchor> walkCluster(VerifiedReader& reader, const ElementHeader& cluster,
        const CueRecord& record, std::uint64_t videoTrack, std::optional<std::int64_t> target)
    {
        // An anchor needs the Cluster's timestamp and the cue's block. With a target, the
        // timestamp has to come before the block, since any child after the target ends the walk.
        // When counting, it may also follow, as long as no other block comes in between.
        std::optional<std::uint64_t> clusterTimestamp;
        std::int64_t timestampEnd = 0;
        std::optional<BlockHead> cueBlock;
        std::uint64_t blockCount = 0;
        std::int64_t offset = cluster.dataStart;
        for (int children = 0; offset < *cluster.end; ++children) {
            if (children >= largestClusterChildWalk)
                return std::nullopt;
            const ElementHeader child = reader.readElementHeader(offset, *cluster.end);
            // Each child must have a known end beyond its start, or the offset would not move
            // forward.
            if (!child.end || *child.end <= child.start)
                return std::nullopt;
            // The walk has passed the target without an anchor. With children at 1000, 1040 and
            // 1200, a target of 1100 starts no child, and the one at 1200 ends the walk.
            if (target && child.start > *target)
                return std::nullopt;

            if (child.id == ElementID::timestamp) {
                const std::uint64_t value = readUnsignedChild(reader, child);
                // A repeated timestamp is accepted only with the same value, and timestampEnd
                // stays at the first one.
                if (clusterTimestamp && *clusterTimestamp != value)
                    return std::nullopt;
                if (!clusterTimestamp)
                    timestampEnd = *child.end;
                clusterTimestamp = value;
            } else if (child.id == ElementID::simpleBlock || child.id == ElementID::blockGroup) {
                ++blockCount;
                // Blocks of every track count. For block number 3, the first two are passed over
                // unparsed and only the third has its head read.
                const bool numberMatches = blockCount == record.blockNumber;
                if (target) {
                    // The block at the relative position is the cue's block
                    // whatever its number: muxers that write the position
                    // leave the block number out, and its default 1 then
                    // names whatever block comes first, often audio.
                    if (child.start == *target)
                        cueBlock = child.id == ElementID::simpleBlock ? parseBlockHeader(reader, child)
                                                                      : parseBlockGroup(reader, child);
                } else if (numberMatches) {
                    cueBlock = child.id == ElementID::simpleBlock ? parseBlockHeader(reader, child)
                                                                  : parseBlockGroup(reader, child);
                } else if (blockCount > record.blockNumber) {
                    // Reached when the cue's block was read but no timestamp was known before the
                    // next block.
                    return std::nullopt;
                }
            } else if (target && child.start == *target) {
                // The target names a child that is neither a timestamp nor a block.
                return std::nullopt;
            }

            if (clusterTimestamp && cueBlock) {
                if (cueBlock->trackNumber != videoTrack || !cueBlock->isKeyframe)
                    return std::nullopt;
                // The sum must equal the cue's time exactly: a Cluster timestamp of 5000 and a
                // relative timecode of 40 match only a cue at 5040.
                const auto time = addRelativeTimecode(*clusterTimestamp, cueBlock->relativeTimecode);
                if (!time || *time != record.time)
                    return std::nullopt;
                // The larger end is taken so that the anchor spans both pieces of evidence, the
                // timestamp and the block head, whichever comes last.
                return ClusterAnchor { cluster.start, std::max(timestampEnd, cueBlock->headEnd), record.time };
            }
            offset = *child.end;
        }
        return std::nullopt;
    }

} // namespace

const char* toString(IndexStatus status)
{
    switch (status) {
    case IndexStatus::analyzed:
        return "analyzed";
    case IndexStatus::needsIndexBytes:
        return "needsIndexBytes";
    case IndexStatus::unavailable:
        return "unavailable";
    case IndexStatus::unsupported:
        return "unsupported";
    }
    return "unknown";
}

IndexResult analyzeIndex(const ByteSourceOpener& open, std::int64_t fileSize, std::span<const ByteRange> verifiedRanges,
    std::stop_token cancellation)
{
    // Ranges that yield no snapshot end as `unsupported`, unlike an empty snapshot, which the
    // other overload answers with `analyzed`.
    const std::optional<VerifiedSnapshot> snapshot = makeVerifiedSnapshot(verifiedRanges, fileSize);
    if (!snapshot)
        return resultOf(IndexStatus::unsupported);
    return analyzeIndex(open, fileSize, *snapshot, std::move(cancellation));
}

IndexResult analyzeIndex(
    const ByteSourceOpener& open, std::int64_t fileSize, const VerifiedSnapshot& snapshot, std::stop_token cancellation)
{
    // 1. Nothing verified: nothing to read.
    if (snapshot.empty())
        return resultOf(IndexStatus::analyzed);
    try {
        // 2. The reader, closed on every way out with its owner.
        std::unique_ptr<VerifiedReader> reader
            = VerifiedReader::make(open ? open() : nullptr, fileSize, snapshot, std::move(cancellation));
        if (!reader)
            return resultOf(IndexStatus::unavailable);
        return walk(*reader, snapshot);
    } catch (Failure failure) {
        // Catches a Failure from the steps that have no handler of their own in walk, such as the
        // scan of the Segment's children.
        return resultOf(failure);
    } catch (...) {
        // Other exceptions, std::bad_alloc included, end as `unsupported` and do not reach the
        // caller.
        return resultOf(IndexStatus::unsupported);
    }
}

IndexResult needsBytesResult(std::vector<ByteRange> candidates, const VerifiedSnapshot& snapshot, std::int64_t fileSize)
{
    std::int64_t budget = neededBytesBudget;
    IndexResult result { IndexStatus::needsIndexBytes, {}, {} };
    for (const ByteRange& range : normalizeNeededRanges(std::move(candidates), fileSize)) {
        // Ranges that are already verified are dropped first, so they use up neither the count nor
        // the budget.
        if (snapshot.coveringRange(range.start, range.end))
            continue;
        if (result.neededRanges.size() >= largestNeededRangeCount)
            continue;
        // A range that is too large is skipped whole, and later smaller ones may still fit. With a
        // budget of 100, ranges of 60, 50 and 40 give 60 and 40.
        if (range.length() > budget)
            continue;
        result.neededRanges.push_back(range);
        budget -= range.length();
    }
    // A request without ranges would give the caller nothing to fetch and no way forward, so the
    // result is `unsupported`.
    if (result.neededRanges.empty())
        return resultOf(IndexStatus::unsupported);
    return result;
}

std::optional<ClusterAnchor> resolveClusterAnchor(VerifiedReader& reader, const SegmentLocation& segment,
    const ProvenSegmentChildren& proven, const CueRecord& record, std::uint64_t videoTrack)
{
    // 1-2. Exactly one proven Cluster at the cue's position.
    std::vector<std::int64_t> candidates;
    // The cue's position is tried from the start of the Segment's payload and then from the
    // Segment element itself. With the element at 40 and its payload at 52, position 1000 gives
    // 1052 and 1040.
    if (const auto at = offsetWithin(segment.dataStart, record.clusterPosition, segment.dataStart, segment.end))
        candidates.push_back(*at);
    if (const auto at = offsetWithin(segment.start, record.clusterPosition, segment.dataStart, segment.end);
        at && (candidates.empty() || candidates.front() != *at))
        candidates.push_back(*at);
    // Points into the proven map, which has to stay unchanged while the Cluster is walked.
    const ElementHeader* cluster = nullptr;
    int clusters = 0;
    for (const std::int64_t candidate : candidates) {
        const auto found = proven.headersByStart.find(candidate);
        if (found != proven.headersByStart.end() && found->second.id == ElementID::cluster) {
            cluster = &found->second;
            ++clusters;
        }
    }
    // If both readings of the position hit a proven Cluster, the cue is ambiguous and gets no
    // anchor.
    if (clusters != 1)
        return std::nullopt;

    // 3. A known size up to 512 MiB.
    if (!cluster->dataSize || !cluster->end || *cluster->dataSize > largestAnchoredClusterSize)
        return std::nullopt;

    // 4. The target of a relative position lies inside the payload.
    std::optional<std::int64_t> target;
    if (record.relativePosition) {
        // The position counts from the Cluster's payload: with the payload at 2000, a relative
        // position of 10 gives 2010.
        target = offsetWithin(cluster->dataStart, *record.relativePosition, cluster->dataStart, *cluster->end);
        if (!target)
            return std::nullopt;
    }

    // 5-6. The walk, through head windows (the Cluster's first one was kept
    // by the scan); any failure leaves the record without anchor.
    const VerifiedReader::HeadReads heads(reader);
    try {
        return walkCluster(reader, *cluster, record, videoTrack, target);
    } catch (...) {
        // A cancellation that surfaces as an exception is swallowed here too; the loop in walk
        // tests for it before the next record.
        return std::nullopt;
    }
}

std::vector<TimeRange> playableTimeRanges(const std::vector<CueRecord>& records,
    const std::vector<std::optional<ClusterAnchor>>& anchors, std::uint64_t timestampScaleNanoseconds,
    const VerifiedSnapshot& snapshot)
{
    std::vector<TimeRange> ranges;
    // A range ends where the next cue point starts, so a single record gives none and the last
    // record only closes a range.
    if (records.size() < 2 || anchors.size() != records.size())
        return ranges;
    const auto scale = double(timestampScaleNanoseconds);
    for (std::size_t k = 0; k + 1 < records.size() && ranges.size() < largestPlayableRangeCount; ++k) {
        const auto& from = anchors[k];
        const auto& to = anchors[k + 1];
        // A record without an anchor costs two ranges, the one it would start and the one it would
        // end.
        if (!from || !to || from->absoluteTimestamp != records[k].time || to->absoluteTimestamp != records[k + 1].time)
            continue;
        // Both anchors hold the start of their Cluster, so two cue points in the same Cluster give
        // no range.
        if (from->randomAccessOffset >= to->randomAccessOffset)
            continue;
        if (from->randomAccessOffset < 0 || from->randomAccessOffset >= to->boundaryOffset)
            continue;
        // Verified bytes must run without a gap from the first Cluster to the end of the evidence
        // for the next cue point.
        if (!snapshot.coveringRange(from->randomAccessOffset, to->boundaryOffset))
            continue;
        // Ticks become seconds by way of nanoseconds: 5000 ticks at a scale of 1000000 give 5
        // seconds.
        const double start = double(records[k].time) * scale / 1000000000.0;
        const double end = double(records[k + 1].time) * scale / 1000000000.0;
        // Huge times can round to the same double, so end and start are compared again after the
        // conversion.
        if (!std::isfinite(start) || start > longestMediaSeconds || !std::isfinite(end) || end > longestMediaSeconds
            || !(end > start))
            continue;
        ranges.push_back({ start, end });
    }
    return normalizePlayableRanges(std::move(ranges));
}

std::vector<TimeRange> normalizePlayableRanges(std::vector<TimeRange> ranges)
{
    std::erase_if(ranges, [](const TimeRange& range) {
        // Written as a negated comparison, so empty and reversed ranges go as well.
        return !std::isfinite(range.start) || range.start < 0 || !std::isfinite(range.end)
            || !(range.end > range.start);
    });
    sortRanges(ranges);
    // The cut comes before merging, so the limit counts the unmerged pieces and the result can
    // hold fewer.
    if (ranges.size() > largestPlayableRangeCount)
        ranges.resize(largestPlayableRangeCount);
    return mergedSortedRanges(ranges);
}

std::optional<std::uint64_t> addRelativeTimecode(std::uint64_t timestamp, std::int16_t relative)
{
    if (relative < 0) {
        // Widened before negating, because 32768, the opposite of -32768, does not fit in 16 bits.
        const auto down = std::uint64_t(-std::int32_t(relative));
        // A time before 0 has no value: 100 with -40 gives 60, but 30 with -40 gives none.
        if (down > timestamp)
            return std::nullopt;
        return timestamp - down;
    }
    const auto up = std::uint64_t(relative);
    // Subtracting from the maximum keeps the test itself from overflowing.
    if (timestamp > std::numeric_limits<std::uint64_t>::max() - up)
        return std::nullopt;
    return timestamp + up;
}

} // namespace vx::TorrentPlaybackMatroskaIndex
