/*
 * Serves playback of a file whose torrent may still be downloading: finds the file, steers
 * libtorrent toward the bytes wanted next and tells which bytes are already there. Offsets count
 * from the start of the file and are mapped to piece numbers through the torrent's metadata. A
 * prioritizing request enters the torrent in streamingTaskIdentifiers and the clearing call takes
 * it out again; that shared set decides both the session's picker threshold and whether finished
 * pieces are reported. A request that meets a libtorrent exception swallows it and answers as if
 * nothing was found.
 */
#include "EngineBridge/Private/PendingOperations.h"

#include <libtorrent/peer_info.hpp>
#include <libtorrent/settings_pack.hpp>
#include <libtorrent/torrent_info.hpp>

#include <algorithm>
#include <limits>
#include <mutex>
#include <set>
#include <utility>

namespace vx::bridge_detail {

namespace {

    // Filled by wantedFile() after its checks have passed, so a holder can use the index with the
    // metadata without testing either again. The shared pointer keeps the metadata alive while
    // offsets are looked up in it.
    struct StreamingFile {
        lt::torrent_handle handle;
        std::shared_ptr<const lt::torrent_info> metadata;
        lt::file_index_t index;
        std::int64_t size = 0;
    };

    // Gives the file only if it exists, is no pad file and is selected for download. The
    // prioritizing and byte-counting requests start here, so a deselected file gets neither
    // deadlines nor a byte count.
    std::optional<StreamingFile> wantedFile(WrapperState& state, const std::string& infoHash, std::int64_t fileIndex)
    {
        // The index arrives with 64 bits while libtorrent's file index is built from an int, so
        // the range is checked ahead of the cast below.
        if (!state.session || fileIndex < 0 || fileIndex > std::numeric_limits<int>::max())
            return std::nullopt;
        const lt::torrent_handle handle = state.findTorrentByHash(infoHash);
        if (!handle.is_valid())
            return std::nullopt;
        // A torrent added from a magnet link has no metadata until peers have sent it, so null is
        // an ordinary answer here.
        auto metadata = handle.torrent_file();
        if (!metadata || !metadata->is_valid() || fileIndex >= metadata->num_files())
            return std::nullopt;
        const lt::file_index_t index { static_cast<int>(fileIndex) };
        if (metadata->files().pad_file_at(index))
            return std::nullopt;
        const auto priorities = handle.get_file_priorities();
        // The priority list can be shorter than the file list; a file past its end counts as
        // selected.
        if (static_cast<std::size_t>(fileIndex) < priorities.size()
            && priorities[static_cast<std::size_t>(fileIndex)] == lt::dont_download)
            return std::nullopt;
        return StreamingFile { handle, metadata, index, metadata->files().file_size(index) };
    }

    // The part of piece `piece` that lies in the file, as file offsets.
    std::pair<std::int64_t, std::int64_t> pieceSpanInFile(
        const lt::torrent_info& metadata, lt::file_index_t index, int piece)
    {
        const lt::file_storage& files = metadata.files();
        const std::int64_t pieceLength = metadata.piece_length();
        const std::int64_t fileOffset = files.file_offset(index);
        const std::int64_t fileSize = files.file_size(index);
        // With pieces of 100 bytes and a file of 120 bytes at offset 250, piece 2 covers bytes 200
        // to 300 of the torrent: the start is max(0, 200 - 250) = 0 and the end is min(300 - 250,
        // 120) = 50. Piece 3 then gives 50 to 120.
        const std::int64_t start = std::max<std::int64_t>(0, piece * pieceLength - fileOffset);
        // The end is exclusive. The last piece of a torrent may be shorter than the others, hence
        // the limit at the total size before the file's own size is applied.
        const std::int64_t end = std::min(
            std::min<std::int64_t>((piece + std::int64_t { 1 }) * pieceLength, metadata.total_size()) - fileOffset,
            fileSize);
        return { start, end };
    }

    // Both piece numbers are inclusive, while the end is the file offset just past the last byte
    // asked for.
    struct PieceRange {
        int first;
        int last;
        std::int64_t end;
    };

    std::optional<PieceRange> mapRange(const StreamingFile& file, std::int64_t offset, std::int64_t length)
    {
        if (offset < 0 || offset >= file.size || length <= 0)
            return std::nullopt;
        // The length is cut to what is left of the file before it is added, so a huge length
        // cannot overflow: size 1000, offset 900 and the largest 64-bit length give 900 + 100 =
        // 1000.
        const std::int64_t end = offset + std::min(file.size - offset, length);
        const int first = static_cast<int>(file.metadata->map_file(file.index, offset, 1).piece);
        // The last byte is mapped, not the end offset; a range ending exactly on a piece boundary
        // would otherwise take in one piece too many.
        const int last = static_cast<int>(file.metadata->map_file(file.index, end - 1, 1).piece);
        return PieceRange { first, last, end };
    }

    // The priority libtorrent gives each piece from the file priorities alone:
    // the highest of the files the piece holds bytes of (pad and empty files
    // hold none).
    std::vector<lt::download_priority_t> piecePrioritiesOfFiles(
        const lt::torrent_info& metadata, const std::vector<lt::download_priority_t>& filePriorities)
    {
        // Pieces that no counted file touches keep this starting value.
        std::vector<lt::download_priority_t> pieces(
            static_cast<std::size_t>(std::max(0, metadata.num_pieces())), lt::dont_download);
        const lt::file_storage& files = metadata.files();
        for (const lt::file_index_t index : files.file_range()) {
            const std::int64_t size = files.file_size(index);
            // An empty file has no last byte, and size - 1 below would map offset -1.
            if (files.pad_file_at(index) || size <= 0)
                continue;
            const auto at = static_cast<std::size_t>(static_cast<int>(index));
            const lt::download_priority_t priority
                = at < filePriorities.size() ? filePriorities[at] : lt::default_priority;
            const int first = static_cast<int>(metadata.map_file(index, 0, 1).piece);
            const int last = static_cast<int>(metadata.map_file(index, size - 1, 1).piece);
            // Neighbouring files can share a piece, so the maximum is taken: a piece with bytes of
            // a deselected file and of one at priority 4 ends at 4, whichever file comes first.
            for (int piece = std::max(0, first); piece <= last && piece < metadata.num_pieces(); ++piece)
                pieces[static_cast<std::size_t>(piece)] = std::max(pieces[static_cast<std::size_t>(piece)], priority);
        }
        return pieces;
    }

} // namespace

// Searches the files for an exact match with the path inside the torrent. The match still has to
// pass wantedFile(), so a file that is not selected gives none, just as an unknown path does.
std::optional<bridge::TorrentStreamFileDescriptor> streamFileDescriptor(
    WrapperState& state, const std::string& infoHash, const std::string& relativePath)
{
    if (relativePath.empty() || !state.session)
        return std::nullopt;
    try {
        const lt::torrent_handle handle = state.findTorrentByHash(infoHash);
        if (!handle.is_valid())
            return std::nullopt;
        const auto metadata = handle.torrent_file();
        if (!metadata || !metadata->is_valid())
            return std::nullopt;
        const lt::file_storage& files = metadata->files();
        for (const lt::file_index_t index : files.file_range()) {
            if (files.pad_file_at(index) || files.file_path(index) != relativePath)
                continue;
            const auto file = wantedFile(state, infoHash, static_cast<int>(index));
            if (!file)
                return std::nullopt;
            // Only the save path is requested, which spares libtorrent from gathering the costlier
            // parts of the status.
            const std::string savePath = handle.status(lt::torrent_handle::query_save_path).save_path;
            if (savePath.empty())
                return std::nullopt;
            const std::string absolutePath = files.file_path(index, savePath);
            if (absolutePath.empty())
                return std::nullopt;
            return bridge::TorrentStreamFileDescriptor { static_cast<int>(index), files.file_path(index), absolutePath,
                files.file_size(index) };
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Returns false without touching any priority when the file is not wanted or the range starts
// outside it. A range that runs past the end of the file is shortened instead.
bool prioritizeStreamingRange(
    WrapperState& state, const std::string& infoHash, std::int64_t fileIndex, std::int64_t offset, std::int64_t length)
{
    try {
        const auto file = wantedFile(state, infoHash, fileIndex);
        if (!file)
            return false;
        const auto range = mapRange(*file, offset, length);
        if (!range)
            return false;
        // k counts pieces from the start of the range and spaces the deadlines half a second
        // apart: 0 ms, 500 ms, up to 59500 ms for k = 119. From k = 120 on they all share 60000
        // ms.
        for (int piece = range->first, k = 0; piece <= range->last; ++piece, ++k) {
            const lt::piece_index_t index { piece };
            // libtorrent raises every piece it is given a deadline for to the top
            // priority, so the deadline goes first: only the piece playing now
            // stays at 7, the ones after it keep 6 and their deadlines.
            file->handle.set_piece_deadline(index, k >= 120 ? 60000 : 500 * k);
            file->handle.piece_priority(index, k == 0 ? lt::top_priority : lt::download_priority_t { 6 });
        }
        // The torrent must be in the set before updatePickerForStreaming() runs, because that
        // method looks at nothing else to tell whether streaming is on. Repeated requests for one
        // torrent leave a single entry.
        if (auto identifier = state.registeredTaskIdentifierForHandle(file->handle))
            state.streamingTaskIdentifiers.insert(std::move(*identifier));
        state.updatePickerForStreaming();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::int64_t contiguousStreamingBytesAvailable(
    WrapperState& state, const std::string& infoHash, std::int64_t fileIndex, std::int64_t offset, std::int64_t length)
{
    try {
        const auto file = wantedFile(state, infoHash, fileIndex);
        if (!file)
            return 0;
        const auto range = mapRange(*file, offset, length);
        if (!range)
            return 0;
        std::int64_t position = offset;
        // Stops at the first missing piece, even if later ones are there, since a reader cannot
        // get past the gap.
        for (int piece = range->first; piece <= range->last && position < range->end; ++piece) {
            if (!file->handle.have_piece(lt::piece_index_t { piece }))
                break;
            // With the file at torrent offset 0, pieces of 100 bytes, offset 150 and length 200,
            // the range ends at 350. If pieces 1 and 2 are there and 3 is not, the position goes
            // to 200, then 300, and the answer is 150.
            position = std::min(pieceSpanInFile(*file->metadata, file->index, piece).second, range->end);
        }
        return std::max<std::int64_t>(0, position - offset);
    } catch (const std::exception&) {
        return 0;
    }
}

// Does not go through wantedFile(), so a deselected file still shows the bytes it has. The ranges
// come out in ascending order with exclusive ends.
std::vector<bridge::TorrentStreamByteRange> downloadedStreamingRanges(
    WrapperState& state, const std::string& infoHash, std::int64_t fileIndex)
{
    std::vector<bridge::TorrentStreamByteRange> ranges;
    if (!state.session || fileIndex < 0 || fileIndex > std::numeric_limits<int>::max())
        return ranges;
    try {
        const lt::torrent_handle handle = state.findTorrentByHash(infoHash);
        if (!handle.is_valid())
            return ranges;
        const auto metadata = handle.torrent_file();
        if (!metadata || !metadata->is_valid() || fileIndex >= metadata->num_files())
            return ranges;
        const lt::file_index_t index { static_cast<int>(fileIndex) };
        const lt::file_storage& files = metadata->files();
        const std::int64_t size = files.file_size(index);
        if (files.pad_file_at(index) || size <= 0 || metadata->piece_length() <= 0)
            return ranges;
        const lt::torrent_status status = handle.status(lt::torrent_handle::query_pieces);
        // A finished torrent may have left deselected files out; only a torrent
        // holding every piece has every file whole.
        if (status.is_seeding || (status.is_finished && status.num_pieces == metadata->num_pieces()))
            return { bridge::TorrentStreamByteRange { 0, size } };
        const int first = static_cast<int>(metadata->map_file(index, 0, 1).piece);
        const int last
            = std::min(static_cast<int>(metadata->map_file(index, size - 1, 1).piece), metadata->num_pieces() - 1);
        // A bit may only be read inside the bitfield, so when it is shorter than the torrent each
        // piece is asked for through have_piece() instead.
        const bool bitfieldUsable = status.pieces.size() >= metadata->num_pieces();
        // The status's bitfield marks a piece once its hash passed, which can
        // be before all its blocks are written to the file; such a piece is
        // still in the download queue, and counts once it left it (as
        // have_piece() says).
        std::set<int> unwritten;
        if (bitfieldUsable) {
            for (const lt::partial_piece_info& partial : handle.get_download_queue())
                unwritten.insert(static_cast<int>(partial.piece_index));
        }
        // Holds the run of present pieces being built. With the file at torrent offset 0, pieces
        // of 100 bytes and only piece 2 of 0 to 3 missing, the result is 0 to 200 and 300 to 400.
        std::optional<bridge::TorrentStreamByteRange> open;
        for (int piece = first; piece <= last; ++piece) {
            const bool present = bitfieldUsable
                ? status.pieces.get_bit(lt::piece_index_t { piece }) && unwritten.count(piece) == 0
                : handle.have_piece(lt::piece_index_t { piece });
            if (!present) {
                if (open)
                    ranges.push_back(*std::exchange(open, std::nullopt));
                continue;
            }
            const auto [start, end] = pieceSpanInFile(*metadata, index, piece);
            // Neighbouring pieces meet without a gap inside the file, so moving the end is enough
            // to join them.
            if (open)
                open->end = end;
            else
                open = bridge::TorrentStreamByteRange { start, end };
        }
        // A run that reaches the last piece meets no missing piece to close it.
        if (open)
            ranges.push_back(*open);
    } catch (const std::exception&) {
        // A list broken off halfway would look like a file with gaps, so it is dropped whole.
        ranges.clear();
    }
    return ranges;
}

void clearStreamingPriorities(WrapperState& state, const std::string& infoHash)
{
    if (!state.session)
        return;
    try {
        const lt::torrent_handle handle = state.findTorrentByHash(infoHash);
        if (!handle.is_valid())
            return;
        if (auto identifier = state.registeredTaskIdentifierForHandle(handle))
            state.streamingTaskIdentifiers.erase(*identifier);
        // Comes after the erase and before the metadata check, so the threshold is restored even
        // if the metadata is not available. It stays lowered while another torrent is still in the
        // set.
        state.updatePickerForStreaming();
        handle.clear_piece_deadlines();
        const auto metadata = handle.torrent_file();
        if (!metadata || !metadata->is_valid())
            return;
        const auto wanted = piecePrioritiesOfFiles(*metadata, handle.get_file_priorities());
        const auto priorities = handle.get_piece_priorities();
        std::vector<std::pair<lt::piece_index_t, lt::download_priority_t>> resets;
        // Compares every piece, not just those of the streamed file, and sends only the
        // differences: a piece left at 6 whose files are at 4 goes back to 4. Both sizes bound the
        // loop, as libtorrent may return a shorter list.
        for (std::size_t piece = 0; piece < priorities.size() && piece < wanted.size(); ++piece) {
            if (priorities[piece] != wanted[piece])
                resets.emplace_back(lt::piece_index_t { static_cast<int>(piece) }, wanted[piece]);
        }
        if (!resets.empty())
            handle.prioritize_pieces(resets);
    } catch (const std::exception&) {
    }
}

// Switches the session-wide threshold when the first torrent starts streaming and back when the
// last one stops. The saved value doubles as the mark that the switch has been made.
void WrapperState::updatePickerForStreaming()
{
    const bool streaming = !streamingTaskIdentifiers.empty();
    // Without this test a second streaming request would save the 0 set by the first one, and the
    // original threshold would be lost.
    if (!session || streaming == pickerThresholdBeforeStreaming.has_value())
        return;
    try {
        lt::settings_pack pack;
        if (streaming) {
            pickerThresholdBeforeStreaming
                = session->get_settings().get_int(lt::settings_pack::initial_picker_threshold);
            // At 0 libtorrent skips the opening phase in which it picks pieces at random.
            pack.set_int(lt::settings_pack::initial_picker_threshold, 0);
        } else {
            pack.set_int(lt::settings_pack::initial_picker_threshold, *pickerThresholdBeforeStreaming);
            pickerThresholdBeforeStreaming.reset();
        }
        session->apply_settings(std::move(pack));
    } catch (const std::exception&) {
    }
}

// Gathers finished pieces into as few handler calls as possible: the first report posts a
// delivery, and further ones join it until it runs.
void WrapperState::reportStreamingPieceFinished(const lt::torrent_handle& handle)
{
    if (!streamingPiecesFinished || streamingTaskIdentifiers.empty())
        return;
    auto identifier = registeredTaskIdentifierForHandle(handle);
    if (!identifier || streamingTaskIdentifiers.count(*identifier) == 0)
        return;
    const auto reports = streamingPieceReports;
    {
        std::lock_guard lock(reports->lock);
        // The set merges repeats, so many pieces of one torrent finishing together give one
        // identifier.
        reports->taskIdentifiers.insert(std::move(*identifier));
        // A delivery already on its way takes this one along.
        if (std::exchange(reports->deliveryPosted, true))
            return;
    }
    // Captures the reports and the handler themselves, not this object, since the delivery may run
    // later on another queue.
    auto deliver = [reports, handler = streamingPiecesFinished] {
        std::vector<std::string> identifiers;
        {
            std::lock_guard lock(reports->lock);
            identifiers.assign(reports->taskIdentifiers.begin(), reports->taskIdentifiers.end());
            reports->taskIdentifiers.clear();
            // Lowered under the same lock that empties the set. A report slipping in between would
            // otherwise find the flag still raised, post nothing and leave its identifier waiting.
            reports->deliveryPosted = false;
        }
        // Called with the lock released, so new reports are not held up by the handler.
        handler(std::move(identifiers));
    };
    // Without an executor the handler runs right here, on the thread that reported the piece.
    if (const auto executor = configuration().mainQueueExecutor)
        executor(std::move(deliver));
    else
        deliver();
}

} // namespace vx::bridge_detail
