/*
 * Puts torrents into a libtorrent session from a file, a magnet link or saved resume data, and
 * keeps the lookup tables that tie handles to task identifiers. The public methods run their work
 * through sessionQueue_ and hand it to WrapperState, which owns the session and the shared maps.
 * Torrents go in paused, and one whose file list is still unknown may be parked in heldForMetadata
 * in upload mode. releaseHeldTorrent later settles such a torrent's priorities and names, either
 * in place or by removing it and adding it again under the same identifier. trackTorrent and
 * forgetTorrent keep the two identifier maps in step, and the lookups at the end rely on that.
 */
#include "EngineBridge/BridgeLog.h"
#include "EngineBridge/FileRenamePolicy.h"
#include "EngineBridge/LibtorrentWrapper.h"
#include "EngineBridge/Private/WrapperState.h"

#include <libtorrent/announce_entry.hpp>
#include <libtorrent/bdecode.hpp>
#include <libtorrent/load_torrent.hpp>
#include <libtorrent/peer_info.hpp>
#include <libtorrent/read_resume_data.hpp>
#include <libtorrent/torrent_info.hpp>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace vx {

std::optional<std::string> LibtorrentWrapper::addTorrentFromFile(const std::string& torrentFilePath,
    const std::string& savePath, const std::optional<std::vector<std::int64_t>>& filePriorities,
    const std::optional<std::vector<std::string>>& fileRenames, int* addedTrackerCount)
{
    // The arguments are captured by reference, which works because sync hands back the lambda's
    // result and so returns only after it has run. state is copied into the lambda instead of
    // being reached through this.
    return sessionQueue_->sync([&, state = state_] {
        return state->addTorrent(bridge_detail::WrapperState::AddSource::file, torrentFilePath, savePath,
            filePriorities, fileRenames, addedTrackerCount);
    });
}

std::optional<std::string> LibtorrentWrapper::addTorrentFromMagnet(const std::string& magnetLink,
    const std::string& savePath, const std::optional<std::vector<std::int64_t>>& filePriorities,
    const std::optional<std::vector<std::string>>& fileRenames, int* addedTrackerCount)
{
    return sessionQueue_->sync([&, state = state_] {
        return state->addTorrent(bridge_detail::WrapperState::AddSource::magnet, magnetLink, savePath, filePriorities,
            fileRenames, addedTrackerCount);
    });
}

// Passes true for holdsForMetadata and no lists, so a magnet without metadata is held and its file
// names are decided in releaseHeldTorrent once the file list is there. On success the returned
// identifier is available at once, before any name is decided.
std::optional<std::string> LibtorrentWrapper::addMagnetKeepingSaveFolderItems(
    const std::string& magnetLink, const std::string& savePath, int* addedTrackerCount)
{
    return sessionQueue_->sync([&, state = state_] {
        return state->addTorrent(bridge_detail::WrapperState::AddSource::magnet, magnetLink, savePath, std::nullopt,
            std::nullopt, addedTrackerCount, true);
    });
}

// The handler is called from releaseHeldTorrent with the task identifier and one name per file
// that is not a pad, an empty name meaning the file keeps its own. An empty handler turns the
// notice off.
void LibtorrentWrapper::setFileNamesDecidedHandler(FileNamesDecidedHandler handler)
{
    sessionQueue_->sync([&, state = state_] { state->fileNamesDecided = std::move(handler); });
}

std::optional<std::string> LibtorrentWrapper::addTorrentWithResumeData(
    const Bytes& resumeData, const std::optional<std::string>& savePath, const std::string& taskID)
{
    return sessionQueue_->sync(
        [&, state = state_] { return state->addTorrentWithResumeData(resumeData, savePath, taskID); });
}

// Gives back one outcome per addition, at the same index. An addition whose data cannot be parsed,
// or any addition when there is no session, keeps a default outcome; deferred marks those the loop
// stopped before adding.
std::vector<LibtorrentWrapper::ResumeDataAddOutcome> LibtorrentWrapper::addTorrentsWithResumeData(
    const std::vector<ResumeDataAddition>& additions)
{
    using bridge_detail::WrapperState;
    // Reading the data needs no session: done here, the queue only adds.
    std::vector<std::optional<lt::add_torrent_params>> parsed;
    parsed.reserve(additions.size());
    // A failed parse still pushes an empty optional, so parsed[i] stays paired with additions[i].
    for (const ResumeDataAddition& addition : additions)
        parsed.push_back(WrapperState::parseResumeData(addition.resumeData));
    return sessionQueue_->sync([&, state = state_] {
        std::vector<ResumeDataAddOutcome> outcomes(additions.size());
        if (!state->session) {
            bridgeLog(BridgeLogLevel::Default, "Session not started");
            return outcomes;
        }
        for (std::size_t index = 0; index < additions.size(); ++index) {
            std::optional<lt::add_torrent_params>& params = parsed[index];
            if (!params)
                continue;
            // The task ID is lowered only for the comparison; addParsedResumeData gets it as given
            // and lowers it again. The lambda takes unsigned char because std::tolower is
            // undefined for negative char values.
            std::string lowered = additions[index].taskID;
            std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // When the file list is present its own hashes are used, otherwise those stored beside
            // it, as in a magnet's resume data. addParsedResumeData chooses the same way, so both
            // compare the task ID with the same hashes.
            const lt::info_hash_t hashes
                = params->ti && params->ti->is_valid() ? params->ti->info_hashes() : params->info_hashes;
            // A task ID that is empty or does not name this torrent ends the batch here. With five
            // additions and a mismatch at index 2, entries 0 and 1 have been handled and 2, 3 and
            // 4 come back deferred, including any of them whose data failed to parse.
            if (lowered.empty() || !bridge_detail::matchesInfoHash(lowered, hashes)) {
                for (std::size_t rest = index; rest < additions.size(); ++rest)
                    outcomes[rest].deferred = true;
                break;
            }
            const ResumeDataAddition& addition = additions[index];
            // params is moved from, so parsed[index] must not be read again after this call.
            outcomes[index].identifier = state->addParsedResumeData(
                std::move(*params), addition.savePath, addition.taskID, addition.filePriorities, addition.fileRenames);
        }
        return outcomes;
    });
}

namespace {
    // Forty hex digits into a v1-sized digest; false for anything else.
    bool parseHexDigest(const std::string& text, lt::sha1_hash& digest)
    {
        // Returns -1 for a character that is no hex digit, which the loop below turns into a
        // failure.
        auto value = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        // The digest is 20 bytes, so only a text of 40 characters passes. This also keeps text[i +
        // 1] in range, since the length is even.
        if (text.size() != 2 * std::size_t(lt::sha1_hash::size()))
            return false;
        for (std::size_t i = 0; i < text.size(); i += 2) {
            const int high = value(text[i]);
            const int low = value(text[i + 1]);
            if (high < 0 || low < 0)
                return false;
            // The first digit of a pair is the high half: "a7" gives 10 * 16 + 7 = 167. Bytes
            // before a bad digit have already been written, so the digest means something only
            // when the result is true.
            digest[int(i / 2)] = static_cast<std::uint8_t>(high * 16 + low);
        }
        return true;
    }
} // namespace

namespace bridge_detail {

    namespace {

        // Bounds for reading resume data. bdecode reports an error past the nesting depth or token
        // count, and read_resume_data past the piece count, so oversized data ends as a failed
        // parse instead of a huge allocation.
        constexpr int kResumeDecodeDepthLimit = 100;
        constexpr int kResumeDecodeTokenLimit = 2'000'000;
        constexpr int kResumeMaxPieces = 0x200000;

        // Clamps before narrowing: -3 becomes 0 and 9 becomes 7. Cast first, 260 would wrap to 4
        // and pass for a real priority.
        lt::download_priority_t clampedPriority(std::int64_t value)
        {
            return lt::download_priority_t(static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 7)));
        }

        // Throws on the first name that is not acceptable. An empty name is allowed and means the
        // file keeps its own. The callers run this inside their try blocks, so a bad name makes
        // the whole add fail with nullopt.
        void checkFileRenames(const std::vector<std::string>& renames)
        {
            for (std::size_t index = 0; index < renames.size(); ++index) {
                const std::string& target = renames[index];
                if (!target.empty() && !isSafeFileRenameTarget(target))
                    throw std::invalid_argument("file rename must be a relative path inside the save folder index="
                        + std::to_string(index) + " path=" + target);
            }
        }

        void applyFileRenames(lt::add_torrent_params& params, const std::vector<std::string>& renames)
        {
            // The whole list is checked before the first name is stored, so a bad entry late in
            // the list does not leave params half changed.
            checkFileRenames(renames);
            const bool hasMetadata = params.ti && params.ti->is_valid();
            for (std::size_t index = 0; index < renames.size(); ++index) {
                const std::string& target = renames[index];
                if (target.empty())
                    continue;
                const lt::file_index_t fileIndex(static_cast<int>(index));
                // Pad files are never written; a name for one has nothing to rename.
                if (hasMetadata && index < static_cast<std::size_t>(params.ti->num_files())
                    && params.ti->files().pad_file_at(fileIndex))
                    continue;
                params.renamed_files[fileIndex] = target;
            }
        }

        // A list given before the file list was known, by engine index: taken
        // as it is when it has a value per engine file, spread over the files
        // that are no pads when it has a value per such file; any other list
        // goes by index as far as it reaches, as libtorrent reads one. Files it
        // names no value for keep `base`'s.
        template <class T>
        std::vector<T> byEngineIndex(
            const std::vector<T>& list, const std::vector<lt::file_index_t>& realFiles, std::vector<T> base)
        {
            // With engine files 0, 1 (a pad) and 2, realFiles is {0, 2} and base has three
            // entries. A list {A, B} matches realFiles, so A goes to 0 and B to 2, and base[1]
            // stays. A list {A, B, C} is copied index by index. Without pads the two sizes are
            // equal and the plain copy does the job.
            if (list.size() == realFiles.size() && list.size() != base.size()) {
                for (std::size_t k = 0; k < list.size(); ++k)
                    base[std::size_t(static_cast<int>(realFiles[k]))] = list[k];
                return base;
            }
            // The shorter length wins: surplus values are dropped, and an empty list leaves base
            // as it was.
            std::copy_n(list.begin(), std::min(list.size(), base.size()), base.begin());
            return base;
        }

    } // namespace

    // Builds the add parameters, decides whether the torrent has to wait for its file list, adds
    // it paused and registers it. Returns the native identifier, or nullopt when there is no
    // session or when anything in the try block throws, which is logged.
    std::optional<std::string> WrapperState::addTorrent(AddSource source, const std::string& location,
        const std::string& savePath, const std::optional<std::vector<std::int64_t>>& filePriorities,
        const std::optional<std::vector<std::string>>& fileRenames, int* addedTrackerCount, bool holdsForMetadata)
    {
        // Cleared before the first return, so the caller does not read a stale count when the
        // session is missing or the source cannot be loaded.
        if (addedTrackerCount)
            *addedTrackerCount = 0;
        if (!session) {
            bridgeLog(BridgeLogLevel::Default, "Session not started");
            return std::nullopt;
        }
        const bool fromFile = source == AddSource::file;
        try {
            lt::add_torrent_params params = fromFile ? lt::load_torrent_file(location) : parseMagnetLink(location);
            if (fromFile)
                limitTrackers(params);

            // Runs after limitTrackers, so for a file the cut falls on its own trackers and the
            // defaults are added afterwards.
            const int appended = appendDefaultTrackers(params, configuration().profile.defaultTrackerURLs);
            if (addedTrackerCount)
                *addedTrackerCount = appended;

            // Has to be set before holdUntilMetadata, which copies the path for the later release.
            params.save_path = savePath;
            if (filePriorities && !filePriorities->empty()) {
                // A given list replaces whatever priorities the loaded parameters hold; an absent
                // or empty list leaves them alone.
                params.file_priorities.clear();
                params.file_priorities.reserve(filePriorities->size());
                for (const std::int64_t priority : *filePriorities)
                    params.file_priorities.push_back(clampedPriority(priority));
            }
            const bool hasMetadata = params.ti && params.ti->is_valid();
            const bool givesLists
                = (filePriorities && !filePriorities->empty()) || (fileRenames && !fileRenames->empty());
            std::optional<HeldForMetadata> held;
            // A torrent with its file list is not held, since its lists can be applied now. A
            // magnet is held only if its names are still to be decided or the caller gave lists; a
            // plain magnet goes in without upload mode.
            if (!hasMetadata && (holdsForMetadata || givesLists)) {
                held = holdUntilMetadata(params);
                held->decidesFileNames = holdsForMetadata;
                if (givesLists) {
                    // Both lists are copied even if only one has entries. An empty one is harmless
                    // on release, because byEngineIndex then returns its base unchanged.
                    held->filePriorities = filePriorities;
                    held->fileRenames = fileRenames;
                }
            }
            // A held torrent's names wait for its files (libtorrent would put
            // them by index at once); the priorities still go in, so resume data
            // taken before the list came keeps them.
            if (fileRenames && held)
                checkFileRenames(*fileRenames);
            else if (fileRenames)
                applyFileRenames(params, *fileRenames);

            // duplicate_is_error makes add_torrent throw for a torrent already in the session,
            // where it would otherwise return the existing handle and the code below would treat
            // it as new. auto_managed is cleared because libtorrent's queueing may resume a paused
            // torrent that has it.
            params.flags |= lt::torrent_flags::paused | lt::torrent_flags::duplicate_is_error;
            params.flags &= ~lt::torrent_flags::auto_managed;

            const lt::torrent_handle handle = session->add_torrent(params);
            const std::string identifier = nativeIdentifier(handle.info_hashes());
            trackTorrent(handle, identifier);
            // The map is keyed by handle, so the entry can only be made once the torrent has been
            // added.
            if (held)
                heldForMetadata[handle] = std::move(*held);
            // Comes after trackTorrent, so canonicalInfoHash finds the registered identifier
            // instead of searching the session.
            rememberWebSeedURLs(params.url_seeds, identifier);
            bridgeLog(BridgeLogLevel::Info,
                std::string(fromFile ? "Added torrent from file infoHash=" : "Added torrent from magnet infoHash=")
                    + identifier);
            return identifier;
        } catch (const std::exception& error) {
            bridgeLog(BridgeLogLevel::Error,
                std::string(
                    fromFile ? "Failed to add torrent from file error=" : "Failed to add torrent from magnet error=")
                    + error.what());
            return std::nullopt;
        }
    }

    std::optional<std::string> WrapperState::addTorrentWithResumeData(const LibtorrentWrapper::Bytes& resumeData,
        const std::optional<std::string>& savePath, const std::string& taskID)
    {
        if (!session) {
            bridgeLog(BridgeLogLevel::Default, "Session not started");
            return std::nullopt;
        }
        std::optional<lt::add_torrent_params> params = parseResumeData(resumeData);
        if (!params)
            return std::nullopt;
        return addParsedResumeData(std::move(*params), savePath, taskID);
    }

    // Decodes in two steps, first the bencoding and then the torrent fields, and returns nullopt
    // after logging if either fails. It uses no session state, which lets the batch add call it
    // before entering the queue.
    std::optional<lt::add_torrent_params> WrapperState::parseResumeData(const LibtorrentWrapper::Bytes& resumeData)
    {
        lt::error_code error;
        int errorPosition = 0;
        // The decoded node points into resumeData instead of copying it, so the buffer has to
        // outlive the node; both are done with by the time this returns.
        const lt::bdecode_node node = lt::bdecode(lt::span<const char>(resumeData.data(), resumeData.size()), error,
            &errorPosition, kResumeDecodeDepthLimit, kResumeDecodeTokenLimit);
        if (error) {
            bridgeLog(BridgeLogLevel::Error, "Failed to parse resume data error=" + error.message());
            return std::nullopt;
        }
        lt::add_torrent_params params = lt::read_resume_data(node, error, kResumeMaxPieces);
        if (error) {
            bridgeLog(BridgeLogLevel::Error, "Failed to read resume data error=" + error.message());
            return std::nullopt;
        }
        return params;
    }

    // Shared last step of the single and the batch add. Takes params by value because it changes
    // them, and returns the identifier the torrent is registered under, or nullopt after a missing
    // session or an exception.
    std::optional<std::string> WrapperState::addParsedResumeData(lt::add_torrent_params params,
        const std::optional<std::string>& savePath, const std::string& taskID,
        const std::optional<std::vector<std::int64_t>>& filePriorities,
        const std::optional<std::vector<std::string>>& fileRenames)
    {
        if (!session) {
            bridgeLog(BridgeLogLevel::Default, "Session not started");
            return std::nullopt;
        }
        try {
            // The override must come before holdUntilMetadata copies the path. A missing or empty
            // savePath keeps the folder stored in the resume data.
            if (savePath && !savePath->empty())
                params.save_path = *savePath;
            // Resume data written before the limit may list every tracker.
            limitTrackers(params);
            std::optional<HeldForMetadata> held;
            // Unlike addTorrent, this holds a torrent without a file list even if no lists were
            // given. The given lists are used only in this branch; with a file list present, the
            // priorities and names already in params stand.
            if (!(params.ti && params.ti->is_valid())) {
                held = holdUntilMetadata(params);
                if (filePriorities && !filePriorities->empty())
                    held->filePriorities = filePriorities;
                if (fileRenames && !fileRenames->empty()) {
                    checkFileRenames(*fileRenames);
                    held->fileRenames = fileRenames;
                    // Names given by the caller take the place of deciding them on release.
                    // Without any, decidesFileNames keeps the value holdUntilMetadata left it
                    // with.
                    held->decidesFileNames = false;
                }
            }
            params.flags |= lt::torrent_flags::paused | lt::torrent_flags::duplicate_is_error;
            params.flags &= ~lt::torrent_flags::auto_managed;

            // The torrent's hashes are those it is added with; asking the
            // handle for them would wait for libtorrent's thread once more.
            const lt::info_hash_t hashes
                = params.ti && params.ti->is_valid() ? params.ti->info_hashes() : params.info_hashes;
            const lt::torrent_handle handle = session->add_torrent(params);
            if (held)
                heldForMetadata[handle] = std::move(*held);
            // libtorrent sets the limits the data carries as it adds the
            // torrent: kept as read, so no status poll has to ask the torrent
            // for them one by one (two waits for libtorrent's thread each).
            rateLimitsRead[handle] = { params.download_limit, params.upload_limit };
            std::string identifier = nativeIdentifier(hashes);
            // The caller's ID is kept, in lower case, only if it matches one of the torrent's
            // hashes. Otherwise the torrent is registered under its native identifier, so callers
            // should use the returned value and not assume their own ID was taken.
            if (!taskID.empty()) {
                std::string lowered = taskID;
                std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                    [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                if (matchesInfoHash(lowered, hashes))
                    identifier = std::move(lowered);
            }
            trackTorrent(handle, identifier);
            rememberWebSeedURLs(params.url_seeds, identifier);
            bridgeLog(BridgeLogLevel::Info, "Added torrent with resume data infoHash=" + identifier);
            return identifier;
        } catch (const std::exception& failure) {
            bridgeLog(
                BridgeLogLevel::Error, std::string("Failed to add torrent with resume data error=") + failure.what());
            return std::nullopt;
        }
    }

    // --- torrents held until their file list is known -------------------------------------

    WrapperState::HeldForMetadata WrapperState::holdUntilMetadata(lt::add_torrent_params& params)
    {
        // Not the skip-every-file priorities: a torrent that wants nothing is
        // finished, and a finished torrent lets its seeds go.
        params.flags |= lt::torrent_flags::upload_mode;
        // Relies on params.save_path being final. The caller stores the returned entry under the
        // handle after adding; until then nothing is registered.
        HeldForMetadata held;
        held.savePath = params.save_path;
        return held;
    }

    // Finishes a held torrent once its metadata is there: merges the stored lists with the file
    // list, decides names if asked, then either lifts upload mode in place or adds the torrent
    // anew with its names. Does nothing for a handle that is not held.
    void WrapperState::releaseHeldTorrent(const lt::torrent_handle& handle)
    {
        const auto found = heldForMetadata.find(handle);
        if (found == heldForMetadata.end())
            return;
        // The entry is taken out before the work starts, so a second call for the same handle
        // returns at the check above and cannot release it twice.
        const HeldForMetadata held = std::move(found->second);
        heldForMetadata.erase(found);
        statusesChangedByBridge.insert(handle);
        // Read now because forgetTorrent drops the registration further down, and the new handle
        // has to be registered under this same identifier.
        const std::string identifier = taskIdentifierForHandle(handle);
        try {
            const std::shared_ptr<const lt::torrent_info> metadata = handle.torrent_file();
            if (!metadata || !metadata->is_valid()) {
                bridgeLog(BridgeLogLevel::Error, "Metadata arrived without a file list infoHash=" + identifier);
                return;
            }
            const lt::file_storage& files = metadata->files();
            const std::size_t engineFileCount = std::size_t(files.num_files());
            // Pads are never written. Skipped files are looked at too: a piece
            // they share with a wanted file still lands in them.
            std::vector<std::string> paths;
            // Runs parallel to paths: paths[k] is the path of engine file indexes[k]. With a pad
            // at 1, indexes is {0, 2} and paths[1] belongs to file 2.
            std::vector<lt::file_index_t> indexes;
            for (const lt::file_index_t index : files.file_range()) {
                if (files.pad_file_at(index))
                    continue;
                paths.push_back(files.file_path(index));
                indexes.push_back(index);
            }

            // Starts from the priorities the torrent has now and fills up to one per file with the
            // default, so files the stored list does not reach keep a sensible value.
            std::vector<lt::download_priority_t> priorities = handle.get_file_priorities();
            priorities.resize(engineFileCount, lt::default_priority);
            if (held.filePriorities) {
                std::vector<lt::download_priority_t> given;
                given.reserve(held.filePriorities->size());
                for (const std::int64_t priority : *held.filePriorities)
                    given.push_back(clampedPriority(priority));
                priorities = byEngineIndex(given, indexes, std::move(priorities));
            }
            // One slot per engine file, where an empty string means the file keeps its name.
            std::vector<std::string> renames(engineFileCount);
            if (held.fileRenames)
                renames = byEngineIndex(*held.fileRenames, indexes, std::move(renames));
            if (held.decidesFileNames) {
                // resolveFileRenames sees only the files that are not pads, so its answer is
                // indexed like paths. With no answer the loop is skipped, the names stay as they
                // were and the handler still gets a list of empty names.
                const std::optional<std::vector<std::string>> resolved = resolveFileRenames(paths, held.savePath);
                std::vector<std::string> decided(paths.size());
                for (std::size_t k = 0; resolved && k < resolved->size() && k < decided.size(); ++k) {
                    if (isSafeFileRenameTarget((*resolved)[k]))
                        decided[k] = (*resolved)[k];
                    // Mapped back through indexes to the engine file. A proposed name that fails
                    // the check leaves decided[k] empty and so clears this slot too, keeping what
                    // the handler is told equal to what is applied.
                    renames[std::size_t(static_cast<int>(indexes[k]))] = decided[k];
                }
                // Told before anything is written under these names, so a
                // restore can give them again.
                if (fileNamesDecided)
                    fileNamesDecided(identifier, decided);
            }
            // A stored list with one value per engine file may name pads as well; those names are
            // dropped so that they alone cannot force a fresh add.
            for (const lt::file_index_t index : files.file_range()) {
                if (files.pad_file_at(index))
                    renames[std::size_t(static_cast<int>(index))].clear();
            }
            const bool renamesAny = std::any_of(
                renames.begin(), renames.end(), [](const std::string& target) { return !target.empty(); });
            // With nothing to rename, the torrent stays in the session under the same handle.
            // Priorities are sent before upload mode is lifted, so downloading does not begin with
            // the old ones.
            if (!renamesAny) {
                if (held.filePriorities)
                    handle.prioritize_files(priorities);
                handle.unset_flags(lt::torrent_flags::upload_mode);
                bridgeLog(BridgeLogLevel::Info, "Released torrent after metadata infoHash=" + identifier);
                return;
            }

            // Renaming in place would move the user's item out of the way; a
            // fresh add with the new names leaves it where it is.
            lt::add_torrent_params params;
            // The handle gives out shared, read-only metadata, so the new torrent gets its own
            // copy.
            params.ti = std::make_shared<lt::torrent_info>(*metadata);
            params.save_path = held.savePath;
            params.file_priorities = priorities;
            for (std::size_t index = 0; index < renames.size(); ++index) {
                const std::string& target = renames[index];
                if (!target.empty() && isSafeFileRenameTarget(target))
                    params.renamed_files[lt::file_index_t(static_cast<int>(index))] = target;
            }
            // Everything from here to the removal is read from the old handle, which is of no use
            // for that afterwards. Copying the flags carries over whether the torrent is paused;
            // only upload mode is taken off and the duplicate check added.
            const lt::torrent_status status = handle.status();
            params.flags = status.flags;
            params.flags &= ~lt::torrent_flags::upload_mode;
            params.flags |= lt::torrent_flags::duplicate_is_error;
            for (const lt::announce_entry& tracker : handle.trackers()) {
                // trackers and tracker_tiers are parallel lists, so both must grow together for
                // each tracker to keep its tier.
                params.trackers.push_back(tracker.url);
                params.tracker_tiers.push_back(tracker.tier);
            }
            for (const std::string& url : handle.url_seeds())
                params.url_seeds.push_back(url);
            params.download_limit = handle.download_limit();
            params.upload_limit = handle.upload_limit();
            // Peers already connected or remembered are handed to the new torrent, so it need not
            // wait for trackers or other discovery to find them again.
            std::vector<lt::peer_info> peers;
            handle.get_peer_info(peers);
            for (const lt::peer_info& peer : peers)
                params.peers.push_back(peer.ip);
            if (const auto known = knownPeerEndpoints.find(identifier); known != knownPeerEndpoints.end())
                params.peers.insert(params.peers.end(), known->second.begin(), known->second.end());

            // The old torrent has to go first: the new one has the same hashes and
            // duplicate_is_error would reject it. No delete option is passed, so files on disk are
            // left alone.
            session->remove_torrent(handle);
            // Clears the old handle's entries before the identifier is tied to the new handle, and
            // must run while taskIdentifiers still maps the old one.
            forgetTorrent(handle);
            trackTorrent(session->add_torrent(params), identifier);
            bridgeLog(BridgeLogLevel::Info,
                "Released torrent after metadata with renamed files infoHash=" + identifier
                    + " renamedCount=" + std::to_string(params.renamed_files.size()));
        } catch (const std::exception& error) {
            bridgeLog(BridgeLogLevel::Error,
                "Failed to release torrent after metadata infoHash=" + identifier + " error=" + error.what());
        }
    }

    // --- lookups ------------------------------------------------------------------------

    lt::torrent_handle WrapperState::findTorrentByHash(const std::string& infoHash) const
    {
        if (!session || infoHash.empty())
            return {};
        // A registered task is known here; removed torrents are forgotten
        // when their removal is asked.
        if (const auto registered = handlesByTaskIdentifier.find(infoHash);
            registered != handlesByTaskIdentifier.end() && registered->second.is_valid())
            return registered->second;
        // A v1 or truncated v2 hash is a key of the session's own torrent
        // table: one lookup instead of a walk that asks the network thread
        // about every torrent, which made each call cost O(torrents) round
        // trips and a start-up over thousands of tasks quadratic.
        if (infoHash.size() == 40) {
            // A full v2 hash has 64 digits and skips this step. Text of 40 characters that is not
            // hex also falls through to the walk.
            lt::sha1_hash key;
            if (parseHexDigest(infoHash, key)) {
                const lt::torrent_handle handle = session->find_torrent(key);
                if (handle.is_valid()) {
                    const auto registered = taskIdentifiers.find(handle);
                    // A handle found by key is accepted only if its registered identifier or its
                    // hashes agree with the text asked for; otherwise the walk below still gets
                    // its turn.
                    if ((registered != taskIdentifiers.end() && registered->second == infoHash)
                        || matchesInfoHash(infoHash, handle.info_hashes()))
                        return handle;
                }
            }
        }
        for (const lt::torrent_handle& handle : session->get_torrents()) {
            if (!handle.is_valid())
                continue;
            const auto registered = taskIdentifiers.find(handle);
            if (registered != taskIdentifiers.end() && registered->second == infoHash)
                return handle;
            if (matchesInfoHash(infoHash, handle.info_hashes()))
                return handle;
        }
        return {};
    }

    // Writes both directions, handle to identifier and identifier to handle. If the handle had
    // another identifier, that reverse entry is removed first, or the old name would go on finding
    // this torrent.
    void WrapperState::trackTorrent(const lt::torrent_handle& handle, const std::string& identifier)
    {
        if (const auto earlier = taskIdentifiers.find(handle);
            earlier != taskIdentifiers.end() && earlier->second != identifier)
            forgetIdentifierOf(handle, earlier->second);
        taskIdentifiers[handle] = identifier;
        handlesByTaskIdentifier[identifier] = handle;
        statusesNeedFullRead = true;
    }

    // Drops the handle's identifier, streaming mark, storage failure and paused capture. Calling
    // it for an unregistered handle is harmless, since erasing a missing key does nothing.
    void WrapperState::forgetTorrent(const lt::torrent_handle& handle)
    {
        if (const auto found = taskIdentifiers.find(handle); found != taskIdentifiers.end()) {
            // Erased before updatePickerForStreaming, so the update works from a set without this
            // torrent. found->second is still in use on the lines below, which is why
            // taskIdentifiers is erased only after this block.
            streamingTaskIdentifiers.erase(found->second);
            updatePickerForStreaming();
            forgetIdentifierOf(handle, found->second);
        }
        taskIdentifiers.erase(handle);
        storageFailures.erase(handle);
        pausedCaptures.erase(handle);
        statusesNeedFullRead = true;
    }

    void WrapperState::forgetIdentifierOf(const lt::torrent_handle& handle, const std::string& identifier)
    {
        // Only while it still names this torrent: another may have taken it since.
        if (const auto found = handlesByTaskIdentifier.find(identifier);
            found != handlesByTaskIdentifier.end() && found->second == handle)
            handlesByTaskIdentifier.erase(found);
    }

    std::optional<std::string> WrapperState::registeredTaskIdentifierForHandle(const lt::torrent_handle& handle) const
    {
        const auto found = taskIdentifiers.find(handle);
        if (found == taskIdentifiers.end())
            return std::nullopt;
        return found->second;
    }

    // Always yields a name: the registered one, or the native hash with an error logged, since
    // torrents added here are registered. The fallback asks the handle for its hashes, which waits
    // for libtorrent's thread.
    std::string WrapperState::taskIdentifierForHandle(const lt::torrent_handle& handle) const
    {
        if (auto registered = registeredTaskIdentifierForHandle(handle))
            return *registered;
        std::string native = nativeIdentifier(handle.info_hashes());
        bridgeLog(BridgeLogLevel::Error,
            "Torrent handle has no registered task identifier; using native hash infoHash=" + native);
        return native;
    }

    // Turns a hash that names a torrent into the identifier it is registered under, so a hybrid
    // torrent's v1 and v2 hashes lead to one key. Text that finds no torrent comes back unchanged.
    std::string WrapperState::canonicalInfoHash(const std::string& infoHash) const
    {
        const lt::torrent_handle handle = findTorrentByHash(infoHash);
        if (!handle.is_valid())
            return infoHash;
        return taskIdentifierForHandle(handle);
    }

    void WrapperState::rememberWebSeedURLs(const std::vector<std::string>& urls, const std::string& infoHash)
    {
        if (urls.empty() || infoHash.empty())
            return;
        std::vector<std::string>* known = nullptr;
        for (const std::string& url : urls) {
            if (url.empty())
                continue;
            // Looked up at the first URL that is not empty, so a list of blanks creates no entry
            // and costs no search. The pointer stays good because nothing else is inserted into
            // knownWebSeeds during the loop.
            if (!known)
                known = &knownWebSeeds[canonicalInfoHash(infoHash)];
            // Duplicates are skipped and first-seen order is kept, so adding the same torrent
            // again does not lengthen the list.
            if (std::find(known->begin(), known->end(), url) == known->end())
                known->push_back(url);
        }
    }

} // namespace bridge_detail
} // namespace vx
