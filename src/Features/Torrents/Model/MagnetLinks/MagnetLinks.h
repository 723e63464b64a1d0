#pragma once

#include "Features/Torrents/Model/MagnetLinks/MagnetLinkExtraction.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace vx {

// What counts as a magnet link or a bare info-hash, how a link is written once
// normalised, which info-hashes it names, and how links are picked out of free
// text. Pure functions: no state, no input or output, safe on any thread.
//
// A link is accepted when its scheme is "magnet" (any case), nothing stands
// between "magnet:" and "?", it has no fragment, its text is ASCII and valid
// URI syntax (RFC 3986: no blanks, no raw "[", "]" or non-ASCII letters, every
// "%" starts an escape), and at least one exact topic ("xt", also "xt.<digits>")
// names a torrent:
//   urn:btih: + 40 hexadecimal digits, or 32 base32 characters (RFC 4648),
//   urn:btmh:1220 + 64 hexadecimal digits (the multihash of a SHA-256 digest;
//   64 digits without the "1220" are malformed: only a bare hash may leave it out).
// A link is refused as a whole when one of its btih/btmh topics is malformed, or
// when it names two different version-1 or two different version-2 hashes:
// libtorrent would read a malformed hash as a partial or zero one and keep only
// the last topic of each kind, so it would fetch a torrent the user never named.
// Topics of other name spaces ("urn:sha1:") are left as they are.
//
// The normalised link is written "magnet:?" + items in their order: topics in
// their canonical form under the name "xt" (or "xt.<digits>") in lower case,
// every other item percent-encoded again from its decoded name and value ("+"
// stays a plus sign and is written "%2B"; an item without "=" gets an empty
// value). libtorrent reads such a link with the hashes canonicalInfoHashes()
// gives.

// 40 hexadecimal digits become "magnet:?xt=urn:btih:" + the digits in lower
// case, 64 become "magnet:?xt=urn:btmh:1220" + the digits in lower case. The
// text is not trimmed; anything else gives none.
std::optional<QString> magnetLinkFromBareInfoHash(const QString& text);

// The canonical form of an exact-topic value (trimmed; prefix in any case):
// "urn:btih:" + the 40 hexadecimal or 32 base32 characters as written, or
// "urn:btmh:1220" + the 64 digits in lower case (written with the "1220").
// None for anything else.
std::optional<QString> canonicalExactTopic(const QString& value);

// A link or bare info-hash (trimmed) to its one written form; none when the
// text is no acceptable magnet link (see above).
std::optional<QString> normalizedMagnetLink(const QString& text);

// The same for a link the system handed over as a URL. Its text is taken fully
// encoded: QUrl's other forms decode "%20" to a blank, which no link may hold.
std::optional<QString> normalizedMagnetLink(const QUrl& url);

// 32 base32 characters (either case) to the 40 lower-case hexadecimal digits of
// their 20 bytes; none for another length or a character outside the alphabet.
std::optional<QString> hexInfoHash(const QString& base32);

// The key of an exact topic: 40 lower-case hexadecimal digits, the SHA-1 hash
// of a version-1 torrent or the first 20 bytes of the SHA-256 hash of a
// version-2 one. None when the value is no canonical topic.
std::optional<QString> canonicalInfoHash(const QString& exactTopic);

// The keys of the topics of the normalised link, in the order of its items,
// without repeats (a hybrid link gives two); empty when the text does not
// normalise. Tasks and links are compared by these keys.
QStringList canonicalInfoHashes(const QString& magnetLink);

// The links written inside a text: each "magnet:?" (any case, even glued to
// the word before it) up to the next stop character (white space, quotes,
// angle, square and curly brackets), without trailing ".", "," or ";", kept
// when it normalises.
QStringList embeddedMagnetLinks(const QString& text);

// The links made from the bare info-hashes among the text's words (runs of
// Unicode letters, marks and numbers), in order, repeats included.
QStringList bareInfoHashMagnetLinks(const QString& text);

// Picks up to `limit` distinct links out of a text, line by line: a line that
// is a link or a bare info-hash as a whole, else the links written inside it,
// else, when no "magnet:?" stands in it, the bare info-hashes among its words.
// A link that is refused is never read again as the hashes written in it: that
// would add a torrent from a link with a broken or conflicting topic, without
// its trackers. Links are told apart by their first info-hash (else the whole
// link in lower case); "&amp;" reads as "&".
MagnetLinkExtraction extractMagnetLinks(const QString& text, int limit);

// The one reading of a single link or bare hash, the same on every route that
// takes one (a pasted, typed, dropped or forwarded link): the one link that
// extractMagnetLinks() finds in the text; none when it finds none or more than
// one distinct link.
std::optional<QString> readMagnetLink(const QString& text);

// What a log line may say about a link: its topic kind ("btih", "btmh" or
// "hybrid"), its first info-hash and the host names of its trackers, as
// "kind=btih hash=<40 digits> trackers=a.example,b.example". Never the link
// itself: tracker addresses carry pass keys. A text that does not normalise
// gives "kind=invalid length=<characters> hash=<key>", the key of the first
// bare info-hash among its words ("none" without one).
QString magnetLinkLogSummary(const QString& text);

} // namespace vx
