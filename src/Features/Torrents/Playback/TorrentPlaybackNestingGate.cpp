/*
 * Decides whether a Matroska file may be handed to a demuxer, by checking its element nesting on
 * verified bytes alone. demuxerMayRead() works in rounds: it fetches the ranges asked for, adds
 * them to one merged store, and runs the check over that store on a pool thread. The check either
 * settles the matter or names further ranges for the next round. The store is shared between
 * coroutine and check without a lock, so the two must keep taking turns. Running out of rounds or
 * of the byte budget counts as a refusal.
 */
#include "Features/Torrents/Playback/TorrentPlaybackNestingGate.h"

#include "Features/Torrents/Playback/Parsers/MatroskaNestingCheck.h"
#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"
#include "Shared/Logging/LogManager.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace vx {

namespace Mkv = TorrentPlaybackMatroskaIndex;

namespace {

    // Each round asks for what the last one found missing: the head, the
    // headers up to the first Cluster, the elements themselves.
    constexpr int kLargestRoundCount = 64;
    // 64 MiB over all rounds together. It is compared only after a round's reads, so the total can
    // pass it by what that round fetched.
    constexpr qint64 kLargestFetchedBytes = 67108864;
    // The largest range one verified read hands out.
    constexpr qint64 kLargestRead = 2097152;

    // The byte ranges fetched so far, merged where they touch.
    class FetchedBytes {
    public:
        // Keeps the chunks disjoint and with a gap between neighbours, which readAt() relies on
        // when it looks at a single chunk. With [0, 100) stored, adding 50 bytes at 100 finds the
        // earlier chunk ending exactly at the new start, takes it in and leaves one chunk [0,
        // 150).
        void add(qint64 start, const QByteArray& bytes)
        {
            const qint64 end = start + bytes.size();
            auto first = chunks_.upper_bound(start);
            if (first != chunks_.begin() && std::prev(first)->first + qint64(std::prev(first)->second.size()) >= start)
                first = std::prev(first);
            qint64 mergedStart = start;
            qint64 mergedEnd = end;
            // Comparing with the new range's end is enough: stored chunks do not touch each other,
            // so a chunk that widens the merged range cannot bring another one into reach.
            for (auto it = first; it != chunks_.end() && it->first <= end; ++it) {
                mergedStart = std::min(mergedStart, it->first);
                mergedEnd = std::max(mergedEnd, it->first + qint64(it->second.size()));
            }
            std::vector<std::uint8_t> merged(std::size_t(mergedEnd - mergedStart));
            for (auto it = first; it != chunks_.end() && it->first <= end;) {
                std::copy(it->second.begin(), it->second.end(), merged.begin() + (it->first - mergedStart));
                it = chunks_.erase(it);
            }
            // Copied last, so where the new bytes overlap stored ones the new bytes stay.
            std::copy(bytes.begin(), bytes.end(), merged.begin() + (start - mergedStart));
            // The chunks taken in were erased above, so the key is free; emplace would otherwise
            // keep the old entry and lose the merged bytes.
            chunks_.emplace(mergedStart, std::move(merged));
        }

        std::vector<Mkv::ByteRange> ranges() const
        {
            std::vector<Mkv::ByteRange> out;
            for (const auto& [start, data] : chunks_)
                out.push_back({ start, start + std::int64_t(data.size()) });
            return out;
        }

        // Gives what the chunk holding the offset has, which may be less than asked, and 0 when
        // the offset lies in no chunk. With [0, 150) stored, a read of 100 bytes at 120 skips 120
        // and returns 30.
        std::int64_t readAt(std::int64_t offset, std::uint8_t* into, std::int64_t length) const
        {
            auto chunk = chunks_.upper_bound(offset);
            if (chunk == chunks_.begin())
                return 0;
            --chunk;
            const std::int64_t skip = offset - chunk->first;
            const std::int64_t available = std::int64_t(chunk->second.size()) - skip;
            if (available <= 0)
                return 0;
            const std::int64_t count = std::min(length, available);
            std::memcpy(into, chunk->second.data() + skip, std::size_t(count));
            return count;
        }

    private:
        std::map<qint64, std::vector<std::uint8_t>> chunks_;
    };

    // The fetched bytes for one check on a pool thread, held by it: the
    // coroutine adds more only once the check is over, and may be gone by then.
    class SharedBytes final : public Mkv::ByteSource {
    public:
        explicit SharedBytes(std::shared_ptr<const FetchedBytes> bytes)
            : bytes_(std::move(bytes))
        {
        }
        std::int64_t readAt(std::int64_t offset, std::uint8_t* into, std::int64_t length) override
        {
            return bytes_->readAt(offset, into, length);
        }

    private:
        std::shared_ptr<const FetchedBytes> bytes_;
    };

    Mkv::NestingCheck check(
        std::unique_ptr<Mkv::ByteSource> source, std::int64_t fileSize, const std::vector<Mkv::ByteRange>& verified)
    {
        const auto snapshot = Mkv::makeVerifiedSnapshot(verified, fileSize);
        if (!snapshot)
            return { Mkv::NestingVerdict::safe, {} };
        const auto reader = Mkv::VerifiedReader::make(std::move(source), fileSize, *snapshot);
        if (!reader)
            return { Mkv::NestingVerdict::safe, {} };
        try {
            return Mkv::checkNesting(*reader);
        } catch (...) {
            // Whatever the walk throws becomes a refusal here, so it does not travel through the
            // future into the coroutine.
            return { Mkv::NestingVerdict::refused, {} };
        }
    }

    void logRefusal()
    {
        LogManager::warning(
            QStringLiteral("[Playback] Refused a Matroska file whose chapters or tags nest too deep or cannot be checked"),
            LogCategory::Torrent);
    }

} // namespace

// The source is held by reference across every suspension, so the caller must keep it alive until
// the task ends. The deadline is one point in time for all rounds together and is not extended by
// progress. What readVerifiedRange throws passes through to the caller, with no verdict given.
QCoro::Task<bool> demuxerMayRead(TorrentPlaybackVerifiedRangeSource& source, qint64 fileSize,
    std::chrono::steady_clock::time_point deadline, CancellationToken cancellation)
{
    if (fileSize <= 0)
        co_return true;
    const auto fetched = std::make_shared<FetchedBytes>();
    qint64 fetchedBytes = 0;
    // The first round asks for the head of the file, cut to the file size so that a short file is
    // not read past its end.
    std::vector<Mkv::ByteRange> needed { { 0, std::min<std::int64_t>(Mkv::nestingHeadBytes, fileSize) } };
    for (int round = 0; round < kLargestRoundCount; ++round) {
        for (const Mkv::ByteRange& range : needed) {
            // Splits a range into reads of at most kLargestRead: 5 MiB from 0 is read as 2, 2 and
            // 1 MiB, and add() joins the pieces again.
            for (qint64 at = range.start; at < range.end;) {
                const qint64 end = std::min<qint64>(range.end, at + kLargestRead);
                const QByteArray bytes = co_await source.readVerifiedRange({ at, end }, deadline, cancellation);
                fetched->add(at, bytes);
                fetchedBytes += bytes.size();
                at = end;
            }
        }
        if (fetchedBytes > kLargestFetchedBytes)
            break;
        // The check reads the bytes fetched so far on a pool thread while
        // this coroutine waits and leaves them alone.
        const std::vector<Mkv::ByteRange> ranges = fetched->ranges();
        // The lambda holds its own reference to the store and its own copy of the ranges, so the
        // check can finish even if this coroutine is destroyed while it waits.
        QFuture<Mkv::NestingCheck> checking = QtConcurrent::run(QThreadPool::globalInstance(),
            [fetched, fileSize, ranges] { return check(std::make_unique<SharedBytes>(fetched), fileSize, ranges); });
        const Mkv::NestingCheck result = co_await checking;
        // The check is not given the token, so cancellation during it shows only here. Throwing
        // before the verdict is looked at keeps a cancelled call from logging a refusal.
        if (cancellation.isCancelled())
            throw TorrentPlaybackCancelled();
        switch (result.verdict) {
        case Mkv::NestingVerdict::safe:
            co_return true;
        case Mkv::NestingVerdict::refused:
            logRefusal();
            co_return false;
        case Mkv::NestingVerdict::needsBytes:
            // Replaces the old list; bytes from earlier rounds stay in the store, and the next
            // check starts over with all of them.
            needed = result.neededRanges;
            break;
        }
    }
    // A file that keeps asking for more is none a demuxer should read either.
    logRefusal();
    co_return false;
}

} // namespace vx
