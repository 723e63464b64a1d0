#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

namespace vx::test {

// Gives the process a private data root (settings and logs) before anything
// asks for the runtime environment, so no test touches the user's own files.
// Define one at namespace scope so it is made before main():
//
//   inline const vx::test::PrivateDataRoot privateDataRoot;
struct PrivateDataRoot {
    QTemporaryDir dir { QDir::tempPath() + QStringLiteral("/vx-data-root-XXXXXX") };
    PrivateDataRoot() { qputenv("VENDREL_TEST_DATA_ROOT", dir.path().toUtf8()); }
};

} // namespace vx::test
