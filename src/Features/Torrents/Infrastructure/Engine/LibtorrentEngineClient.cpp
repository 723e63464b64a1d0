/*
 * Gives Qt callers an awaitable face on LibtorrentWrapper. Blocking bridge calls run on the global
 * thread pool through runDetached, requests that answer by callback are awaited through
 * CompletionAwaiter, and runTimed adds cancellation; a few short calls go straight to the wrapper
 * on the caller's thread. Values are converted between Qt and standard types at this edge, and
 * file lists are spread from the visible files to the engine's indexes, which also count pad
 * files. The status cache, magnet layouts and streaming subscribers sit behind shared pointers, so
 * work still in flight can end after the client is gone, while the wrapper must outlive it all.
 */
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"

#include "EngineBridge/LibtorrentWrapper.h"
#include "Features/Torrents/Model/TorrentBridgeValues.h"
#include "Shared/Concurrency/Resumption.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

namespace vx {

namespace {

    // Runs a bridge call on the global pool and resumes the caller on its own
    // thread with the result. The call always runs to its end; a caller that
    // is gone by then simply never sees the result.
    template <class F> auto runDetached(F body) -> QCoro::Task<std::invoke_result_t<F&>>
    {
        using R = std::invoke_result_t<F&>;
        // The job owns its body, moved in here, and may still be running after the awaiting
        // coroutine has been destroyed. A body must therefore hold its data by value and not refer
        // to the caller's locals.
        QFuture<R> future = QtConcurrent::run(QThreadPool::globalInstance(), std::move(body));
        // A void call has no result to store, so it needs a branch of its own.
        if constexpr (std::is_void_v<R>) {
            co_await future;
        } else {
            R result = co_await future;
            co_return result;
        }
    }

    // Awaits a bridge request that reports through a completion callback,
    // which may run on any thread; the caller resumes on its own thread.
    template <class T> class CompletionAwaiter {
    public:
        using Resume = std::function<void(T)>;
        using Starter = std::function<void(Resume)>;

        // Only stores the starter. The request is issued in await_suspend, once there is a
        // coroutine handle to resume.
        explicit CompletionAwaiter(Starter starter)
            : starter_(std::move(starter))
            , state_(std::make_shared<State>())
        {
        }

        // The answer can't be there yet, because nothing has been asked before await_suspend runs.
        bool await_ready() const noexcept { return false; }

        void await_suspend(std::coroutine_handle<> handle)
        {
            // The resumption must exist before the starter runs, since the completion may be
            // called from another thread, or from inside the starter itself, before the starter
            // returns.
            state_->resumption = detail::Resumption::create(handle);
            // The callback holds the shared state and not the awaiter, which lives in the
            // coroutine's frame and may be gone when a late answer arrives.
            starter_([state = state_](
                         T value) { state->resumption->complete([&] { state->value.emplace(std::move(value)); }); });
        }

        // Reads the value without a test: the coroutine is resumed through complete, whose
        // function fills the value in. The value is moved out, so it can be taken once.
        T await_resume() { return std::move(*state_->value); }

    private:
        struct State {
            std::shared_ptr<detail::Resumption> resumption;
            // Optional so that T needs no default constructor and an answer that is itself "none"
            // differs from no answer yet.
            std::optional<T> value;
        };
        Starter starter_;
        std::shared_ptr<State> state_;
    };

    // Orders the caller's cancellation (any thread) against the arrival of
    // the bridge's operation identifiers, so the bridge hears of a cancel once.
    struct OperationTokenBox {
        // Guards both fields below, which the cancelling thread and the requesting thread each
        // touch.
        std::mutex lock;
        // None until the start call has returned. A cancel that comes earlier finds nothing to
        // name and leaves only the flag behind.
        std::optional<std::vector<std::string>> identifiers;
        bool isCancelled = false;
    };

    // Called with the box's lock released, so the bridge is not entered while that lock is held.
    void cancelOperations(LibtorrentWrapper* wrapper, const std::vector<std::string>& identifiers)
    {
        for (const std::string& identifier : identifiers)
            wrapper->cancelOperation(identifier);
    }

    // `start` issues the bridge requests with the given completion, which
    // answers them all, and returns their operation identifiers.
    template <class T>
    QCoro::Task<T> runTimedOperations(LibtorrentWrapper* wrapper, CancellationToken cancellation,
        std::function<std::vector<std::string>(std::function<void(T)>)> start)
    {
        // Whichever side comes second does the cancelling. Cancel first: the flag is set, no
        // identifiers are found, and the starter below cancels what it has just issued.
        // Identifiers first: they are stored, and the cancel handler names them to the bridge. The
        // lock makes these the only two orders, so the two paths never both run for one request.
        auto box = std::make_shared<OperationTokenBox>();
        // Registered before the request is issued, so a cancel that arrives while the bridge is
        // still starting the operations is recorded too.
        CancellationRegistration registration = cancellation.onCancel([box, wrapper] {
            std::optional<std::vector<std::string>> identifiers;
            {
                std::lock_guard guard(box->lock);
                box->isCancelled = true;
                // Copied under the lock so that the bridge can be called after the lock is
                // released.
                identifiers = box->identifiers;
            }
            if (identifiers)
                cancelOperations(wrapper, *identifiers);
        });
        CompletionAwaiter<T> awaiter([box, wrapper, start = std::move(start)](std::function<void(T)> resume) {
            // Runs without the lock, as the bridge may take its time or even answer before this
            // returns.
            const std::vector<std::string> identifiers = start(std::move(resume));
            bool cancelNow = false;
            {
                std::lock_guard guard(box->lock);
                cancelNow = box->isCancelled;
                // Stored only when no cancel has come, which leaves the cancelling to this thread
                // in the other case.
                if (!cancelNow)
                    box->identifiers = identifiers;
            }
            if (cancelNow)
                cancelOperations(wrapper, identifiers);
        });
        // A cancel does not end this wait by itself: the caller goes on only when the bridge calls
        // the completion, for a cancelled operation as well.
        T result = co_await awaiter;
        // With the answer in, the cancel handler is dropped, so a later cancel does not name
        // operations that are finished.
        registration.reset();
        co_return result;
    }

    // One bridge request: `start` returns its operation identifier.
    template <class T>
    QCoro::Task<T> runTimed(LibtorrentWrapper* wrapper, CancellationToken cancellation,
        std::function<std::string(std::function<void(T)>)> start)
    {
        // Wraps the single identifier in a list of one, so that single and grouped requests share
        // the same cancellation order.
        return runTimedOperations<T>(
            wrapper, std::move(cancellation), [start = std::move(start)](std::function<void(T)> resume) {
                return std::vector<std::string> { start(std::move(resume)) };
            });
    }

    std::optional<QByteArray> toQt(const std::optional<LibtorrentWrapper::Bytes>& bytes)
    {
        // None stays none, while present but empty bytes become an empty array that still counts
        // as an answer.
        if (!bytes)
            return std::nullopt;
        return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
    }

    std::optional<std::vector<std::int64_t>> toBridge(const std::optional<QList<qint64>>& list)
    {
        // No list and an empty list are kept apart on the way to the bridge; the overload for
        // renames does the same.
        if (!list)
            return std::nullopt;
        return std::vector<std::int64_t>(list->begin(), list->end());
    }

    std::optional<std::vector<std::string>> toBridge(const std::optional<QStringList>& list)
    {
        if (!list)
            return std::nullopt;
        std::vector<std::string> out;
        out.reserve(list->size());
        for (const QString& item : *list)
            out.push_back(item.toStdString());
        return out;
    }

    std::optional<TorrentEngineAddResult> addResult(const std::optional<std::string>& id, int trackers)
    {
        // The bridge reports a failed add by giving no identifier; the tracker count is then
        // dropped with it.
        if (!id)
            return std::nullopt;
        return TorrentEngineAddResult { TorrentTaskID(QString::fromStdString(*id)), trackers };
    }

    std::string raw(const TorrentTaskID& task)
    {
        return task.rawValue.toStdString();
    }

    TorrentBridgeFile toBridgeFile(const TorrentPreviewFile& file)
    {
        // Used for files of both statuses and previews, so both keep the engine's file index and
        // the pad mark.
        return TorrentBridgeFile { .isSelected = file.isSelected,
            .path = QString::fromStdString(file.path),
            .size = file.size,
            .downloadedBytes = file.downloadedBytes,
            .fileIndex = file.fileIndex,
            .isPadFile = file.isPadFile };
    }

    // libtorrent's priority for a file nobody asked about.
    constexpr qint64 kDefaultFilePriority = 4;

    // The add lists of a torrent whose files are known, spread over its engine
    // indexes; pads at the default priority, as libtorrent would add them.
    void spreadAddLists(std::optional<QList<qint64>>& priorities, std::optional<QStringList>& renames,
        const TorrentImportFileEntries& files, qint64 engineFileCount)
    {
        // The base list has one entry for each engine file, pads included, and the caller's
        // entries are laid over it. For three engine files the base is 4, 4, 4. A missing list is
        // left missing, so the bridge still sees that nothing was chosen.
        if (priorities)
            priorities = LibtorrentEngineClient::filePrioritiesByFileIndex(
                *priorities, files, QList<qint64>(engineFileCount, kDefaultFilePriority));
        if (renames)
            renames = LibtorrentEngineClient::fileRenamesByFileIndex(*renames, files, engineFileCount);
    }

} // namespace

LibtorrentEngineClient& LibtorrentEngineClient::shared()
{
    // Kept for the whole run, like the wrapper it talks to.
    static LibtorrentEngineClient* const instance = new LibtorrentEngineClient(LibtorrentWrapper::shared());
    // The object is created on the first call and not deleted, so its destructor does not run at
    // exit, when pool jobs or bridge callbacks might still use what it shares.
    return *instance;
}

LibtorrentEngineClient::LibtorrentEngineClient(LibtorrentWrapper& wrapper)
    : LibtorrentEngineClient(wrapper, Timeouts {})
{
}

LibtorrentEngineClient::LibtorrentEngineClient(LibtorrentWrapper& wrapper, Timeouts timeouts)
    : LibtorrentEngineClient(
        wrapper, timeouts, [wrapper = &wrapper](const QString& path) -> std::optional<TorrentFilePreview> {
            // The reader holds the wrapper's address and not the client, because
            // previewTorrentFile copies it into a pool job that may outlast the client.
            const auto preview = wrapper->previewTorrentAtFilePath(path.toStdString());
            if (!preview)
                return std::nullopt;
            return TorrentFilePreview::fromTorrentPreview(toBridgePreview(*preview));
        })
{
}

LibtorrentEngineClient::LibtorrentEngineClient(
    LibtorrentWrapper& wrapper, Timeouts timeouts, FilePreviewReader filePreviewReader)
    : wrapper_(wrapper)
    , filePreviewReader_(std::move(filePreviewReader))
    , timeouts_(timeouts)
{
}

LibtorrentEngineClient::~LibtorrentEngineClient()
{
    // The wrapper has one handler slot, so it is cleared only by a client that claimed it; a
    // client without streaming subscribers must not remove another's handler.
    if (streamingPieceSubscribers_->bridgeHandlerInstalled)
        wrapper_.setStreamingPiecesFinishedHandler({});
}

TorrentBridgeStatus LibtorrentEngineClient::toBridgeStatus(const TorrentStatus& status)
{
    // Copied field by field: a field added to both types must be added here too, or it keeps its
    // default value and looks like real data.
    TorrentBridgeStatus out;
    out.name = QString::fromStdString(status.name);
    out.infoHash = QString::fromStdString(status.infoHash);
    out.progress = status.progress;
    out.downloadRate = status.downloadRate;
    out.uploadRate = status.uploadRate;
    out.downloadRateLimit = status.downloadRateLimit;
    out.uploadRateLimit = status.uploadRateLimit;
    out.totalDownloaded = status.totalDownloaded;
    out.lifetimePayloadDownloadBytes = status.lifetimePayloadDownloadBytes;
    out.sessionPayloadDownloadBytes = status.sessionPayloadDownloadBytes;
    out.totalUploaded = status.totalUploaded;
    out.totalSize = status.totalSize;
    out.numPeers = status.numPeers;
    out.numSeeds = status.numSeeds;
    out.isPaused = status.isPaused;
    out.isFinished = status.isFinished;
    out.isSeeding = status.isSeeding;
    out.isChecking = status.isChecking;
    out.isUploadMode = status.isUploadMode;
    out.storageErrorKind = status.storageErrorKind;
    out.storageErrorCode = status.storageErrorCode;
    out.storageErrorFileIndex = status.storageErrorFileIndex;
    out.files.reserve(static_cast<qsizetype>(status.files.size()));
    for (const auto& file : status.files)
        out.files.append(toBridgeFile(file));
    return out;
}

namespace {

    QList<TorrentEngineStatus> engineStatuses(const std::vector<TorrentStatus>& statuses)
    {
        // The engine's order is kept. statusSnapshot compares lists position by position, so
        // reordering here would look to it like a change of the task list.
        QList<TorrentEngineStatus> out;
        out.reserve(qsizetype(statuses.size()));
        for (const TorrentStatus& status : statuses)
            out.append(TorrentEngineStatus::fromTorrentStatus(LibtorrentEngineClient::toBridgeStatus(status)));
        return out;
    }

} // namespace

TorrentBridgePreview LibtorrentEngineClient::toBridgePreview(const TorrentPreview& preview)
{
    // Pad files are kept, so the length of this file list serves as the engine's file count when
    // priorities and renames are spread. TorrentFilePreview leaves the pads out afterwards.
    TorrentBridgePreview out;
    out.name = QString::fromStdString(preview.name);
    out.infoHash = QString::fromStdString(preview.infoHash);
    for (const auto& hash : preview.infoHashes)
        out.infoHashes.append(QString::fromStdString(hash));
    out.fileCount = preview.fileCount;
    out.totalSize = preview.totalSize;
    out.numPeers = preview.numPeers;
    out.numSeeds = preview.numSeeds;
    out.files.reserve(static_cast<qsizetype>(preview.files.size()));
    for (const auto& file : preview.files)
        out.files.append(toBridgeFile(file));
    return out;
}

QString LibtorrentEngineClient::swarmHealthText(qint64 seeds, qint64 peers)
{
    // The tests run from best to worst, and seeds are judged before peers. So 2 seeds give "Fair"
    // whatever the peers, 0 seeds with 5 peers also give "Fair", 0 seeds with 3 peers give "Poor",
    // and 0 with 0 gives "Dead".
    if (seeds >= 3)
        return QStringLiteral("Good");
    if (seeds >= 1)
        return QStringLiteral("Fair");
    // A negative seed count stands for not known and ends the judgement here: -1 seeds with 10
    // peers is "Unknown", not "Fair".
    if (seeds < 0)
        return QStringLiteral("Unknown");
    if (peers >= 5)
        return QStringLiteral("Fair");
    if (peers >= 1)
        return QStringLiteral("Poor");
    if (peers == 0)
        return QStringLiteral("Dead");
    // Reached only with 0 seeds and a negative peer count, where calling the swarm dead would
    // claim too much.
    return QStringLiteral("Unknown");
}

std::optional<TorrentSwarmDetails> LibtorrentEngineClient::swarmDetails(
    const std::optional<TorrentBridgePreview>& preview)
{
    // No preview gives no details at all, so the caller can tell silence from a swarm that
    // answered with zero seeds and peers.
    if (!preview)
        return std::nullopt;
    return TorrentSwarmDetails { preview->numPeers, preview->numSeeds,
        swarmHealthText(preview->numSeeds, preview->numPeers) };
}

std::optional<TorrentPreviewDetails> LibtorrentEngineClient::previewDetails(
    const std::optional<TorrentBridgePreview>& preview)
{
    if (!preview)
        return std::nullopt;
    // The same files, counts and sizes as a file preview: pad files left
    // out, nothing of them on disk yet.
    TorrentFilePreview files = TorrentFilePreview::fromTorrentPreview(*preview);
    TorrentPreviewDetails details;
    // Name, hashes and swarm counts come from the preview itself; only the file list and its
    // totals come from the filtered files, so the totals agree with the files shown.
    details.infoHash = preview->infoHash;
    details.infoHashes = preview->infoHashes;
    details.displayName = preview->name;
    details.fileCount = files.fileCount;
    details.totalSize = files.totalSize;
    details.peers = preview->numPeers;
    details.seeds = preview->numSeeds;
    details.healthText = swarmHealthText(preview->numSeeds, preview->numPeers);
    details.files = std::move(files.files);
    return details;
}

TorrentStorageMoveResult LibtorrentEngineClient::storageMoveResult(
    qint64 code, const std::optional<QString>& reportedSavePath, const QString& requestedSavePath)
{
    // The path the engine reports wins over the one asked for, because it says where the data is.
    // An empty report counts as none: code 2 with "" and a requested "/data" gives
    // completed("/data").
    const QString path = reportedSavePath && !reportedSavePath->isEmpty() ? *reportedSavePath : requestedSavePath;
    switch (code) {
    case 1:
        return TorrentStorageMoveResult::relocatedNeedsRecovery(path);
    case 2:
        return TorrentStorageMoveResult::completed(path);
    // Each code other than 1 and 2, unknown ones included, means not moved, and the path worked
    // out above is dropped.
    default:
        return TorrentStorageMoveResult::notMoved();
    }
}

// --- session ---------------------------------------------------------------------------

QCoro::Task<bool> LibtorrentEngineClient::startSession()
{
    // Taken out of the client so that the pool job captures the wrapper's address and not `this`;
    // the other pool calls below do the same. The client may then be destroyed while a job is
    // still running, but the wrapper may not.
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper] { return wrapper->startSession(); });
    const bool started = co_await call;
    co_return started;
}

QCoro::Task<> LibtorrentEngineClient::stopSession()
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper] { wrapper->stopSession(); });
    // The caller goes on only after the bridge's stopSession has returned, so later steps can
    // count on that call being over.
    co_await call;
}

QString LibtorrentEngineClient::version() const
{
    return QString::fromStdString(LibtorrentWrapper::getVersion());
}

// --- adding and removing ------------------------------------------------------------------

QCoro::Task<std::optional<TorrentEngineAddResult>> LibtorrentEngineClient::addTorrentFromFile(QString torrentFilePath,
    QString savePath, std::optional<QList<qint64>> filePriorities, std::optional<QStringList> fileRenames)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, path = torrentFilePath.toStdString(), save = savePath.toStdString(),
                                filePriorities, fileRenames]() mutable {
        // The extra read of the torrent file is made only when there is a list to spread, and on
        // the pool because it goes to the disk. If no preview comes back, the lists go to the
        // bridge as the caller gave them.
        if (filePriorities || fileRenames) {
            // The torrent's layout, read the way its preview was, tells where each listed file sits.
            if (const auto preview = wrapper->previewTorrentAtFilePath(path)) {
                const TorrentBridgePreview bridged = toBridgePreview(*preview);
                // Two views of one torrent meet here: the filtered files the caller's lists
                // follow, and the full count with pads that the engine indexes by.
                spreadAddLists(filePriorities, fileRenames, TorrentFilePreview::fromTorrentPreview(bridged).files,
                    bridged.files.size());
            }
        }
        // An out parameter for the bridge; it starts at 0, which is what is reported if the bridge
        // leaves it alone.
        int trackers = 0;
        const auto id
            = wrapper->addTorrentFromFile(path, save, toBridge(filePriorities), toBridge(fileRenames), &trackers);
        return addResult(id, trackers);
    });
    auto result = co_await call;
    co_return result;
}

QCoro::Task<std::optional<TorrentEngineAddResult>> LibtorrentEngineClient::addTorrentFromMagnet(QString magnetLink,
    QString savePath, std::optional<QList<qint64>> filePriorities, std::optional<QStringList> fileRenames)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // The link has no file list; the preview of the same torrent had one.
    if (filePriorities || fileRenames) {
        // Looked up before the pool job starts, on the caller's thread, which is also where
        // previewMagnetLink records layouts after its await. If this link has no remembered
        // layout, the lists are passed on unspread.
        if (const auto layout = magnetFileLayout(*magnetFileLayouts_, magnetLink))
            spreadAddLists(filePriorities, fileRenames, layout->files, layout->engineFileCount);
    }
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, link = magnetLink.toStdString(), save = savePath.toStdString(),
                                priorities = toBridge(filePriorities), renames = toBridge(fileRenames)] {
        int trackers = 0;
        const auto id = wrapper->addTorrentFromMagnet(link, save, priorities, renames, &trackers);
        return addResult(id, trackers);
    });
    auto result = co_await call;
    co_return result;
}

void LibtorrentEngineClient::setFileNamesDecidedHandler(FileNamesDecidedHandler handler)
{
    // An empty handler must clear the bridge's slot. Wrapped in the lambda below it would look
    // installed, and calling it would throw on the main thread.
    if (!handler) {
        wrapper_.setFileNamesDecidedHandler({});
        return;
    }
    // The bridge reports on its session queue; the handler hears of it on the
    // main thread, through the application object that lives there.
    wrapper_.setFileNamesDecidedHandler(
        [handler = std::move(handler)](const std::string& identifier, const std::vector<std::string>& renames) {
            // Everything is converted to Qt values on the reporting thread and captured by copy,
            // since the bridge's references end with this call.
            QStringList names;
            names.reserve(qsizetype(renames.size()));
            for (const std::string& name : renames)
                names.append(QString::fromStdString(name));
            const TorrentTaskID task(QString::fromStdString(identifier));
            // Without an application object there is no main thread to post to, and the report is
            // dropped. Qt::QueuedConnection keeps the handler from running inside the bridge's own
            // call, even when that happens on the main thread.
            if (QCoreApplication* application = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    application, [handler, task, names] { handler(task, names); }, Qt::QueuedConnection);
        });
}

QCoro::Task<std::optional<TorrentEngineAddResult>> LibtorrentEngineClient::addMagnetKeepingSaveFolderItems(
    QString magnetLink, QString savePath)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, link = magnetLink.toStdString(), save = savePath.toStdString()] {
        int trackers = 0;
        const auto id = wrapper->addMagnetKeepingSaveFolderItems(link, save, &trackers);
        return addResult(id, trackers);
    });
    auto result = co_await call;
    co_return result;
}

QCoro::Task<std::optional<TorrentEngineAddResult>> LibtorrentEngineClient::addTorrentWithResumeData(
    QByteArray resumeData, QString savePath, TorrentTaskID task)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, data = LibtorrentWrapper::Bytes(resumeData.begin(), resumeData.end()),
                                save = savePath.toStdString(), id = raw(task)] {
        const auto added = wrapper->addTorrentWithResumeData(data, save, id);
        // This bridge call gives no tracker count, so 0 is filled in.
        return addResult(added, 0);
    });
    auto result = co_await call;
    co_return result;
}

QCoro::Task<QList<TorrentResumeAddAnswer>> LibtorrentEngineClient::addTorrentsWithResumeData(
    QList<TorrentResumeAddition> additions)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, additions = std::move(additions)] {
        // The whole batch is one pool job and one bridge call, so the tasks do not each take a
        // trip through the pool.
        std::vector<LibtorrentWrapper::ResumeDataAddition> entries;
        entries.reserve(size_t(additions.size()));
        for (const TorrentResumeAddition& addition : additions) {
            entries.push_back({ LibtorrentWrapper::Bytes(addition.resumeData.begin(), addition.resumeData.end()),
                addition.savePath.toStdString(), raw(addition.task), toBridge(addition.filePriorities),
                toBridge(addition.fileRenames) });
        }
        const auto outcomes = wrapper->addTorrentsWithResumeData(entries);
        QList<TorrentResumeAddAnswer> answers;
        answers.reserve(qsizetype(outcomes.size()));
        // Answers keep the order of the bridge's outcomes. The deferred flag is copied next to the
        // add result, so a deferred entry can be told from one that merely has no result.
        for (const auto& outcome : outcomes)
            answers.append({ outcome.deferred, addResult(outcome.identifier, 0) });
        return answers;
    });
    auto result = co_await call;
    co_return result;
}

QCoro::Task<bool> LibtorrentEngineClient::removeTorrent(TorrentTaskID task, bool deleteFiles)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, id = raw(task), deleteFiles] { return wrapper->removeTorrent(id, deleteFiles); });
    const bool removed = co_await call;
    co_return removed;
}

// --- control ---------------------------------------------------------------------------------

QCoro::Task<> LibtorrentEngineClient::pauseTorrent(TorrentTaskID task)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, id = raw(task)] { wrapper->pauseTorrent(id); });
    co_await call;
}

QCoro::Task<> LibtorrentEngineClient::resumeTorrent(TorrentTaskID task)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, id = raw(task)] { wrapper->resumeTorrent(id); });
    co_await call;
}

QCoro::Task<> LibtorrentEngineClient::resumeTorrentUntilChecked(TorrentTaskID task)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, id = raw(task)] { wrapper->resumeTorrentUntilChecked(id); });
    co_await call;
}

QCoro::Task<> LibtorrentEngineClient::controlTorrents(QList<TorrentControlRequest> requests)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Built before the pool job in the order of the requests; the bridge gets the whole list in
    // one call.
    std::vector<LibtorrentWrapper::ControlRequest> entries;
    entries.reserve(size_t(requests.size()));
    for (const TorrentControlRequest& request : requests) {
        // Pause and Resume are tested by name, and any other action becomes resumeUntilChecked. An
        // action added to the enum needs a branch here.
        const auto action = request.action == TorrentControlAction::Pause ? LibtorrentWrapper::ControlAction::pause
            : request.action == TorrentControlAction::Resume              ? LibtorrentWrapper::ControlAction::resume
                                                             : LibtorrentWrapper::ControlAction::resumeUntilChecked;
        entries.push_back({ raw(request.task), action });
    }
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, entries = std::move(entries)] { wrapper->controlTorrents(entries); });
    co_await call;
}

QCoro::Task<bool> LibtorrentEngineClient::forceRecheck(TorrentTaskID task)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, id = raw(task)] { return wrapper->forceRecheckTorrent(id); });
    const bool started = co_await call;
    co_return started;
}

QCoro::Task<bool> LibtorrentEngineClient::retryConnection(TorrentTaskID task)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, id = raw(task)] { return wrapper->retryConnectionForTorrent(id); });
    const bool retried = co_await call;
    co_return retried;
}

QCoro::Task<bool> LibtorrentEngineClient::clearStorageErrorAfterVolumeReconnect(TorrentTaskID task)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached(
        [wrapper, id = raw(task)] { return wrapper->clearStorageErrorAfterVolumeReconnectForTorrent(id); });
    const bool cleared = co_await call;
    co_return cleared;
}

bool LibtorrentEngineClient::clearRecoverableStorageError(const TorrentTaskID& task)
{
    // Runs on the caller's thread and answers at once, unlike the awaited calls above, so the
    // caller waits as long as the bridge takes. The rate limit setters below work the same way.
    return wrapper_.clearRecoverableStorageErrorForTorrent(raw(task));
}

void LibtorrentEngineClient::setGlobalDownloadRateLimit(qint64 bytesPerSecond)
{
    wrapper_.setGlobalDownloadRateLimit(bytesPerSecond);
}

void LibtorrentEngineClient::setGlobalUploadRateLimit(qint64 bytesPerSecond)
{
    wrapper_.setGlobalUploadRateLimit(bytesPerSecond);
}

bool LibtorrentEngineClient::setTorrentDownloadRateLimit(const TorrentTaskID& task, qint64 bytesPerSecond)
{
    return wrapper_.setTorrentDownloadRateLimit(raw(task), bytesPerSecond);
}

bool LibtorrentEngineClient::setTorrentUploadRateLimit(const TorrentTaskID& task, qint64 bytesPerSecond)
{
    return wrapper_.setTorrentUploadRateLimit(raw(task), bytesPerSecond);
}

// --- status ----------------------------------------------------------------------------------

QCoro::Task<QList<TorrentEngineStatus>> LibtorrentEngineClient::statuses()
{
    // Asks for the full list each time and leaves the status cache alone, so calling it does not
    // move the revision that statusSnapshot reports.
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper] { return engineStatuses(wrapper->getAllTorrentStatus()); });
    auto result = co_await call;
    co_return result;
}

QCoro::Task<TorrentEngineStatusSnapshot> LibtorrentEngineClient::statusSnapshot()
{
    // The bridge's answer in Qt form. When isComplete is true the list is the whole set of
    // torrents; otherwise it holds only those to add or update.
    struct Changes {
        bool isComplete = false;
        QList<TorrentEngineStatus> statuses;
    };
    LibtorrentWrapper* wrapper = &wrapper_;
    // Held by the coroutine itself, so the cache outlives the client if that goes away during the
    // wait.
    const std::shared_ptr<StatusCache> cache = statusCache_;
    // Converted where the bridge answers, so the main thread only files them.
    CompletionAwaiter<Changes> awaiter([wrapper](std::function<void(Changes)> resume) {
        wrapper->requestTorrentStatusChanges(
            [resume = std::move(resume)](LibtorrentWrapper::TorrentStatusChanges changes) {
                Changes converted;
                converted.isComplete = changes.isComplete;
                converted.statuses = engineStatuses(changes.statuses);
                resume(std::move(converted));
            });
    });
    Changes changes = co_await awaiter;
    // Read after the wait, because another snapshot may have changed the cache meanwhile. From
    // here to the end there is no further await, so the update can't interleave with another one
    // on the same thread.
    const quint64 before = cache->revision;
    // Whether the changes since `before` are the statuses of `changedIDs` only.
    bool sameTorrents = cache->revision > 0;
    QSet<TorrentTaskID> changedIDs;
    if (changes.isComplete) {
        // A complete answer equal to the cache changes nothing and leaves the revision where it
        // is.
        if (changes.statuses != cache->statuses) {
            // A different length means torrents came or went, so a list of changed ids could not
            // describe the step.
            if (changes.statuses.size() != cache->statuses.size())
                sameTorrents = false;
            for (qsizetype i = 0; sameTorrents && i < changes.statuses.size(); ++i) {
                const TorrentEngineStatus& status = changes.statuses.at(i);
                const TorrentEngineStatus& known = cache->statuses.at(i);
                // Another id at the same place means a different set or order. The loop then
                // stops, and the ids gathered so far are not handed out.
                if (status.id != known.id)
                    sameTorrents = false;
                else if (status != known)
                    changedIDs.insert(status.id);
            }
            cache->statuses = std::move(changes.statuses);
            // Rebuilt from scratch, since a complete list may have moved, added or dropped
            // entries. The index must match the list's positions, as partial updates find their
            // entry through it.
            cache->indexByID.clear();
            cache->indexByID.reserve(cache->statuses.size());
            for (qsizetype i = 0; i < cache->statuses.size(); ++i)
                cache->indexByID.insert(cache->statuses.at(i).id, i);
            ++cache->revision;
        }
    } else {
        // A partial answer can add and update but not remove: cached entries it does not mention
        // stay as they are. Removed torrents leave the cache through a complete answer.
        for (TorrentEngineStatus& status : changes.statuses) {
            const auto known = cache->indexByID.constFind(status.id);
            if (known == cache->indexByID.cend()) {
                sameTorrents = false;
                // The size before the append is the position the new entry will take, so this line
                // must come before the append.
                cache->indexByID.insert(status.id, cache->statuses.size());
                cache->statuses.append(std::move(status));
            } else if (cache->statuses.at(*known) != status) {
                // The id is noted before the status is moved into the cache on the next line.
                changedIDs.insert(status.id);
                cache->statuses[*known] = std::move(status);
            }
        }
        // A partial answer that repeats known values leaves the revision unchanged, so callers can
        // skip work when it is the same as last time.
        if (!sameTorrents || !changedIDs.isEmpty())
            ++cache->revision;
    }
    TorrentEngineStatusSnapshot snapshot;
    // Qt's containers share their data until written to, so these copies are cheap and later cache
    // updates do not alter a snapshot already handed out.
    snapshot.statuses = cache->statuses;
    snapshot.revision = cache->revision;
    if (sameTorrents) {
        // Lets a caller that holds revision `changesSince` refresh only the listed ids. With
        // revision 5 and one changed status, the snapshot has revision 6, changesSince 5 and one
        // id. If a torrent was added instead, both fields stay unset and the caller must take the
        // whole list.
        snapshot.changesSince = before;
        snapshot.changedIDs = std::move(changedIDs);
    }
    snapshot.indexByID = cache->indexByID;
    co_return snapshot;
}

QCoro::Task<std::optional<TorrentEngineStatus>> LibtorrentEngineClient::status(TorrentTaskID task)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, id = raw(task)]() -> std::optional<TorrentEngineStatus> {
        const auto status = wrapper->getTorrentStatus(id);
        // The bridge has no status for this id, which the caller sees as none and not as an empty
        // status.
        if (!status)
            return std::nullopt;
        return TorrentEngineStatus::fromTorrentStatus(toBridgeStatus(*status));
    });
    auto result = co_await call;
    co_return result;
}

QCoro::Task<QStringList> LibtorrentEngineClient::downloadFilePaths(TorrentTaskID task)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, id = raw(task)] {
        QStringList out;
        for (const auto& path : wrapper->downloadFilePathsForTorrent(id))
            out.append(QString::fromStdString(path));
        return out;
    });
    auto result = co_await call;
    co_return result;
}

// --- timed requests ----------------------------------------------------------------------------

QCoro::Task<bool> LibtorrentEngineClient::resetSavePathForRecheck(
    TorrentTaskID task, QString savePath, CancellationToken cancellation)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Copied out with the wrapper's address, so the request needs nothing more from the client.
    const double timeout = timeouts_.savePathReset;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runTimed<bool>(wrapper, std::move(cancellation),
        [wrapper, id = raw(task), path = savePath.toStdString(), timeout](std::function<void(bool)> resume) {
            return wrapper->resetTorrentSavePathForRecheck(id, path, timeout, std::move(resume));
        });
    const bool reset = co_await call;
    co_return reset;
}

QCoro::Task<TorrentStorageMoveResult> LibtorrentEngineClient::moveTorrentStorage(
    TorrentTaskID task, QString savePath, CancellationToken cancellation)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    const double timeout = timeouts_.storageMove;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runTimed<TorrentStorageMoveResult>(wrapper, std::move(cancellation),
        [wrapper, id = raw(task), savePath, timeout](std::function<void(TorrentStorageMoveResult)> resume) {
            return wrapper->moveTorrentToSavePath(id, savePath.toStdString(), timeout,
                [resume = std::move(resume), savePath](int code, std::optional<std::string> actual) {
                    // The bridge's answer is turned into a move result on the thread it arrives
                    // on; the requested path is captured as well, as the fallback when no path is
                    // reported.
                    std::optional<QString> reported;
                    if (actual)
                        reported = QString::fromStdString(*actual);
                    resume(storageMoveResult(code, reported, savePath));
                });
        });
    auto result = co_await call;
    co_return result;
}

QCoro::Task<bool> LibtorrentEngineClient::setFilePriorities(
    TorrentTaskID task, QList<qint64> filePriorities, CancellationToken cancellation)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    const double timeout = timeouts_.filePriorities;
    // The caller's list follows the task's own file list; the engine's also
    // holds the pad files, which keep the priority they have.
    auto layout = runDetached([wrapper, id = raw(task), filePriorities] {
        // The engine's current priorities are the base that the caller's list is laid over. With
        // engine priorities 4, 4, 1, a pad at index 1 and a caller's list of 0, 7, the outcome is
        // 0, 4, 7.
        QList<qint64> engine;
        for (const std::int64_t priority : wrapper->filePrioritiesForTorrent(id))
            engine.append(priority);
        TorrentImportFileEntries files;
        // When the task has no status the file list stays empty, and there is nothing to match the
        // caller's entries to.
        if (const auto status = wrapper->getTorrentStatus(id))
            files = TorrentEngineStatus::fromTorrentStatus(toBridgeStatus(*status)).files;
        const QList<qint64> spread = filePrioritiesByFileIndex(filePriorities, files, engine);
        return std::vector<std::int64_t>(spread.begin(), spread.end());
    });
    // This first step is a plain pool call; the cancellation token and the time-out are applied
    // only to the request below.
    std::vector<std::int64_t> priorities = co_await layout;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runTimed<bool>(wrapper, std::move(cancellation),
        [wrapper, id = raw(task), priorities = std::move(priorities), timeout](std::function<void(bool)> resume) {
            return wrapper->setFilePrioritiesForTorrent(id, priorities, timeout, std::move(resume));
        });
    const bool updated = co_await call;
    co_return updated;
}

QCoro::Task<std::optional<QByteArray>> LibtorrentEngineClient::resumeData(
    TorrentTaskID task, CancellationToken cancellation)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    const double timeout = timeouts_.resumeData;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runTimed<std::optional<QByteArray>>(wrapper, std::move(cancellation),
        [wrapper, id = raw(task), timeout](std::function<void(std::optional<QByteArray>)> resume) {
            // Bytes are converted on the thread that delivers them, and a missing answer is passed
            // on as none.
            return wrapper->getResumeData(id, timeout,
                [resume = std::move(resume)](std::optional<LibtorrentWrapper::Bytes> bytes) { resume(toQt(bytes)); });
        });
    auto data = co_await call;
    co_return data;
}

QCoro::Task<QList<std::optional<QByteArray>>> LibtorrentEngineClient::resumeDataForTasks(
    QList<TorrentTaskID> tasks, CancellationToken cancellation)
{
    using Answers = QList<std::optional<QByteArray>>;
    // Nothing to ask, so the bridge is left out and the caller gets an empty list at once.
    if (tasks.isEmpty())
        co_return Answers {};
    LibtorrentWrapper* wrapper = &wrapper_;
    const double timeout = timeouts_.resumeData;
    std::vector<std::string> hashes;
    hashes.reserve(size_t(tasks.size()));
    for (const TorrentTaskID& task : tasks)
        hashes.push_back(raw(task));
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runTimedOperations<Answers>(wrapper, std::move(cancellation),
        [wrapper, hashes = std::move(hashes), timeout](std::function<void(Answers)> resume) {
            // Returns several operation identifiers but answers them all through one callback.
            // That is why the general form is used here: a cancel has to name each of them.
            return wrapper->getResumeDataForTorrents(hashes, timeout,
                [resume = std::move(resume)](std::vector<std::optional<LibtorrentWrapper::Bytes>> all) {
                    Answers answers;
                    answers.reserve(qsizetype(all.size()));
                    // A torrent without data keeps its place as none, so the answers stay in line
                    // with the bridge's list instead of closing up.
                    for (const auto& bytes : all)
                        answers.append(toQt(bytes));
                    resume(std::move(answers));
                });
        });
    auto answers = co_await call;
    co_return answers;
}

// --- previews ------------------------------------------------------------------------------------

QCoro::Task<std::optional<TorrentFilePreview>> LibtorrentEngineClient::previewTorrentFile(
    QString torrentFilePath, CancellationToken cancellation)
{
    // A caller that has already given up costs no pool job and no disk read.
    if (cancellation.isCancelled())
        co_return std::nullopt;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([reader = filePreviewReader_, path = torrentFilePath] { return reader(path); });
    auto preview = co_await call;
    // The read cannot be stopped halfway; a caller that gave up meanwhile gets none.
    if (cancellation.isCancelled())
        co_return std::nullopt;
    co_return preview;
}

namespace {

    // Awaits one of the bridge's network previews. The bridge answers once, by
    // the time-out at the latest, on whatever thread it likes; the awaiter
    // brings its copied answer back to the caller's thread.
    QCoro::Task<std::optional<TorrentBridgePreview>> awaitNetworkPreview(
        std::function<void(LibtorrentWrapper::PreviewCompletion)> start)
    {
        using Result = std::optional<TorrentBridgePreview>;
        CompletionAwaiter<Result> awaiter([start = std::move(start)](std::function<void(Result)> resume) {
            // The preview is copied into Qt values inside the bridge's callback. There is no
            // cancellation here, so a caller waits until the bridge answers.
            start([resume = std::move(resume)](std::optional<TorrentPreview> preview) {
                Result copied;
                if (preview)
                    copied = LibtorrentEngineClient::toBridgePreview(*preview);
                resume(std::move(copied));
            });
        });
        auto result = co_await awaiter;
        co_return result;
    }

} // namespace

QCoro::Task<std::optional<TorrentSwarmDetails>> LibtorrentEngineClient::previewTorrentSwarm(
    QString torrentFilePath, double timeoutSeconds)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    auto call = awaitNetworkPreview(
        [wrapper, path = torrentFilePath.toStdString(), timeoutSeconds](LibtorrentWrapper::PreviewCompletion done) {
            wrapper->previewTorrentSwarmAtFilePath(path, timeoutSeconds, std::move(done));
        });
    // A result without a preview becomes none in swarmDetails, which the caller can take as no
    // answer within the time given.
    const auto preview = co_await call;
    co_return swarmDetails(preview);
}

QCoro::Task<std::optional<TorrentPreviewDetails>> LibtorrentEngineClient::previewMagnetLink(
    QString magnetLink, double timeoutSeconds)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Held apart from the client, which need not outlive a preview still in flight.
    std::shared_ptr<MagnetFileLayouts> layouts = magnetFileLayouts_;
    auto call = awaitNetworkPreview(
        [wrapper, link = magnetLink.toStdString(), timeoutSeconds](LibtorrentWrapper::PreviewCompletion done) {
            wrapper->previewMagnetLink(link, timeoutSeconds, std::move(done));
        });
    const auto preview = co_await call;
    // Remembered for a later addTorrentFromMagnet, which needs the engine's file layout to place
    // the user's choices. The full preview is recorded, because previewDetails leaves the pad
    // files out. A preview that failed records nothing.
    if (preview)
        rememberMagnetFileLayout(*layouts, *preview);
    co_return previewDetails(preview);
}

// --- streaming -----------------------------------------------------------------------------------

QCoro::Task<std::optional<TorrentStreamFileDescriptor>> LibtorrentEngineClient::streamFileDescriptor(
    TorrentTaskID task, QString relativePath)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, id = raw(task),
                                path = relativePath.toStdString()]() -> std::optional<TorrentStreamFileDescriptor> {
        const auto descriptor = wrapper->streamFileDescriptorForTorrent(id, path);
        // No descriptor from the bridge, for whatever reason, reaches the caller as none.
        if (!descriptor)
            return std::nullopt;
        return TorrentStreamFileDescriptor { descriptor->fileIndex, QString::fromStdString(descriptor->relativePath),
            QString::fromStdString(descriptor->absolutePath), descriptor->size };
    });
    auto result = co_await call;
    co_return result;
}

QCoro::Task<bool> LibtorrentEngineClient::prioritizeStreamingRange(
    TorrentTaskID task, qint64 fileIndex, qint64 offset, qint64 length)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, id = raw(task), fileIndex, offset, length] {
        // The file index is the bridge's, as found in the descriptor from streamFileDescriptor,
        // and not a position in a list that leaves out pad files.
        return wrapper->prioritizeStreamingRangeForTorrent(id, fileIndex, offset, length);
    });
    const bool applied = co_await call;
    co_return applied;
}

QCoro::Task<qint64> LibtorrentEngineClient::contiguousStreamingBytesAvailable(
    TorrentTaskID task, qint64 fileIndex, qint64 offset, qint64 length)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, id = raw(task), fileIndex, offset, length] {
        return static_cast<qint64>(wrapper->contiguousStreamingBytesAvailableForTorrent(id, fileIndex, offset, length));
    });
    const qint64 available = co_await call;
    co_return available;
}

QCoro::Task<QList<TorrentStreamByteRange>> LibtorrentEngineClient::downloadedStreamingRanges(
    TorrentTaskID task, qint64 fileIndex)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, id = raw(task), fileIndex] {
        QList<TorrentStreamByteRange> out;
        // Ranges are copied with the bridge's start and end and in its order; nothing is merged or
        // sorted here.
        for (const auto& range : wrapper->downloadedStreamingRangesForTorrent(id, fileIndex))
            out.append(TorrentStreamByteRange { range.start, range.end });
        return out;
    });
    auto result = co_await call;
    co_return result;
}

QCoro::Task<> LibtorrentEngineClient::clearStreamingPriorities(TorrentTaskID task)
{
    LibtorrentWrapper* wrapper = &wrapper_;
    // Named: GCC 12 destroys a temporary awaited task twice.
    auto call = runDetached([wrapper, id = raw(task)] { wrapper->clearStreamingPrioritiesForTorrent(id); });
    co_await call;
}

} // namespace vx

namespace vx {

TorrentEngineSubscription LibtorrentEngineClient::subscribeToStreamingPiecesFinished(
    StreamingPiecesFinishedHandler handler)
{
    // Only the reported set and the posted flag are used under the lock. The handler map, the key
    // counter and the installed flag are not, and deliveries read the map on the application's
    // thread, so subscribing and ending a subscription belong on that thread too.
    const auto subscribers = streamingPieceSubscribers_;
    // An empty handler gets an empty subscription and does not cause the bridge handler to be
    // installed.
    if (!handler)
        return {};
    if (!subscribers->bridgeHandlerInstalled) {
        // Set before the pool job has run, so a second subscriber arriving meanwhile does not
        // install another handler. It stays set when the last subscriber leaves; the client's
        // destructor clears the bridge's slot.
        subscribers->bridgeHandlerInstalled = true;
        // Reports arrive on the main queue or the session queue; either way one
        // delivery is posted for everything reported until it runs. The handler
        // holds the subscribers weakly, so it may outlive this client; it is
        // installed from the pool, as the session queue may be busy.
        std::weak_ptr<StreamingPieceSubscribers> weak = subscribers;
        LibtorrentWrapper::StreamingPiecesFinishedHandler bridgeHandler = [weak](std::vector<std::string> identifiers) {
            const auto subscribers = weak.lock();
            QCoreApplication* application = QCoreApplication::instance();
            // Either the client is gone or the application object is; in both cases nobody is left
            // to tell.
            if (!subscribers || !application)
                return;
            {
                std::lock_guard lock(subscribers->lock);
                for (const std::string& identifier : identifiers)
                    subscribers->reported.insert(QString::fromStdString(identifier));
                // The old value tells whether a delivery is already waiting; if so, it will pick
                // up the identifiers just added. Three reports before the main thread gets its
                // turn thus cause one post and one call for each handler.
                if (std::exchange(subscribers->deliveryPosted, true))
                    return;
            }
            QMetaObject::invokeMethod(
                application,
                [weak] {
                    // Locked anew, since the client may have been destroyed between the post and
                    // this turn of the event loop.
                    const auto subscribers = weak.lock();
                    if (!subscribers)
                        return;
                    QList<TorrentTaskID> tasks;
                    {
                        // The set is emptied and the flag reset under one lock, so a report that
                        // comes later posts a new delivery and is not lost. The lock is released
                        // before any handler runs, so handlers do not hold up the bridge's
                        // reports.
                        std::lock_guard lock(subscribers->lock);
                        for (const QString& identifier : std::as_const(subscribers->reported))
                            tasks.append(TorrentTaskID(identifier));
                        subscribers->reported.clear();
                        subscribers->deliveryPosted = false;
                    }
                    // A handler may unsubscribe itself or others: call the ones
                    // still subscribed when their turn comes.
                    std::vector<quint64> keys;
                    // The keys are copied because the map may change during the calls. A handler
                    // added by another handler is not in this copy and first hears of the next
                    // delivery.
                    for (const auto& [key, handler] : subscribers->handlers)
                        keys.push_back(key);
                    for (const quint64 key : keys) {
                        const auto found = subscribers->handlers.find(key);
                        if (found == subscribers->handlers.end())
                            continue;
                        // Called through a copy: a handler that ends its own subscription erases
                        // its map entry, which would otherwise destroy the function while it runs.
                        const StreamingPiecesFinishedHandler call = found->second;
                        call(tasks);
                    }
                },
                Qt::QueuedConnection);
        };
        LibtorrentWrapper* wrapper = &wrapper_;
        (void)QtConcurrent::run(QThreadPool::globalInstance(), [wrapper, bridgeHandler = std::move(bridgeHandler)] {
            // Pieces reported before this job has run do not reach the subscribers, although the
            // subscription has already been handed back.
            wrapper->setStreamingPiecesFinishedHandler(bridgeHandler);
        });
    }
    // Keys only count up and are not reused, so ending an old subscription can't remove a newer
    // handler.
    const quint64 key = subscribers->nextKey++;
    subscribers->handlers.emplace(key, std::move(handler));
    // Weak, so a subscription may outlive the client and then ends without doing anything.
    std::weak_ptr<StreamingPieceSubscribers> weak = subscribers;
    return TorrentEngineSubscription([weak, key] {
        if (const auto subscribers = weak.lock())
            subscribers->handlers.erase(key);
    });
}

} // namespace vx
