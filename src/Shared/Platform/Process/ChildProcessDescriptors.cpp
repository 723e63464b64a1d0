/*
 * Marks descriptors close-on-exec, in one kernel call where possible and else by walking /proc,
 * and starts detached programs after doing so.
 */
#include "Shared/Platform/Process/ChildProcessDescriptors.h"

#include <QProcess>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace vx {

namespace {

    bool markOne(int fd)
    {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags < 0)
            return errno == EBADF; // closed meanwhile: nothing to pass on
        return (flags & FD_CLOEXEC) || ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) == 0;
    }

    // Kernels before 5.11 know no close_range flag: every descriptor listed
    // in /proc, one by one.
    bool markListedDescriptors()
    {
        DIR* folder = ::opendir("/proc/self/fd");
        if (!folder)
            return false;
        const int own = ::dirfd(folder);
        bool allMarked = true;
        while (const dirent* entry = ::readdir(folder)) {
            char* end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            // Skips ".", "..", the standard three and the descriptor of this listing, which is
            // closed below.
            if (end == entry->d_name || *end != '\0' || fd <= 2 || fd == own)
                continue;
            // markOne comes first so that one failure does not stop the rest from being marked.
            allMarked = markOne(int(fd)) && allMarked;
        }
        ::closedir(folder);
        return allMarked;
    }

} // namespace

bool markDescriptorsCloseOnExec()
{
#ifdef CLOSE_RANGE_CLOEXEC
    // A refusal at run time, as from a kernel older than the headers, falls through to the
    // listing.
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return true;
#endif
    return markListedDescriptors();
}

bool startDetachedProcess(const QString& program, const QStringList& arguments)
{
    // The result is ignored: incomplete marking does not prevent the start.
    markDescriptorsCloseOnExec();
    return QProcess::startDetached(program, arguments);
}

} // namespace vx
