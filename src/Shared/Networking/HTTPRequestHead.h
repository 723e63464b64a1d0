#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace vx {

// The two methods the loopback servers answer; any other is a bad request.
enum class HTTPRequestMethod {
    Get,
    Head,
};

// An accepted HTTP/1.x request head.
struct HTTPRequestHead {
    HTTPRequestMethod method = HTTPRequestMethod::Get;
    // The target reduced to its path; always begins with "/". Percent-decoded
    // only for an absolute-form target.
    QString path;
    // Field names lower-cased, values trimmed; a repeated name keeps the last value.
    QHash<QString, QString> headers;
    // The "host[:port]" of an absolute-form target (http://host:port/path),
    // as written; empty for the usual origin form.
    QString absoluteAuthority;
};

// Reads the bytes of one request head (normally up to and including the first
// CR LF CR LF). Nothing for any head that is not valid UTF-8, has no request
// line of exactly three pieces, another method than GET or HEAD (exact case),
// a version other than HTTP/1.x, a target without a path, or a non-empty
// header line without a name and a colon. Pure; any thread.
std::optional<HTTPRequestHead> parseHTTPRequestHead(const QByteArray& bytes);

} // namespace vx
