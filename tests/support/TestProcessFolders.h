#pragma once

#include <QTemporaryDir>

namespace vx::test {

// The folders of one test program: its home, and its data, cache, settings
// and state folders, all below one folder of its own (in the temporary
// folder) that goes away with the program. Made before anything else in the
// program asks for a standard folder, so that no two programs running side by
// side share a settings file (one test switching the interface language must
// not change what another, running at the same time, reads), and no
// program's outcome depends on what an earlier one left behind.
class TestProcessFolders {
public:
    TestProcessFolders();
    TestProcessFolders(const TestProcessFolders&) = delete;
    TestProcessFolders& operator=(const TestProcessFolders&) = delete;

private:
    QTemporaryDir root_;
};

} // namespace vx::test
