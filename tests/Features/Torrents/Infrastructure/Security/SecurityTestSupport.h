#pragma once

#include "Features/Torrents/Infrastructure/Security/SecurityScanFailure.h"
#include "support/LogCapture.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <mutex>
#include <string>

namespace vx::test {

// Points the process's data root at a temporary folder before anything asks
// for the runtime environment, so shared services (the log files above all)
// never touch the user's folders.
class SecurityTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override { qputenv("VENDREL_TEST_DATA_ROOT", QFile::encodeName(dir_.path())); }

private:
    QTemporaryDir dir_ { QDir::tempPath() + QStringLiteral("/vx-security-XXXXXX") };
};

inline std::string describe(const SecurityScanFailure& failure)
{
    switch (failure.kind()) {
    case SecurityScanFailure::Kind::Scan: {
        const auto& error = *failure.scanError();
        return "scan error kind " + std::to_string(static_cast<int>(error.kind())) + " status "
            + std::to_string(error.statusCode().value_or(0));
    }
    case SecurityScanFailure::Kind::UrlLoading:
        return "url error " + std::to_string(failure.urlErrorCode()) + " " + failure.description().toStdString();
    case SecurityScanFailure::Kind::Cancelled:
        return "cancelled";
    case SecurityScanFailure::Kind::Unexpected:
        return "unexpected " + failure.description().toStdString();
    }
    return "?";
}

} // namespace vx::test
