/*
 * Sets and reads the calling thread's name through pthreads; the scope object saves it first and
 * restores it on destruction.
 */
#include "Shared/Concurrency/Core/ThreadName.h"

#include <pthread.h>

namespace vx {

namespace {

    constexpr std::size_t kMaxThreadNameLength = 15;

} // namespace

void nameCurrentThread(std::string_view label)
{
    // pthread_setname_np rejects longer names outright, so a 20-character label loses its first 5.
    const std::string_view kept
        = label.size() > kMaxThreadNameLength ? label.substr(label.size() - kMaxThreadNameLength) : label;
    pthread_setname_np(pthread_self(), std::string(kept).c_str());
}

std::string currentThreadName()
{
    // One more byte for the terminator.
    char name[kMaxThreadNameLength + 1] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0)
        return {};
    return name;
}

ScopedThreadName::ScopedThreadName(std::string_view label)
    : previous_(currentThreadName())
{
    nameCurrentThread(label);
}

ScopedThreadName::~ScopedThreadName()
{
    nameCurrentThread(previous_);
}

} // namespace vx
