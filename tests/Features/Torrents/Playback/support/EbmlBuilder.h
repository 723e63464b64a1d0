#pragma once

// Byte-exact EBML and Matroska pieces for the index analysis tests: elements
// with minimal size fields (or a chosen size field), unsigned children, blocks,
// and a small Matroska file whose Clusters and Cues are laid out here so that
// the tests know every offset.

#include "Features/Torrents/Playback/Parsers/MatroskaIndexWalk.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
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

// A Void element of exactly `length` bytes (at least 2).
inline Bytes voidOfLength(std::size_t length)
{
    if (length - 2 < 127)
        return element(Id::voidElement, Bytes(length - 2));
    return element(Id::voidElement, Bytes(length - 9), 8);
}

// A file built or made for a test, by the name its table shows.
struct NamedFile {
    std::string name;
    Bytes bytes;
};

// Matroska files laid out so that a demuxer reads on where a check of what it
// reads cannot follow, each with Chapters nested 200 deep where a demuxer
// reaches them. Each Cluster carries one block of `blockPayload` bytes.
inline std::vector<NamedFile> unfollowableLayouts(std::size_t blockPayload = 200)
{
    const Bytes info = element(Id::info, unsignedElement(Id::timestampScale, 1000000));
    const Bytes tracks = element(Id::tracks, trackEntry(1, 1));
    Bytes clusters;
    for (std::uint64_t time : { 0, 1000, 2000 })
        clusters = cat({ clusters,
            element(Id::cluster, cat({ unsignedElement(Id::timestamp, time), simpleBlock(1, 0, 0x80, blockPayload) })) });
    // A Cluster of unknown size, as a live recording writes it: nothing after
    // it can be found without parsing it.
    const Bytes liveCluster
        = cat({ idBytes(Id::cluster), unknownSize, unsignedElement(Id::timestamp, 3000), simpleBlock(1, 0, 0x80) });
    const Bytes deep = nestedChapters(200);
    const Bytes shallow = nestedChapters(3);
    auto segment = [](const Bytes& payload) { return element(Id::segment, payload, 8); };
    const std::uint64_t unknownID = 0x12345678;

    Bytes voids;
    for (int k = 0; k < 20001; ++k)
        voids.insert(voids.end(), { std::uint8_t(Id::voidElement), 0x80 });

    // A SeekHead (after `leading` children) naming what follows it: each
    // entry gives a target and the offset of its element in `rest`.
    auto seekHeadAhead = [](const std::vector<std::pair<std::uint64_t, std::size_t>>& named, const Bytes& rest,
                             const Bytes& leading = {}) {
        auto seekHead = [&](std::size_t base) {
            Bytes entries = leading;
            for (const auto& [id, offset] : named)
                entries = cat({ entries, seekEntry(id, base + offset) });
            return element(Id::seekHead, entries);
        };
        return cat({ seekHead(seekHead(0).size()), rest });
    };
    // Shallow Chapters ahead of the Clusters, the deep ones behind a live Cluster.
    const Bytes front = cat({ info, tracks });
    const Bytes both = cat({ front, shallow, clusters, liveCluster, deep });
    const std::size_t shallowAt = front.size();
    const std::size_t deepAt = both.size() - deep.size();

    // SeekHeads each naming the next behind the live Cluster, 34 in all, the
    // last naming the deep Chapters.
    Bytes chain;
    {
        const std::size_t length = element(Id::seekHead, seekEntry(Id::seekHead, 0)).size();
        const Bytes ahead = cat({ front, clusters, liveCluster });
        const std::size_t first = length + ahead.size();
        chain = cat({ element(Id::seekHead, seekEntry(Id::seekHead, first)), ahead });
        for (std::size_t k = 1; k <= 32; ++k)
            chain = cat({ chain, element(Id::seekHead, seekEntry(Id::seekHead, first + k * length)) });
        chain = cat({ chain, element(Id::seekHead, seekEntry(Id::chapters, first + 33 * length)), deep });
    }

    const Bytes ordinary = cat({ front, clusters });
    const std::size_t seekHeadLength = element(Id::seekHead, seekEntry(Id::chapters, 0)).size();
    const Bytes cutPayload = cat({ front, deep, clusters });
    std::vector<NamedFile> layouts {
        { "20,001 Voids ahead of the Chapters", segment(cat({ front, voids, deep, clusters })) },
        { "a stray byte between Info and Chapters", segment(cat({ info, Bytes { 0x00 }, deep, tracks, clusters })) },
        { "Chapters inside an element of unknown ID",
            segment(cat({ info, element(unknownID, deep), tracks, clusters })) },
        { "Tags inside an element of unknown ID",
            segment(cat({ info, element(unknownID, nestedTags(200)), tracks, clusters })) },
        { "Chapters inside a CRC-32", segment(cat({ info, element(Id::crc32, deep), tracks, clusters })) },
        { "a Void of unknown size ahead of the Chapters",
            segment(cat({ info, idBytes(Id::voidElement), unknownSize, deep, tracks, clusters })) },
        { "two Seek entries for Chapters, the deep ones first",
            segment(seekHeadAhead({ { Id::chapters, deepAt }, { Id::chapters, shallowAt } }, both)) },
        { "two Seek entries for Chapters, the deep ones second",
            segment(seekHeadAhead({ { Id::chapters, shallowAt }, { Id::chapters, deepAt } }, both)) },
        { "a broken Seek ahead of the one naming the Chapters",
            segment(seekHeadAhead({ { Id::chapters, deepAt } }, both,
                element(Id::seek, element(Id::seekID, idBytes(Id::chapters))))) },
        { "a Seek position past the Segment's declared end",
            cat({ segment(cat({ element(Id::seekHead, seekEntry(Id::chapters, seekHeadLength + ordinary.size())),
                      ordinary })),
                deep }) },
        { "a second Segment", cat({ segment(ordinary), segment(cat({ info, deep, tracks, clusters })) }) },
        { "a Segment running past the end of the file",
            cat({ idBytes(Id::segment), sizeField(cutPayload.size() + 1000, 8), cutPayload }) },
        { "34 SeekHeads in a chain", segment(chain) },
    };
    for (NamedFile& layout : layouts)
        layout.bytes = cat({ ebmlHeader(), layout.bytes });
    return layouts;
}

} // namespace vx::test::ebml
