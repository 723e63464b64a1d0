#pragma once

#include <QString>

namespace vx::test {

// H: 40 hexadecimal digits in upper case, h the same in lower case; K and k
// likewise with 64 digits, k40 the first 40 of k.
inline const QString H = QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567");
inline const QString h = H.toLower();
inline const QString K = QStringLiteral("FEDCBA9876543210FEDCBA9876543210FEDCBA9876543210FEDCBA9876543210");
inline const QString k = K.toLower();
inline const QString k40 = k.left(40);
inline const QString kBtih = QStringLiteral("magnet:?xt=urn:btih:");

} // namespace vx::test
