#include "Shared/Config/InfoBundle.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The values of one group of a desktop entry, read as plain key=value lines
// (QSettings would split the ';' lists and unescape values).
QMap<QString, QString> group(const QString& path, const QString& name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QMap<QString, QString> values;
    bool inGroup = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1Char('[') + name + QLatin1Char(']');
        else if (inGroup && line.contains(QLatin1Char('=')))
            values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return values;
}

} // namespace

// Every brand's entry passes the freedesktop validator, opens the brand's own
// acquisition links and offers the new-task action.
TEST(DesktopEntry, EveryBrandsEntryIsValidAndHandlesItsSchemeAndNewTask)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate is missing: run scripts/deps.sh";
    const QFileInfoList entries
        = QDir(QStringLiteral(VX_DESKTOP_DIR)).entryInfoList({ QStringLiteral("*.desktop") }, QDir::Files, QDir::Name);
    ASSERT_EQ(entries.size(), 2);
    bool sawBuiltBrand = false;
    for (const QFileInfo& entry : entries) {
        SCOPED_TRACE(entry.fileName().toStdString());
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(validator, { entry.absoluteFilePath() });
        ASSERT_TRUE(validate.waitForFinished(30'000));
        EXPECT_EQ(validate.exitCode(), 0);
        EXPECT_EQ(validate.readAll().trimmed(), QByteArray()) << "hints or errors from the validator";

        // The file is named after the bundle identifier; its scheme is that id in lower case.
        const QString identifier = entry.completeBaseName();
        sawBuiltBrand |= identifier == vx::InfoBundle::main().bundleIdentifier();
        const auto main = group(entry.absoluteFilePath(), QStringLiteral("Desktop Entry"));
        const QStringList types = main.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        EXPECT_TRUE(types.contains(QStringLiteral("x-scheme-handler/") + identifier.toLower()))
            << types.join(';').toStdString();
        EXPECT_TRUE(types.contains(QStringLiteral("x-scheme-handler/magnet")));
        EXPECT_TRUE(types.contains(QStringLiteral("application/x-bittorrent")));
        EXPECT_EQ(main.value(QStringLiteral("Exec")), QStringLiteral("vendrel %U"));
        EXPECT_EQ(main.value(QStringLiteral("Actions")), QStringLiteral("new-task;"));
        const auto action = group(entry.absoluteFilePath(), QStringLiteral("Desktop Action new-task"));
        EXPECT_EQ(action.value(QStringLiteral("Exec")), QStringLiteral("vendrel --new-task"));
        EXPECT_FALSE(action.value(QStringLiteral("Name")).isEmpty());
    }
    EXPECT_TRUE(sawBuiltBrand) << "no entry for the brand being built";
}
