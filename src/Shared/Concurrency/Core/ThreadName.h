#pragma once

#include <string>
#include <string_view>

namespace vx {

// Names the calling thread as thread listings show it (top -H, a debugger,
// /proc/<pid>/task/<tid>/comm). The system keeps 15 characters; a longer label
// keeps its end, the distinctive part of a reverse-DNS name.
void nameCurrentThread(std::string_view label);

// The calling thread's name as the system keeps it.
std::string currentThreadName();

// Gives the calling thread another name for the scope's life and its own name
// back after. A thread starts with the name of the thread that starts it, so
// the threads a library starts meanwhile (which it does not let us name) carry
// this one.
class ScopedThreadName {
public:
    explicit ScopedThreadName(std::string_view label);
    ~ScopedThreadName();

    ScopedThreadName(const ScopedThreadName&) = delete;
    ScopedThreadName& operator=(const ScopedThreadName&) = delete;

private:
    std::string previous_;
};

} // namespace vx
