#pragma once

#include <QByteArray>

namespace vx {

// Whether two secrets (tokens in request paths) are equal, in a time that
// depends on their lengths only, not on where they first differ.
bool constantTimeEquals(const QByteArray& left, const QByteArray& right);

} // namespace vx
