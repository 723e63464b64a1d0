#pragma once

#include "Shared/Updates/UpdateError.h"
#include "Shared/Updates/UpdateFileDownload.h"
#include "Shared/Updates/UpdateSettingsState.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/TestCertificate.h"
#include "support/TestSandbox.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>

namespace vx {

inline void PrintTo(const UpdateError& error, std::ostream* os)
{
    *os << error.logText().toStdString();
}

inline void PrintTo(const UpdateSettingsState& state, std::ostream* os)
{
    *os << debugText(state).toStdString();
}

} // namespace vx

namespace vx::test {

// Runs a task on this thread's event loop until it has finished; none when it
// did not within `timeout` (the task then writes into its own copy only).
template <class T>
std::optional<T> runToEnd(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    auto result = std::make_shared<std::optional<T>>();
    auto run = [](QCoro::Task<T> running, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
        out->emplace(co_await std::move(running));
    };
    auto runner = run(std::move(task), result);
    waitUntil([&] { return result->has_value(); }, timeout);
    return *result;
}

// Every entry of a folder, hidden ones too.
inline QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// An https server on loopback with a certificate made for the suite, and a
// download policy that trusts it (besides the system's authorities).
class HttpsDownloadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!identity())
            identity() = std::make_unique<LoopbackHttpServer::TlsIdentity>(makeLoopbackTlsIdentity());
    }
    void SetUp() override { ASSERT_FALSE(identity()->certificate.isNull()) << "openssl could not make a certificate"; }

    static std::unique_ptr<LoopbackHttpServer::TlsIdentity>& identity()
    {
        static std::unique_ptr<LoopbackHttpServer::TlsIdentity> made;
        return made;
    }

    UpdateDownloadPolicy trustingPolicy() const
    {
        UpdateDownloadPolicy policy;
        policy.extraCACertificates = { identity()->certificate };
        return policy;
    }

    TestSandbox sandbox;
    LoopbackHttpServer server { *identity() };
};

} // namespace vx::test
