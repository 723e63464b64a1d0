/*
 * Judges magnet links and tracker URLs by parsing text alone, without resolving a name or opening
 * a connection. One path walks a link's parameters and returns a message for the first exact topic
 * that cannot be an info-hash. The other cuts possible hosts out of a URL and tests each as a
 * literal address against fixed ranges. No state is kept between calls.
 */
#include "EngineBridge/MagnetLinkPolicy.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

namespace vx {

namespace {

    // Splits at the first `separator` the way libtorrent splits a link's query:
    // a part that begins with a double quote runs at least to the closing quote.
    // Reading the parameters exactly as libtorrent does is what makes the topic
    // check complete: a parameter it sees as "xt" is never missed here.
    std::pair<std::string_view, std::string_view> splitLikeLibtorrent(std::string_view text, char separator)
    {
        if (text.empty())
            return {};
        std::size_t position = 0;
        // Splitting "a=b"=c at the equals sign, quotes included, first moves to the closing quote,
        // so the one inside is passed over. The parts are "a=b" with its quotes, and c.
        if (text.front() == '"' && separator != '"') {
            for (const char c : text.substr(1)) {
                ++position;
                if (c == '"')
                    break;
            }
        }
        // Stays 0 when there is no separator; the second part then starts at the end of the text
        // and is empty, instead of reading past it.
        std::size_t found = 0;
        for (const char c : text.substr(position)) {
            if (c == separator) {
                found = 1;
                break;
            }
            ++position;
        }
        return { text.substr(0, position), text.substr(position + found) };
    }

    bool isDigit(char c)
    {
        return c >= '0' && c <= '9';
    }

    bool isHexDigit(char c)
    {
        return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    bool isBase32Digit(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '2' && c <= '7');
    }

    // Expects a character that isHexDigit() accepts; any other would give a meaningless number.
    int hexValue(char c)
    {
        if (isDigit(c))
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return c - 'A' + 10;
    }

    // Percent escapes decoded and "+" read as a blank, as libtorrent does; none
    // for a broken escape.
    std::optional<std::string> unescaped(std::string_view text)
    {
        std::string result;
        result.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '+') {
                result.push_back(' ');
            } else if (c != '%') {
                result.push_back(c);
            } else {
                // Both digits must lie inside the text, so a value ending in "%4" is refused
                // before anything past its end is read.
                if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
                    return std::nullopt;
                // "%3A" gives 3 * 16 + 10 = 58, the colon. The two digits are then skipped, so
                // they are not copied as text.
                result.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
                i += 2;
            }
        }
        return result;
    }

    // True for an empty text, which the suffix test in magnetLinkTopicFault() relies on.
    bool allOf(std::string_view text, bool (*accepts)(char))
    {
        return std::all_of(text.begin(), text.end(), accepts);
    }

    std::optional<std::string> topicFault(std::string_view value, int number)
    {
        const std::string prefix = "invalid magnet link: exact topic " + std::to_string(number);
        std::string decoded;
        // A value without a percent sign is judged as written, so a "+" in it stays a plus and
        // fails the digit check.
        if (value.find('%') != std::string_view::npos) {
            auto text = unescaped(value);
            if (!text)
                return prefix + " has a broken percent escape";
            decoded = std::move(*text);
            // The view now points into the decoded string, which is declared outside this block so
            // that it lives as long as the view is used.
            value = decoded;
        }
        constexpr std::string_view btih = "urn:btih:";
        constexpr std::string_view btmh = "urn:btmh:";
        if (value.substr(0, btih.size()) == btih) {
            const std::string_view digits = value.substr(btih.size());
            // The length picks the alphabet. Both forms carry the same 160 bits: 40 digits of 4
            // bits or 32 digits of 5 bits.
            if ((digits.size() == 40 && allOf(digits, isHexDigit))
                || (digits.size() == 32 && allOf(digits, isBase32Digit)))
                return std::nullopt;
            return prefix + " is no btih info-hash of 40 hexadecimal or 32 base32 digits";
        }
        if (value.substr(0, btmh.size()) == btmh) {
            const std::string_view digits = value.substr(btmh.size());
            // 68 is the four characters of "1220" plus 64 digits for a hash of 32 bytes.
            if (digits.size() == 68 && digits.substr(0, 4) == "1220" && allOf(digits, isHexDigit))
                return std::nullopt;
            return prefix + " is no btmh info-hash of \"1220\" and 64 hexadecimal digits";
        }
        return prefix + " names no BitTorrent info-hash (urn:btih: or urn:btmh:)";
    }

    bool isNeverAPeerIPv4(std::uint32_t address)
    {
        const bool linkLocal = (address >> 16) == 0xA9FE; // 169.254.0.0/16
        const bool multicast = (address >> 28) == 0xE; // 224.0.0.0/4
        const bool broadcast = address == 0xFFFFFFFF;
        return linkLocal || multicast || broadcast;
    }

} // namespace

std::optional<std::string> magnetLinkTopicFault(std::string_view link)
{
    constexpr std::string_view scheme = "magnet:?";
    if (link.substr(0, scheme.size()) != scheme)
        return std::nullopt;
    std::string_view query = link.substr(scheme.size());
    int number = 0;
    while (!query.empty()) {
        std::string_view name;
        std::string_view value;
        // The name ends at the first equals sign and the value at the next ampersand. Each call
        // hands back the rest of the query, so the text shrinks every round and the loop ends.
        std::tie(name, query) = splitLikeLibtorrent(query, '=');
        std::tie(value, query) = splitLikeLibtorrent(query, '&');
        // "xt.1", "xt.2", ... are topics too; "xt.a" is not.
        const auto [stripped, suffix] = splitLikeLibtorrent(name, '.');
        // A name without a dot has an empty suffix, which passes as digits and leaves the name
        // unchanged.
        if (allOf(suffix, isDigit))
            name = stripped;
        if (name != "xt")
            continue;
        // Only topics are counted, so the number in the message is the topic's place among the
        // topics, starting at 1.
        if (auto fault = topicFault(value, ++number))
            return fault;
    }
    return std::nullopt;
}

bool isNeverAPeerAddress(std::string_view host)
{
    // The address functions below need a terminated string, which a view does not promise.
    std::string text(host);
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    if (text.empty())
        return false;
    // A colon cannot occur in an IPv4 address, so its absence settles which family to parse.
    if (text.find(':') == std::string::npos) {
        // inet_aton takes the same forms as the resolver's numeric-host path
        // ("169.254.43518", "0xa9fea9fe", "2852039166"), so none of them
        // passes for a host name.
        in_addr v4 {};
        if (::inet_aton(text.c_str(), &v4) == 0)
            return false;
        return isNeverAPeerIPv4(ntohl(v4.s_addr));
    }
    // inet_pton refuses a zone, so "fe80::1%en0" is read as "fe80::1".
    if (const auto zone = text.find('%'); zone != std::string::npos)
        text.resize(zone);
    in6_addr v6 {};
    if (::inet_pton(AF_INET6, text.c_str(), &v6) != 1)
        return false;
    const std::uint8_t* bytes = v6.s6_addr;
    if (bytes[0] == 0xFF) // ff00::/8
        return true;
    // Ten bits are fixed: the whole first byte and the top two of the second. The mask thus
    // accepts 0x80 to 0xBF and turns down 0xC0.
    if (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80) // fe80::/10
        return true;
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        const std::uint32_t mapped = (std::uint32_t(bytes[12]) << 24) | (std::uint32_t(bytes[13]) << 16)
            | (std::uint32_t(bytes[14]) << 8) | std::uint32_t(bytes[15]);
        return isNeverAPeerIPv4(mapped);
    }
    return false;
}

bool trackerURLNamesNeverAPeerAddress(std::string_view url)
{
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos)
        return false;
    const std::string_view rest = url.substr(schemeEnd + 3);
    const std::string_view authority = rest.substr(0, rest.find('/'));

    // An address in brackets is kept up to its closing bracket, as its colons would otherwise look
    // like the start of a port. If the bracket never closes, everything after it is tried as the
    // address.
    const auto hostAt = [&](std::size_t start) {
        const std::string_view from = authority.substr(start);
        if (!from.empty() && from.front() == '[') {
            const auto close = from.find(']');
            return close == std::string_view::npos ? from.substr(1) : from.substr(0, close + 1);
        }
        return from.substr(0, from.find_first_of(":?#@"));
    };
    if (isNeverAPeerAddress(hostAt(0)))
        return true;
    for (auto at = authority.find('@'); at != std::string_view::npos; at = authority.find('@', at + 1)) {
        if (isNeverAPeerAddress(hostAt(at + 1)))
            return true;
    }
    return false;
}

} // namespace vx
