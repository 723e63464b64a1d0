#pragma once

#include "Features/Torrents/Infrastructure/Security/SecurityScanFailure.h"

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

// Collects the log lines the process writes while it lives (the logging
// service hands every line to Qt's message handler too).
class LogCapture {
public:
    LogCapture()
    {
        std::lock_guard lock(mutex());
        current() = this;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        std::lock_guard lock(mutex());
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }

    QList<QString> lines() const
    {
        std::lock_guard lock(mutex());
        return lines_;
    }
    QList<QString> linesContaining(const QString& text) const
    {
        QList<QString> out;
        for (const QString& line : lines())
            if (line.contains(text))
                out.append(line);
        return out;
    }
    QString joined() const { return lines().join(u'\n'); }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        std::lock_guard lock(mutex());
        if (current())
            current()->lines_.append(message);
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static LogCapture*& current()
    {
        static LogCapture* c = nullptr;
        return c;
    }

    QtMessageHandler previous_ = nullptr;
    QList<QString> lines_;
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
