#pragma once

#include <QString>

namespace vx {

class InfoBundle;

// The marketing version and build of the application that last opened a task
// store, or of the running application. Also the running version the updater
// compares against.
struct DatabaseAppVersion {
    QString marketingVersion;
    QString build;

    // "CFBundleShortVersionString" and "CFBundleVersion" of the bundle; each is
    // "0" when its entry is absent or not a string. Production passes InfoBundle::main().
    static DatabaseAppVersion current(const InfoBundle& bundle);

    friend bool operator==(const DatabaseAppVersion&, const DatabaseAppVersion&) = default;
};

// Orders two version strings the way release numbers are meant: runs of the
// digits 0-9 compare by numeric value (of any length), every other character
// compares without regard to case, and a string that equals the beginning of the
// other orders first. So 1.10 > 1.9, 100 > 99, 1.4.0 > 1.4 and 1.4.0B == 1.4.0b.
// Returns a negative number when `lhs` orders first, 0 when equal, else positive.
int compareVersionStrings(const QString& lhs, const QString& rhs);

} // namespace vx
