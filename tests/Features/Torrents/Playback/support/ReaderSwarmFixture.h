#pragma once

// The byte-range reader over the real engine client and bridge, beside
// loopback seeders, with a recording layer between reader and client.

#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"
#include "Features/Torrents/Playback/TorrentPlaybackByteRangeReader.h"
#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"

#include "BridgeSwarmFixture.h"
#include "WrapperTestAccess.h"
#include "support/ForwardingEngineClient.h"
#include "support/TestSandbox.h"

#include <QFile>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <type_traits>
#include <variant>

namespace vx::test {

// Records the streaming calls the reader makes ("push <offset> <length>",
// "clear") and refuses the priority ranges that start at `refusedOffset`.
class RecordingStreamingEngine final : public ForwardingEngineClient {
public:
    using ForwardingEngineClient::ForwardingEngineClient;

    QStringList calls;
    std::optional<qint64> refusedOffset;

    QCoro::Task<bool> prioritizeStreamingRange(
        TorrentTaskID task, qint64 fileIndex, qint64 offset, qint64 length) override
    {
        calls.append(QStringLiteral("push %1 %2").arg(offset).arg(length));
        if (refusedOffset && *refusedOffset == offset)
            co_return false;
        auto call = inner_.prioritizeStreamingRange(std::move(task), fileIndex, offset, length);
        const bool applied = co_await call;
        co_return applied;
    }
    QCoro::Task<> clearStreamingPriorities(TorrentTaskID task) override
    {
        calls.append(QStringLiteral("clear"));
        return inner_.clearStreamingPriorities(std::move(task));
    }
    int count(const QString& prefix) const
    {
        return int(
            std::count_if(calls.begin(), calls.end(), [&](const QString& call) { return call.startsWith(prefix); }));
    }
};

// How a reader operation ended: its value, or the name of what it threw
// ("cancelled", a playback error's name, "system:<errno>").
template <class T> struct ReaderOutcome {
    bool finished = false;
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
    QString failure;
    std::chrono::steady_clock::time_point at;
};

inline QString failureName(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TorrentPlaybackCancelled&) {
        return QStringLiteral("cancelled");
    } catch (const TorrentPlaybackException& exception) {
        return playbackErrorName(exception.error());
    } catch (const std::system_error& exception) {
        return QStringLiteral("system:%1").arg(exception.code().value());
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

// Drives a reader operation on the main loop without awaiting it.
template <class T> class ReaderCall {
public:
    explicit ReaderCall(QCoro::Task<T> task)
        : outcome_(std::make_shared<ReaderOutcome<T>>())
    {
        driver_.emplace(drive(std::move(task), outcome_));
    }
    bool finished() const { return outcome_->finished; }
    bool await(std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        return waitUntil([outcome = outcome_] { return outcome->finished; }, timeout);
    }
    const ReaderOutcome<T>& outcome() const { return *outcome_; }

private:
    static QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<ReaderOutcome<T>> outcome)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                outcome->value.emplace();
            } else {
                outcome->value.emplace(co_await task);
            }
        } catch (...) {
            outcome->failure = failureName(std::current_exception());
        }
        outcome->at = std::chrono::steady_clock::now();
        outcome->finished = true;
    }
    std::shared_ptr<ReaderOutcome<T>> outcome_;
    std::optional<QCoro::Task<>> driver_;
};

template <class T>
ReaderOutcome<T> finish(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    ReaderCall<T> call(std::move(task));
    EXPECT_TRUE(call.await(timeout)) << "the reader never answered";
    return call.outcome();
}

class ReaderSwarmFixture : public BridgeSwarmFixture {
protected:
    using Access = LibtorrentWrapperTestAccess;
    static constexpr int kPiece = 64 * 1024;

    void SetUp() override
    {
        // Also on ::1, so a second seeder there can be reached (libtorrent
        // keeps one connection per peer address).
        LibtorrentSessionProfile profile = LibtorrentSessionProfile::loopbackTesting();
        profile.listenInterfaces = "127.0.0.1:0,[::1]:0";
        wrapper.setSessionProfile(profile);
        BridgeSwarmFixture::SetUp();
        // Finished pieces reach the client on the main loop, as in the application.
        wrapper.setMainQueueExecutor(postToQtMainThread);
    }

    template <class T> auto runTask(QCoro::Task<T> task)
    {
        auto outcome = finish(std::move(task));
        EXPECT_TRUE(outcome.failure.isEmpty()) << outcome.failure.toStdString();
        return outcome.value;
    }

    // A torrent over "<name>/movie.bin" (`size` bytes) and "<name>/extras.bin"
    // (1 MiB), v1 with 64 KiB pieces, made over files written here.
    MadeTorrent makeMovie(const std::string& name, std::int64_t size)
    {
        const std::filesystem::path folder = work / ("given-" + name) / name;
        writePayloadFile(folder / "movie.bin", size, name + "/movie");
        writePayloadFile(folder / "extras.bin", 1 << 20, name + "/extras");
        return makeTorrentOverFiles(work, folder, { .name = name, .layout = TorrentLayout::v1, .pieceSize = kPiece });
    }

    // A torrent over "<name>/movie.bin" holding `bytes`, v1 with 64 KiB pieces.
    MadeTorrent makeMovieOf(const std::string& name, const QByteArray& bytes)
    {
        const std::filesystem::path folder = work / ("given-" + name) / name;
        std::filesystem::create_directories(folder);
        QFile file(QString::fromStdString((folder / "movie.bin").string()));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        file.close();
        return makeTorrentOverFiles(work, folder, { .name = name, .layout = TorrentLayout::v1, .pieceSize = kPiece });
    }

    // Adds the torrent into `savePath` with these file priorities, starts it
    // and takes the descriptor of `file` in the torrent's folder.
    void addStarted(const MadeTorrent& torrent, const QList<qint64>& priorities, const QString& file)
    {
        const auto added = runTask(client.addTorrentFromFile(QString::fromStdString(torrent.torrentFile.string()),
            QString::fromStdString(savePath.string()), priorities, std::nullopt));
        ASSERT_TRUE(added && *added);
        task = (*added)->id;
        id = task.rawValue.toStdString();
        runTask(client.resumeTorrent(task));
        const auto found
            = runTask(client.streamFileDescriptor(task, QString::fromStdString(torrent.name) + u'/' + file));
        ASSERT_TRUE(found && *found);
        descriptor = **found;
    }

    // Puts a copy of the torrent's `file` that holds only its first piece
    // (zeros after it) where the add helpers save it (`work/save-<name>`): the
    // engine's check finds that piece verified and nothing else. The file
    // starts on a piece boundary.
    void placeFirstPieceOnly(const MadeTorrent& torrent, const std::string& file)
    {
        const QByteArray whole = readAll(QString::fromStdString((torrent.payloadRoot / torrent.name / file).string()));
        ASSERT_GT(whole.size(), kPiece);
        QByteArray partial(whole.size(), '\0');
        std::copy_n(whole.constData(), kPiece, partial.data());
        const std::filesystem::path target = work / ("save-" + torrent.name) / torrent.name / file;
        std::filesystem::create_directories(target.parent_path());
        QFile copy(QString::fromStdString(target.string()));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        ASSERT_EQ(copy.write(partial), partial.size());
    }

    // Adds the torrent with extras.bin deselected, started, and makes the
    // reader over movie.bin.
    void addAndOpen(const MadeTorrent& torrent, TorrentPlaybackReadConfiguration configuration = {},
        TorrentPlaybackReaderTimings timings = {})
    {
        savePath = work / ("save-" + torrent.name);
        QList<qint64> priorities;
        for (const std::string& path : torrent.realFiles())
            priorities.append(std::filesystem::path(path).filename() == "movie.bin" ? 4 : 0);
        addStarted(torrent, priorities, QStringLiteral("movie.bin"));
        if (HasFatalFailure())
            return;
        original = readAll(QString::fromStdString((torrent.payloadRoot / torrent.name / "movie.bin").string()));
        ASSERT_EQ(original.size(), descriptor.size);
        baseline = Access::piecePriorities(wrapper, id);
        reader = std::make_unique<TorrentPlaybackByteRangeReader>(descriptor, engine, task, configuration, timings);
    }

    // The seeder is also remembered as a peer the torrent reached, as one found
    // by a tracker would be: the bridge's retries after the file check start
    // over from the remembered peers, and a peer handed over while the check
    // still ran may not have been tried yet when a retry clears the list.
    void connectTo(LoopbackSeeder& source, const char* address = "127.0.0.1")
    {
        const lt::tcp::endpoint endpoint(lt::make_address(address), std::uint16_t(source.listenPort()));
        Access::rememberPeerEndpoint(wrapper, id, endpoint, false);
        Access::connectPeer(wrapper, id, endpoint);
    }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool havePieces(qint64 offset, qint64 length)
    {
        const lt::torrent_handle handle = Access::handleOf(wrapper, id);
        const auto first = static_cast<int>((fileOffset() + offset) / kPiece);
        const auto last = static_cast<int>((fileOffset() + offset + length - 1) / kPiece);
        for (int piece = first; piece <= last; ++piece) {
            if (!handle.have_piece(lt::piece_index_t { piece }))
                return false;
        }
        return true;
    }
    qint64 fileOffset()
    {
        return Access::handleOf(wrapper, id)
            .torrent_file()
            ->files()
            .file_offset(lt::file_index_t { int(descriptor.fileIndex) });
    }
    std::filesystem::path moviePath() const { return descriptor.absolutePath.toStdString(); }

    LibtorrentEngineClient client { wrapper };
    RecordingStreamingEngine engine { client };
    std::filesystem::path savePath;
    TorrentTaskID task;
    std::string id;
    TorrentStreamFileDescriptor descriptor;
    QByteArray original;
    std::vector<int> baseline;
    std::unique_ptr<TorrentPlaybackByteRangeReader> reader;
};

} // namespace vx::test
