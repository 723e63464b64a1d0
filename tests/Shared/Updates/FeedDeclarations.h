#pragma once

#include <QByteArray>

namespace vx::test {

// A document type whose internal subset declares `count` attributes of the
// root, each named by four letters: Qt's reader checks such declarations in
// time that grows with the square of their number (20,000 take it about a
// second; 250,000 fill most of a 4 MiB feed). `opening` goes first in the subset.
inline QByteArray documentTypeDeclaringAttributes(int count, const QByteArray& opening = {})
{
    QByteArray bytes = "<!DOCTYPE rss [" + opening + "<!ATTLIST rss";
    bytes.reserve(bytes.size() + count * 14 + 4);
    for (int i = 0; i < count; ++i) {
        bytes += ' ';
        for (int n = i, letter = 0; letter < 4; ++letter, n /= 26)
            bytes += char('a' + n % 26);
        bytes += " CDATA ''";
    }
    return bytes + ">]>";
}

} // namespace vx::test
