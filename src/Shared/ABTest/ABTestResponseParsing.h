#pragma once

#include "Shared/ABTest/ABTestAssignment.h"
#include "Shared/ABTest/ABTestNetworkClient.h"

#include <QDateTime>
#include <QJsonValue>
#include <QStringList>

#include <optional>

namespace vx {

struct ABTestParseError {
    enum class Kind { InvalidJSON, UnsuccessfulCode, InvalidRoot, MissingContexts };
    Kind kind = Kind::InvalidJSON;
    std::optional<qint64> code; // UnsuccessfulCode: the code read, if any
    QString jsonError; // InvalidJSON: the parser's own message

    // "ABTest response code was not 200 code=<n|none>", "ABTest response root was
    // not a JSON object.", "ABTest response did not contain contexts.", or the
    // parser's message.
    QString localizedDescription() const;
};

struct ABTestParsedResponse {
    std::optional<QString> payloadRequestID; // "request_id" of "data"
    qsizetype contextCount = 0; // elements of "contexts", answered or not
    ABTestAssignments assignments; // only requested keys; a later context replaces an earlier one
};

struct ABTestParseResult {
    std::optional<ABTestParseError> error;
    ABTestParsedResponse response;
};

// Reading the experiment service's answers. Everything that comes from the
// service is untrusted: numbers are clamped to the signed 64-bit range before
// any use, and time-to-live values to kMaximumTTLSeconds, so no answer can make
// the expiry arithmetic overflow.
namespace ABTestParsing {

    // One year: more than any experiment runs unchanged, far below any overflow.
    constexpr qint64 kMaximumTTLSeconds = 365LL * 24 * 60 * 60;

    // A JSON value as an integer: a string holding a base-10 integer (optional
    // sign, trimmed, fitting 64 bits), a boolean as 1/0, a number's integer part
    // (clamped to the 64-bit range); otherwise none.
    std::optional<qint64> integerValue(const QJsonValue& value);
    // As text: a trimmed non-empty string, "true"/"false", a number's decimal text; otherwise none.
    std::optional<QString> textValue(const QJsonValue& value);

    // Trimmed, empty keys dropped, duplicates dropped keeping the first position.
    QStringList normalizedKeys(const QStringList& keys);

    ABTestParseResult parseResponse(const QByteArray& data, const QStringList& requestedKeys, const QDateTime& now);

    // "X-Request-Id" trimmed, or "none".
    QString requestIdentifier(const ABTestHTTPResponse& response);
    // A one-line preview of a body for the log: "empty", "non_utf8_bytes_<n>", or
    // the UTF-8 text with line feeds as blanks, trimmed, cut to 500 characters
    // plus "..."; carriage returns are written as "\r" so the preview stays one line.
    QString bodyPreview(const QByteArray& body);

    // Server text placed in a log line: CR and LF written as "\r" and "\n".
    QString escapedLineBreaks(const QString& text);

} // namespace ABTestParsing

} // namespace vx
