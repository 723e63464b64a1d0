#pragma once

// Matroska and WebM files as ffmpeg writes them, made at test time: an mkv
// with a video, two audio and a subtitle track, two chapters, tags and an
// attachment; the same file with its Chapters and Tags moved behind the
// Cues, where its SeekHead names them (where other muxers put them); a WebM
// with chapters and tags; and an mkv written to a pipe (a Segment of unknown
// size).

#include "support/EbmlBuilder.h"
#include "support/ProbeProcess.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace vx::test {

// `file` (an mkv whose Segment has an 8-byte size field and a SeekHead
// with a Void as its first children) with its Chapters and Tags left as Voids
// of their length and written again behind the last element, and the
// SeekHead rewritten in the same room to name them there. Every other element
// keeps its place, so the Cues still hold.
inline ebml::Bytes withChaptersAndTagsAtTheEnd(const ebml::Bytes& file)
{
    using namespace TorrentPlaybackMatroskaIndex;
    using namespace ebml;
    const auto size = std::int64_t(file.size());
    const auto reader = VerifiedReader::make(std::make_unique<MemoryByteSource>(file), size,
        *makeVerifiedSnapshot(std::vector<ByteRange> { { 0, size } }, size));
    const SegmentLocation segment = locateSegment(*reader);
    EXPECT_EQ(segment.dataStart - segment.start, 12) << "not an 8-byte size field";
    std::vector<ElementHeader> children;
    for (std::int64_t at = segment.dataStart; at < segment.end; at = *children.back().end)
        children.push_back(reader->readElementHeader(at, segment.end));
    auto bytesOf
        = [&](const ElementHeader& header) { return Bytes(file.begin() + header.start, file.begin() + *header.end); };
    auto isMoved = [](const ElementHeader& header) { return header.id == Id::chapters || header.id == Id::tags; };

    // Everything from Info on, the moved elements left as Voids and added at
    // the end; positions counted from the Segment's payload.
    const auto info = std::find_if(
        children.begin(), children.end(), [](const ElementHeader& header) { return header.id == Id::info; });
    EXPECT_NE(info, children.end());
    if (info == children.end())
        return {};
    Bytes rest;
    Bytes moved;
    std::map<std::uint64_t, std::int64_t> positions;
    const std::int64_t restStart = info->start - segment.dataStart;
    const std::int64_t movedStart = segment.end - segment.dataStart;
    for (auto child = info; child != children.end(); ++child) {
        if (isMoved(*child)) {
            positions.emplace(child->id, movedStart + std::int64_t(moved.size()));
            moved = cat({ moved, bytesOf(*child) });
            rest = cat({ rest, voidOfLength(std::size_t(*child->end - child->start)) });
        } else {
            if (child->id != Id::cluster)
                positions.emplace(child->id, restStart + std::int64_t(rest.size()));
            rest = cat({ rest, bytesOf(*child) });
        }
    }
    EXPECT_EQ(positions.count(Id::chapters) + positions.count(Id::tags), 2u) << "no Chapters or Tags to move";
    Bytes entries;
    for (const auto& [id, position] : positions)
        entries = cat({ entries, seekEntry(id, std::uint64_t(position)) });
    const Bytes seekHead = element(Id::seekHead, entries);
    const auto room = std::size_t(restStart);
    EXPECT_GE(room, seekHead.size() + 2) << "the new SeekHead does not fit";
    if (room < seekHead.size() + 2)
        return {};
    const Bytes payload = cat({ seekHead, voidOfLength(room - seekHead.size()), rest, moved });
    return cat({ Bytes(file.begin(), file.begin() + segment.start), idBytes(Id::segment),
        sizeField(payload.size(), 8), payload });
}

// The files, made in `folder`; none (and a failure) when ffmpeg fails.
inline std::vector<ebml::NamedFile> makeOrdinaryMatroskaFiles(const QString& folder)
{
    const QDir dir(folder);
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("metadata.txt",
        ";FFMETADATA1\ntitle=Clip with chapters\nartist=Someone\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\n"
        "title=First\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Second\n");
    write("subtitles.srt", "1\n00:00:00,000 --> 00:00:01,000\nHello\n");
    write("cover.bin", QByteArray(4096, 'c'));
    const QString sources = "-f lavfi -i testsrc=duration=2:size=160x120:rate=25 -f lavfi -i sine=frequency=440:duration=2 "
                            "-f lavfi -i sine=frequency=880:duration=2 ";
    const QString tracks = "-map 0 -map 1 -map 2 -map_metadata 3 -map_chapters 3 -metadata:s:a:1 language=ger ";
    const QString commands[] = {
        sources + "-i metadata.txt -i subtitles.srt " + tracks
            + "-map 4 -attach cover.bin -metadata:s:t mimetype=application/octet-stream -c:v mpeg4 -c:a aac -c:s srt "
              "movie.mkv",
        sources + "-i metadata.txt " + tracks + "-c:v libvpx -c:a libopus movie.webm",
        sources + "-i metadata.txt " + tracks + "-c:v mpeg4 -c:a aac -f matroska - | cat > piped.mkv",
    };
    for (const QString& command : commands) {
        const ProbeResult made = runProbeProcess("sh",
            { "-c", "cd '" + folder + "' && ffmpeg -hide_banner -loglevel error -y " + command },
            QProcessEnvironment::systemEnvironment(), 120'000);
        EXPECT_EQ(made.exitCode, 0) << made.standardError.toStdString();
        if (made.exitCode != 0)
            return {};
    }
    auto read = [&](const char* name) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        return ebml::Bytes(bytes.begin(), bytes.end());
    };
    const ebml::Bytes movie = read("movie.mkv");
    return {
        { "ffmpeg's mkv", movie },
        { "ffmpeg's mkv with its Chapters and Tags behind the Cues", withChaptersAndTagsAtTheEnd(movie) },
        { "ffmpeg's webm", read("movie.webm") },
        { "ffmpeg's mkv written to a pipe", read("piped.mkv") },
    };
}

} // namespace vx::test
