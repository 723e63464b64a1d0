// Any bytes as a request head. Checks of an accepted head:
// - the path begins with "/";
// - header names are non-empty, lower-case and trimmed; values are trimmed;
// - the same bytes parse the same way again.

#include "Shared/Networking/HTTPRequestHead.h"

#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "http_request_head fuzzer: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto head = vx::parseHTTPRequestHead(bytes);
    if (!head)
        return 0;
    require(head->path.startsWith(u'/'), "a path without its leading slash");
    for (auto field = head->headers.cbegin(); field != head->headers.cend(); ++field) {
        require(!field.key().isEmpty(), "an empty header name");
        require(field.key() == field.key().toLower(), "a header name not lower-cased");
        require(field.key() == field.key().trimmed(), "a header name not trimmed");
        require(field.value() == field.value().trimmed(), "a header value not trimmed");
    }
    const auto again = vx::parseHTTPRequestHead(bytes);
    require(again && again->path == head->path && again->headers == head->headers && again->method == head->method,
        "a second parse differs");
    return 0;
}
