#pragma once

#include <QStringList>

namespace vx {

// The result of picking magnet links out of a text (extractMagnetLinks()).
// The counts are never negative.
struct MagnetLinkExtraction {
    QStringList links; // normalised, in order of appearance, never more than the limit
    int duplicateCount = 0; // candidates whose duplicate key had been seen before
    int invalidLineCount = 0; // non-blank lines that gave no candidate
    int overflowCount = 0; // candidates with a new key dropped because the limit was reached

    friend bool operator==(const MagnetLinkExtraction&, const MagnetLinkExtraction&) = default;
};

} // namespace vx
