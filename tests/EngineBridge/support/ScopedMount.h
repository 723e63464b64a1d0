#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace vx::test {

// A mount made for one test and detached when it ends. Needs CAP_SYS_ADMIN
// (CI runs the suite as root); without it the factory reports why and the
// test skips.
class ScopedMount {
public:
    // A tmpfs of limited size ("size=1m"): writing past it fails with ENOSPC.
    static std::unique_ptr<ScopedMount> tmpfs(
        const std::filesystem::path& where, const std::string& options, std::string& failure)
    {
        std::filesystem::create_directories(where);
        if (::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            failure = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return nullptr;
        }
        return std::unique_ptr<ScopedMount>(new ScopedMount(where));
    }

    // The folder bound onto itself read-only: writing fails with EROFS.
    static std::unique_ptr<ScopedMount> readOnlyBind(const std::filesystem::path& where, std::string& failure)
    {
        std::filesystem::create_directories(where);
        if (::mount(where.c_str(), where.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            failure = std::string("cannot bind-mount: ") + std::strerror(errno);
            return nullptr;
        }
        auto mount = std::unique_ptr<ScopedMount>(new ScopedMount(where));
        if (::mount(nullptr, where.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            failure = std::string("cannot remount read-only: ") + std::strerror(errno);
            return nullptr;
        }
        return mount;
    }

    ~ScopedMount() { ::umount2(where_.c_str(), MNT_DETACH); }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

private:
    explicit ScopedMount(std::filesystem::path where)
        : where_(std::move(where))
    {
    }
    std::filesystem::path where_;
};

} // namespace vx::test
