/*
 * Folds the XOR of each byte pair into one accumulator with no early exit, reading a missing byte
 * as 0.
 */
#include "Shared/Networking/ConstantTimeEquals.h"

#include <algorithm>

namespace vx {

bool constantTimeEquals(const QByteArray& left, const QByteArray& right)
{
    // Starts at 1 on a length mismatch, since "a" and "a\0" would otherwise compare equal through
    // the padding.
    unsigned difference = left.size() == right.size() ? 0 : 1;
    const qsizetype length = std::max(left.size(), right.size());
    for (qsizetype index = 0; index < length; ++index) {
        const auto a = index < left.size() ? static_cast<unsigned char>(left[index]) : 0;
        const auto b = index < right.size() ? static_cast<unsigned char>(right[index]) : 0;
        difference |= unsigned(a ^ b);
    }
    return difference == 0;
}

} // namespace vx
