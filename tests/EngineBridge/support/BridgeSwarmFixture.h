#pragma once

// A bridge on its loopback profile beside a loopback tracker and seeder, in a
// temporary folder of its own, with the waits the engine suites share.

#include "EngineBridge/LibtorrentWrapper.h"
#include "EngineBridge/StorageErrorKind.h"
#include "EngineBridge/TorrentStatus.h"

#include "BridgeTestSupport.h"
#include "LoopbackSwarm.h"
#include "LoopbackTracker.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <libtorrent/session.hpp>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vx::test {

// What a storage move reported: its result code and the path it gave.
struct MoveAnswer {
    int code = -1;
    std::optional<std::string> path;
};

// Every answer one request got, so a second answer shows too.
template <class T> class Answers {
public:
    void add(T value)
    {
        std::lock_guard lock(mutex_);
        values_.push_back(std::move(value));
    }
    std::size_t count() const
    {
        std::lock_guard lock(mutex_);
        return values_.size();
    }
    T first() const
    {
        std::lock_guard lock(mutex_);
        return values_.front();
    }

private:
    mutable std::mutex mutex_;
    std::vector<T> values_;
};

class BridgeSwarmFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(wrapper.startSession()); }

    // Made in the work folder, announced to the tracker and seeded; returns
    // once the seeder is known to the tracker.
    MadeTorrent makeSeeded(TorrentSpec spec)
    {
        spec.trackers = { tracker.announceURL() };
        MadeTorrent torrent = makeTorrent(work, spec);
        seeder.seed(torrent);
        EXPECT_TRUE(pollUntil([&] {
            return tracker.peerCount(torrent.v1Hex) + tracker.peerCount(torrent.v2TruncatedHex) > 0;
        })) << "the seeder never announced";
        return torrent;
    }

    bool waitFinished(const std::string& id, std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        return pollUntil(
            [&] {
                const auto status = wrapper.getTorrentStatus(id);
                return status && status->isFinished && !status->isChecking;
            },
            timeout);
    }

    // A complete local copy, checked and finished, without a swarm.
    std::string addFinished(const MadeTorrent& torrent, const std::filesystem::path& savePath)
    {
        namespace fs = std::filesystem;
        fs::create_directories(savePath);
        fs::copy(torrent.payloadRoot, savePath, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        const auto id = wrapper.addTorrentWithResumeData(
            resumeDataForCompletePayload(torrent, savePath), savePath.string(), torrent.nativeId);
        EXPECT_TRUE(id);
        wrapper.resumeTorrent(*id);
        EXPECT_TRUE(waitFinished(*id));
        return *id;
    }

    std::optional<TorrentStatus> waitForStorageError(const std::string& id, StorageErrorKind expected)
    {
        std::optional<TorrentStatus> status;
        pollUntil([&] {
            status = wrapper.getTorrentStatus(id);
            return status && status->storageErrorKind == static_cast<std::int64_t>(expected);
        });
        return status;
    }

    // The two-file torrent "missing" downloaded from the seeder, which then
    // leaves: the bridge seeds it alone and loses "second.bin" (file index 1).
    // libtorrent notices only when a peer asks for that file's pieces, so a
    // fresh leecher is started; the caller keeps it while waiting for the
    // error and drops it when no further requests are wanted.
    struct LostFile {
        std::string id;
        std::filesystem::path savePath;
        std::unique_ptr<lt::session> leecher;
    };
    LostFile seedAloneAndLoseAFile()
    {
        LostFile lost;
        const MadeTorrent torrent = makeSeeded({ .name = "missing",
            .files = { { "first.bin", 200'000 }, { "second.bin", 300'000 } },
            .layout = TorrentLayout::v1 });
        lost.savePath = work / "saved";
        const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), lost.savePath.string());
        EXPECT_TRUE(id);
        if (!id)
            return lost;
        lost.id = *id;
        wrapper.resumeTorrent(lost.id);
        EXPECT_TRUE(pollUntil([&] {
            const auto status = wrapper.getTorrentStatus(lost.id);
            return status && status->isSeeding;
        }));

        for (const auto& handle : seeder.session().get_torrents())
            seeder.session().remove_torrent(handle);
        std::filesystem::remove(lost.savePath / "missing" / "second.bin");
        lt::settings_pack settings = loopbackSettings();
        settings.set_bool(lt::settings_pack::allow_multiple_connections_per_ip, true);
        lost.leecher = std::make_unique<lt::session>(settings);
        lt::add_torrent_params params;
        params.ti = std::make_shared<lt::torrent_info>(*torrent.info);
        params.save_path = (work / "leecher").string();
        params.flags &= ~(lt::torrent_flags::paused | lt::torrent_flags::auto_managed);
        lost.leecher->add_torrent(params);
        return lost;
    }

    std::future<MoveAnswer> startMove(const std::string& id, const std::filesystem::path& target, double timeout = 60)
    {
        auto answer = std::make_shared<std::promise<MoveAnswer>>();
        auto future = answer->get_future();
        wrapper.moveTorrentToSavePath(id, target.string(), timeout,
            [answer](int code, std::optional<std::string> path) { answer->set_value({ code, std::move(path) }); });
        return future;
    }

    // Waits for the answer a little longer than the move's own time-out.
    MoveAnswer move(const std::string& id, const std::filesystem::path& target, double timeout = 60)
    {
        auto future = startMove(id, target, timeout);
        const bool answered
            = future.wait_for(std::chrono::duration<double>(timeout + 30)) == std::future_status::ready;
        EXPECT_TRUE(answered) << "the move was never answered";
        return answered ? future.get() : MoveAnswer {};
    }

    TestSandbox sandbox;
    std::filesystem::path work = sandbox.root().toStdString();
    CapturedBridgeLog log;
    LoopbackTracker tracker;
    LoopbackSeeder seeder;
    LibtorrentWrapper wrapper { LibtorrentSessionProfile::loopbackTesting() };
};

} // namespace vx::test
