// Any bytes as an update feed. Checks of an accepted feed:
// - every item's property map holds an "enclosure" map exactly when the item
//   has an enclosure, and its file address comes from that enclosure;
// - delta updates are marked as such;
// - the same bytes parse the same way again.

#include "Shared/Updates/Appcast.h"

#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "appcast fuzzer: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto appcast = vx::Appcast::parse(bytes, &error);
    if (!appcast) {
        require(!error.isEmpty(), "a refusal without a reason");
        return 0;
    }
    for (const vx::AppcastItem& item : appcast->items) {
        const vx::AppcastElement* enclosure = item.enclosure();
        require(item.propertyDictionary.contains(QStringLiteral("enclosure")) == (enclosure != nullptr),
            "the property map disagrees with the enclosure");
        require(!item.fileURL || enclosure, "a file address without an enclosure");
        require(item.contentLength >= -1, "a negative length");
        for (const vx::AppcastItem& delta : item.deltaUpdates)
            require(delta.isDeltaUpdate && delta.deltaUpdates.isEmpty(), "an unmarked or nested delta");
    }
    const auto again = vx::Appcast::parse(bytes);
    require(again && again->items == appcast->items, "the same bytes parsed differently");
    return 0;
}
