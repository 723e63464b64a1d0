#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// What the bridge accepts from a magnet link before libtorrent sees it. A link
// is outside input, and libtorrent 2.0.8 trusts it too far:
// - it decodes a 40-character btih (and the 64 digits of a btmh) only up to
//   the first character that is no hexadecimal digit and keeps the rest of the
//   hash as zeros, so a damaged link becomes a torrent of another hash;
// - it adds every tracker with a search over the trackers it already has, so a
//   link with thousands of them holds the session for seconds;
// - it contacts every tracker and peer address a link names.

// Trackers ("tr"), peers ("x.pe") and DHT nodes ("dht") kept from one link,
// after duplicates and addresses that never belong to a peer are dropped (for
// peers and nodes also ports below 1024); the rest is dropped too. The tracker
// limit holds for a `.torrent` file too: it keeps its tiers, only the first
// 200 distinct trackers are announced to.
inline constexpr std::size_t kMagnetLinkTrackerLimit = 200;
inline constexpr std::size_t kMagnetLinkPeerLimit = 200;

// Why the link's exact topics cannot name a torrent, or none when every "xt"
// (also written "xt.<digits>") is "urn:btih:" with 40 hexadecimal or 32 base32
// digits or "urn:btmh:1220" with 64 hexadecimal digits. Topics are read the way
// libtorrent reads them (percent escapes decoded when the value has one), so
// no topic it would use escapes the check. A text that is no magnet link, or a
// link without any topic, has no topic fault: libtorrent refuses those itself.
std::optional<std::string> magnetLinkTopicFault(std::string_view link);

// True when `host` is a literal address that never belongs to a peer or a
// tracker: link-local (169.254.0.0/16, fe80::/10), multicast (224.0.0.0/4,
// ff00::/8) or the broadcast address 255.255.255.255, also as an IPv4-mapped
// IPv6 address. IPv4 is read in every form the system resolver takes as an
// address ("2852039166" is 169.254.169.254); IPv6 may be in brackets and carry
// a zone. Host names are never resolved here and give false, as do private
// and loopback addresses.
bool isNeverAPeerAddress(std::string_view host);

// True when the host of a tracker URL ("scheme://[user:password@]host[:port]
// [/path]") is such an address. URL readers disagree on where a host starts
// when the authority holds "@", so the text after the "://" and after each
// "@" of the authority is judged, and one never-peer address is enough.
bool trackerURLNamesNeverAPeerAddress(std::string_view url);

} // namespace vx
