/*
 * Checks parseHTTPRequestHead against two tables of raw request bytes, one that must parse and one
 * that must give nothing. Every row runs as its own test through a parameterised fixture, and the
 * row's name becomes the suffix of the test name. Accepted rows compare the whole header map, so
 * an extra header fails a row just as a missing one does. The rows share no state and can run in
 * any order.
 */
#include "Shared/Networking/HTTPRequestHead.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace vx;

namespace {

// The length is taken up to the first zero byte, so a literal with an embedded zero would be cut
// short there. Bytes such as 0xff are copied undecoded, which the UTF-8 rows rely on.
QByteArray head(const char* text)
{
    return QByteArray(text);
}

// The name must be unique in its table and hold only letters, digits and underscores, because
// GoogleTest builds the test name from it. absoluteAuthority defaults to a null QString, which
// compares equal to an empty one, so rows without an authority can leave it out.
struct AcceptedCase {
    const char* name;
    QByteArray bytes;
    HTTPRequestMethod method;
    QString path;
    QHash<QString, QString> headers;
    QString absoluteAuthority = {};
};

class AcceptedHeads : public ::testing::TestWithParam<AcceptedCase> { };

TEST_P(AcceptedHeads, GiveMethodPathAndHeaders)
{
    const AcceptedCase& c = GetParam();
    const auto parsed = parseHTTPRequestHead(c.bytes);
    // A failed parse has to end the test here, since the lines below dereference the optional.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->method, c.method);
    EXPECT_EQ(parsed->path, c.path);
    EXPECT_EQ(parsed->headers, c.headers);
    EXPECT_EQ(parsed->absoluteAuthority, c.absoluteAuthority);
}

using H = QHash<QString, QString>;
// Escapes depend on the form of the target: /a%20b?y=1 loses its query but keeps %20, while the
// absolute form decodes the same path to "/a b" and hands over host and port separately. An empty
// line does not end the head, so A and B are both read in the row that puts one between them.
INSTANTIATE_TEST_SUITE_P(Table, AcceptedHeads,
    ::testing::Values(AcceptedCase { "range", head("GET /media-abc.mkv HTTP/1.1\r\nRange: bytes=0-\r\n\r\n"),
                          HTTPRequestMethod::Get, "/media-abc.mkv", H { { "range", "bytes=0-" } } },
        AcceptedCase { "head_method", head("HEAD /x HTTP/1.0\r\n\r\n"), HTTPRequestMethod::Head, "/x", H {} },
        AcceptedCase { "runs_of_spaces", head("GET    /x     HTTP/1.1\r\n\r\n"), HTTPRequestMethod::Get, "/x", H {} },
        AcceptedCase { "query_dropped_without_decoding", head("GET /a%20b?y=1 HTTP/1.1\r\n\r\n"),
            HTTPRequestMethod::Get, "/a%20b", H {} },
        AcceptedCase { "absolute_form_decoded", head("GET http://127.0.0.1:9000/a%20b?q=1 HTTP/1.1\r\n\r\n"),
            HTTPRequestMethod::Get, "/a b", H {}, "127.0.0.1:9000" },
        AcceptedCase { "blanks_around_name_and_value", head("GET /x HTTP/1.1\r\n  Range  :  bytes=1-2  \r\n\r\n"),
            HTTPRequestMethod::Get, "/x", H { { "range", "bytes=1-2" } } },
        AcceptedCase { "value_with_colon", head("GET /x HTTP/1.1\r\nHost: 127.0.0.1:9000\r\n\r\n"),
            HTTPRequestMethod::Get, "/x", H { { "host", "127.0.0.1:9000" } } },
        AcceptedCase { "later_line_wins_and_names_lower_cased", head("GET /x HTTP/1.1\r\nX-A: 1\r\nx-a: 2\r\n\r\n"),
            HTTPRequestMethod::Get, "/x", H { { "x-a", "2" } } },
        AcceptedCase { "empty_lines_anywhere", head("GET /x HTTP/1.1\r\n\r\nA: 1\r\n\r\nB: 2\r\n\r\n"),
            HTTPRequestMethod::Get, "/x", H { { "a", "1" }, { "b", "2" } } },
        // A lone LF does not end a line: the value keeps it until the trim.
        AcceptedCase { "lone_lf_is_not_a_line_end", head("GET /x HTTP/1.1\r\nA: 1\nB: 2\r\n\r\n"),
            HTTPRequestMethod::Get, "/x", H { { "a", "1\nB: 2" } } },
        AcceptedCase { "no_terminator_needed", head("GET /x HTTP/1.1"), HTTPRequestMethod::Get, "/x", H {} }),
    [](const auto& info) { return std::string(info.param.name); });

struct RejectedCase {
    const char* name;
    QByteArray bytes;
};

class RejectedHeads : public ::testing::TestWithParam<RejectedCase> { };

TEST_P(RejectedHeads, GiveNothing)
{
    EXPECT_FALSE(parseHTTPRequestHead(GetParam().bytes).has_value());
}

// Most rows change one detail of a request that would otherwise pass, so a row that starts to
// parse points at the rule that was lost. In the target row, 0xc3 opens a two-byte UTF-8 sequence
// but a space follows, which makes the bytes invalid.
INSTANTIATE_TEST_SUITE_P(Table, RejectedHeads,
    ::testing::Values(RejectedCase { "two_pieces", head("GET /x\r\n\r\n") },
        RejectedCase { "four_pieces", head("GET /x HTTP/1.1 extra\r\n\r\n") },
        RejectedCase { "tab_does_not_separate", head("GET\t/x HTTP/1.1\r\n\r\n") },
        RejectedCase { "lower_case_method", head("get /x HTTP/1.1\r\n\r\n") },
        RejectedCase { "post", head("POST /x HTTP/1.1\r\n\r\n") },
        RejectedCase { "options_asterisk", head("OPTIONS * HTTP/1.1\r\n\r\n") },
        RejectedCase { "http2", head("GET /x HTTP/2.0\r\n\r\n") },
        RejectedCase { "lower_case_version", head("GET /x http/1.1\r\n\r\n") },
        RejectedCase { "no_leading_slash", head("GET x HTTP/1.1\r\n\r\n") },
        RejectedCase { "query_only", head("GET ?a=1 HTTP/1.1\r\n\r\n") },
        RejectedCase { "question_mark", head("GET ? HTTP/1.1\r\n\r\n") },
        RejectedCase { "question_mark_then_path", head("GET ?/x HTTP/1.1\r\n\r\n") },
        RejectedCase { "absolute_without_path", head("GET http://127.0.0.1:9000 HTTP/1.1\r\n\r\n") },
        RejectedCase { "header_without_colon", head("GET /x HTTP/1.1\r\nX-Foo\r\n\r\n") },
        RejectedCase { "empty_name", head("GET /x HTTP/1.1\r\n: value\r\n\r\n") },
        RejectedCase { "blank_name", head("GET /x HTTP/1.1\r\n   : value\r\n\r\n") },
        RejectedCase { "not_utf8_in_header", head("GET /x HTTP/1.1\r\nA: \xff\xfe\r\n\r\n") },
        RejectedCase { "not_utf8_in_target", head("GET /\xc3 HTTP/1.1\r\n\r\n") },
        RejectedCase { "byte_order_mark", head("\xef\xbb\xbfGET /x HTTP/1.1\r\n\r\n") },
        RejectedCase { "empty", head("") }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
