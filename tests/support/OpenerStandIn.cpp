#include "support/OpenerStandIn.h"

#include "support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace vx::test {

namespace {

    constexpr const char* kRecordVariable = "VX_OPENER_RECORD";

    // The shell's own descriptors (the script it reads, the copies it keeps
    // around a redirection) are close-on-exec: `ls` sees what the shell was
    // started with, its own output and the folder it lists. The record
    // appears whole (renamed into place) once everything is written.
    const QByteArray kScript = "#!/bin/sh\n"
                               "printf '%s\\n' \"$1\" > \"$VX_OPENER_RECORD.argument\"\n"
                               "ls -l /proc/self/fd > \"$VX_OPENER_RECORD.part\"\n"
                               "mv \"$VX_OPENER_RECORD.part\" \"$VX_OPENER_RECORD\"\n";

    QString read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

} // namespace

OpenerStandIn::OpenerStandIn(const QString& folder)
    : folder_(folder)
    , record_(folder + QStringLiteral("/descriptors.txt"))
{
    QDir().mkpath(folder_);
    QFile script(folder_ + QStringLiteral("/xdg-open"));
    if (script.open(QIODevice::WriteOnly))
        script.write(kScript);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

OpenerStandIn::~OpenerStandIn()
{
    if (!installed_)
        return;
    qputenv("PATH", savedPath_);
    if (savedRecord_.isNull())
        qunsetenv(kRecordVariable);
    else
        qputenv(kRecordVariable, savedRecord_);
}

void OpenerStandIn::addTo(QProcessEnvironment& environment) const
{
    const QString path = environment.value(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("PATH"), folder_ + QLatin1Char(':') + path);
    environment.insert(QString::fromLatin1(kRecordVariable), record_);
}

void OpenerStandIn::install()
{
    if (installed_)
        return;
    installed_ = true;
    savedPath_ = qgetenv("PATH");
    savedRecord_ = qEnvironmentVariableIsSet(kRecordVariable) ? qgetenv(kRecordVariable) : QByteArray();
    qputenv("PATH", QFile::encodeName(folder_) + ':' + savedPath_);
    qputenv(kRecordVariable, QFile::encodeName(record_));
}

bool OpenerStandIn::waitForRun(std::chrono::milliseconds timeout) const
{
    return waitUntil([&] { return QFile::exists(record_); }, timeout);
}

QList<int> OpenerStandIn::descriptors() const
{
    QList<int> numbers;
    // `ls` holds the folder it lists, /proc/<its pid>/fd: that one is its own.
    static const QRegularExpression entry(QStringLiteral(" (\\d+) -> (.*)$"), QRegularExpression::MultilineOption);
    static const QRegularExpression listedFolder(QStringLiteral("^/proc/\\d+/fd$"));
    for (auto match = entry.globalMatch(listing()); match.hasNext();) {
        const auto next = match.next();
        if (!listedFolder.match(next.captured(2)).hasMatch())
            numbers.append(next.captured(1).toInt());
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QString OpenerStandIn::listing() const
{
    return read(record_);
}

QString OpenerStandIn::argument() const
{
    return read(record_ + QStringLiteral(".argument")).trimmed();
}

} // namespace vx::test
