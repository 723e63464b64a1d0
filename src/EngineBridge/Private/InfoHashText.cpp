/*
 * Turns the raw digest bytes of an info hash into lower-case hexadecimal and compares given text
 * with those forms. Truncation of the v2 digest to 20 bytes sits in one helper, so the identifiers
 * built here and the matching agree on it.
 */
#include "EngineBridge/Private/WrapperState.h"

#include <libtorrent/info_hash.hpp>

namespace vx::bridge_detail {

std::string toHex(const char* bytes, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // Where char is signed, a byte from 0x80 up would shift to a negative index without this
        // cast. 0xAF gives 10 and 15, so "af".
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

namespace {

    std::string truncatedV2Hex(const lt::info_hash_t& hashes)
    {
        return toHex(hashes.v2.data(), 20);
    }

} // namespace

std::string nativeIdentifier(const lt::info_hash_t& hashes)
{
    if (hashes.has_v2())
        return truncatedV2Hex(hashes);
    return toHex(hashes.v1.data(), hashes.v1.size());
}

std::vector<std::string> fortyDigitInfoHashes(const lt::info_hash_t& hashes)
{
    std::vector<std::string> forms;
    if (hashes.has_v1())
        forms.push_back(toHex(hashes.v1.data(), hashes.v1.size()));
    if (hashes.has_v2())
        forms.push_back(truncatedV2Hex(hashes));
    return forms;
}

bool matchesInfoHash(const std::string& text, const lt::info_hash_t& hashes)
{
    if (text.empty())
        return false;
    // Without the has_v1 test, forty zeros would match a v2-only torrent.
    if (hashes.has_v1() && text == toHex(hashes.v1.data(), hashes.v1.size()))
        return true;
    if (hashes.has_v2())
        return text == truncatedV2Hex(hashes) || text == toHex(hashes.v2.data(), hashes.v2.size());
    return false;
}

} // namespace vx::bridge_detail
