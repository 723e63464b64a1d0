#pragma once

#include <QtGlobal>

#include <limits>

namespace vx::test {

// Stored seconds no real date holds, for the decoders of stored dates: their
// milliseconds overflow 64 bits, they are beyond any double's range of dates,
// or they are not numbers at all. Every decoder either refuses them or clamps
// them to the range of stored dates (±8.64e15 Unix milliseconds).
struct OutOfRangeSeconds {
    const char* text; // as a JSON number, when one can say it
    double seconds;
    bool inJson; // whether a JSON number can carry it
    int clampedSign; // +1: the last date, -1: the first date, 0: no date (NaN)
};

inline const OutOfRangeSeconds outOfRangeSeconds[] = {
    { "9223371500000000", 9223371500000000.0, true, +1 },
    { "1e300", 1e300, true, +1 },
    { "-1e300", -1e300, true, -1 },
    { "inf", std::numeric_limits<double>::infinity(), false, +1 },
    { "-inf", -std::numeric_limits<double>::infinity(), false, -1 },
    { "NaN", std::numeric_limits<double>::quiet_NaN(), false, 0 },
};

} // namespace vx::test
