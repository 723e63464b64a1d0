#pragma once

// Byte-exact EBML and Matroska pieces for the index analysis tests: elements
// with minimal size fields (or a chosen size field), unsigned children, blocks,
// and a small Matroska file whose Clusters and Cues are laid out here so that
// the tests know every offset.

#include "Features/Torrents/Playback/Parsers/MatroskaIndexWalk.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace vx::test::ebml {

using Bytes = std::vector<std::uint8_t>;
namespace Id = TorrentPlaybackMatroskaIndex::ElementID;

inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes idBytes(std::uint64_t id)
{
    Bytes out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (!out.empty() || (id >> shift) != 0)
            out.push_back(std::uint8_t(id >> shift));
    }
    return out;
}

// The size field of `size` in `length` bytes (0: the shortest that is not
// all ones).
inline Bytes sizeField(std::uint64_t size, int length = 0)
{
    if (length == 0) {
        length = 1;
        while (size >= (std::uint64_t(1) << (7 * length)) - 1)
            ++length;
    }
    Bytes out(std::size_t(length), 0);
    for (int k = length - 1; k >= 0; --k) {
        out[std::size_t(k)] = std::uint8_t(size);
        size >>= 8;
    }
    out[0] |= std::uint8_t(0x80 >> (length - 1));
    return out;
}

inline const Bytes unknownSize { 0xFF };

inline Bytes element(std::uint64_t id, const Bytes& payload, int sizeLength = 0)
{
    return cat({ idBytes(id), sizeField(payload.size(), sizeLength), payload });
}

inline Bytes fixedUnsigned(std::uint64_t value, int length)
{
    Bytes out(std::size_t(length), 0);
    for (int k = length - 1; k >= 0; --k, value >>= 8)
        out[std::size_t(k)] = std::uint8_t(value);
    return out;
}

inline Bytes unsignedElement(std::uint64_t id, std::uint64_t value)
{
    Bytes payload;
    do {
        payload.insert(payload.begin(), std::uint8_t(value));
        value >>= 8;
    } while (value != 0);
    return element(id, payload);
}

inline Bytes textElement(std::uint64_t id, const std::string& text)
{
    return element(id, Bytes(text.begin(), text.end()));
}

inline Bytes ebmlHeader(const std::string& docType = "matroska")
{
    return element(Id::ebml, cat({ unsignedElement(0x4286, 1), textElement(Id::docType, docType) }));
}

// A SimpleBlock of `track` with its timecode, flags and `payload` bytes.
inline Bytes simpleBlock(std::uint8_t track, std::int16_t timecode, std::uint8_t flags, std::size_t payload = 32)
{
    Bytes body { std::uint8_t(0x80 | track), std::uint8_t(std::uint16_t(timecode) >> 8), std::uint8_t(timecode),
        flags };
    body.resize(body.size() + payload, 0x55);
    return element(Id::simpleBlock, body);
}

inline Bytes trackEntry(std::uint64_t number, std::uint64_t type, std::optional<std::uint64_t> enabled = {})
{
    Bytes payload = cat({ unsignedElement(Id::trackNumber, number), unsignedElement(Id::trackType, type) });
    if (enabled)
        payload = cat({ payload, unsignedElement(Id::flagEnabled, *enabled) });
    return element(Id::trackEntry, payload);
}

inline Bytes cuePoint(std::uint64_t time, std::uint64_t track, std::uint64_t clusterPosition)
{
    return element(Id::cuePoint,
        cat({ unsignedElement(Id::cueTime, time),
            element(Id::cueTrackPositions,
                cat({ unsignedElement(Id::cueTrack, track),
                    unsignedElement(Id::cueClusterPosition, clusterPosition) })) }));
}

// A Matroska file: EBML header, a Segment (8-byte size field) holding an
// optional SeekHead, Info, Tracks (video 1, audio 2), Clusters with one video
// keyframe each at the given cue times (ms), and Cues on those blocks, at the
// end. Offsets are kept for the tests.
struct MadeFile {
    Bytes bytes;
    std::int64_t segmentDataStart = 0;
    std::vector<std::int64_t> clusterStarts;
    std::vector<std::int64_t> blockHeadEnds; // just past each first block's head
    std::int64_t cuesStart = 0;
    std::int64_t cuesEnd = 0;
};

struct FileShape {
    std::vector<std::uint64_t> cueTimes { 0, 2000, 4000 };
    std::vector<std::uint8_t> blockFlags; // per cluster; 0x80 (keyframe) when absent
    std::vector<std::uint8_t> blockTracks; // per cluster; 1 when absent
    Bytes tracks = element(Id::tracks, cat({ trackEntry(1, 1), trackEntry(2, 2) }));
    bool withSeekHead = false; // a SeekHead at the front naming Info, Tracks and Cues
    bool withCues = true;
    Bytes cuesExtra; // more children of Cues (padding)
    Bytes trailing; // after the Cues
    std::size_t blockPayload = 200;
};

inline MadeFile makeFile(const FileShape& shape = {})
{
    MadeFile made;
    const Bytes header = ebmlHeader();
    const Bytes info = element(Id::info, unsignedElement(Id::timestampScale, 1000000));
    // A SeekHead of fixed size, its positions filled in once known.
    auto seekHead = [&](std::uint64_t info, std::uint64_t tracks, std::uint64_t cues) {
        auto seek = [](std::uint64_t id, std::uint64_t position) {
            return element(Id::seek,
                cat({ element(Id::seekID, idBytes(id)), element(Id::seekPosition, fixedUnsigned(position, 8)) }));
        };
        return element(Id::seekHead, cat({ seek(Id::info, info), seek(Id::tracks, tracks), seek(Id::cues, cues) }));
    };
    const std::size_t seekHeadLength = shape.withSeekHead ? seekHead(0, 0, 0).size() : 0;
    std::int64_t position = std::int64_t(seekHeadLength + info.size() + shape.tracks.size());

    Bytes clusters;
    std::vector<std::int64_t> clusterPositions;
    for (std::size_t k = 0; k < shape.cueTimes.size(); ++k) {
        const std::uint8_t flags = k < shape.blockFlags.size() ? shape.blockFlags[k] : 0x80;
        const std::uint8_t track = k < shape.blockTracks.size() ? shape.blockTracks[k] : 1;
        const Bytes timestamp = unsignedElement(Id::timestamp, shape.cueTimes[k]);
        const Bytes block = simpleBlock(track, 0, flags, shape.blockPayload);
        const Bytes cluster = element(Id::cluster, cat({ timestamp, block }), 4);
        clusterPositions.push_back(position);
        // Cluster ID and size (8 bytes), the Timestamp, then the block's head
        // (everything of the block but its payload).
        made.blockHeadEnds.push_back(position + 8 + std::int64_t(timestamp.size()) + std::int64_t(block.size())
            - std::int64_t(shape.blockPayload));
        clusters = cat({ clusters, cluster });
        position += std::int64_t(cluster.size());
    }
    Bytes cuePoints;
    for (std::size_t k = 0; k < shape.cueTimes.size(); ++k)
        cuePoints = cat({ cuePoints, cuePoint(shape.cueTimes[k], 1, std::uint64_t(clusterPositions[k])) });
    const Bytes cues = shape.withCues ? element(Id::cues, cat({ cuePoints, shape.cuesExtra })) : Bytes {};
    const std::int64_t cuesPosition = position;
    const std::int64_t infoPosition = std::int64_t(seekHeadLength);
    const std::int64_t tracksPosition = infoPosition + std::int64_t(info.size());
    const Bytes front = shape.withSeekHead
        ? seekHead(std::uint64_t(infoPosition), std::uint64_t(tracksPosition), std::uint64_t(cuesPosition))
        : Bytes {};
    const Bytes payload = cat({ front, info, shape.tracks, clusters, cues, shape.trailing });
    const Bytes segment = element(Id::segment, payload, 8);

    made.bytes = cat({ header, segment });
    made.segmentDataStart = std::int64_t(header.size()) + 4 + 8;
    for (std::int64_t& end : made.blockHeadEnds)
        end += made.segmentDataStart;
    for (const std::int64_t at : clusterPositions)
        made.clusterStarts.push_back(made.segmentDataStart + at);
    made.cuesStart = made.segmentDataStart + cuesPosition;
    made.cuesEnd = made.cuesStart + std::int64_t(cues.size());
    return made;
}

// A Chapters element whose one EditionEntry holds `atoms` ChapterAtoms, each
// inside the one before: 2 + `atoms` levels deep. Each atom carries its UID.
inline Bytes nestedChapters(int atoms)
{
    Bytes atom = element(0xB6, unsignedElement(0x73C4, std::uint64_t(atoms)));
    for (int level = atoms - 1; level >= 1; --level)
        atom = element(0xB6, cat({ unsignedElement(0x73C4, std::uint64_t(level)), atom }));
    return element(Id::chapters, element(0x45B9, atom));
}

// A Tags element whose one Tag holds `simpleTags` SimpleTags, each inside the
// one before: 2 + `simpleTags` levels deep.
inline Bytes nestedTags(int simpleTags)
{
    Bytes tag = cat({ textElement(0x45A3, "TITLE"), textElement(0x4487, "x") });
    for (int level = 0; level < simpleTags; ++level)
        tag = element(0x67C8, level == 0 ? tag : cat({ textElement(0x45A3, "PART"), tag }));
    return element(Id::tags, element(0x7373, cat({ element(0x63C0, {}), tag })));
}

// A Seek entry naming `id` at `position` (8-byte position, fixed length).
inline Bytes seekEntry(std::uint64_t id, std::uint64_t position)
{
    return element(
        Id::seek, cat({ element(Id::seekID, idBytes(id)), element(Id::seekPosition, fixedUnsigned(position, 8)) }));
}

} // namespace vx::test::ebml
