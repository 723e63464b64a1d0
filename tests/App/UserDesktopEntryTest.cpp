/*
 * Checks how a desktop entry and its icons get into a user's data folder when the application's ID
 * has no entry yet. One test uses two sandboxes: the first holds an installed entry and expects
 * nothing to be written, the second starts empty and takes a new one. The later checks read back
 * the file from that one successful write, so it has to come before the Exec lines, the PNGs and
 * the external validator are looked at.
 */
#include "App/UserDesktopEntry.h"
#include "support/TestSandbox.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

const QString kID = QStringLiteral("com.vendrel.client-macOS");

// The three folders lie inside the sandbox, so entries installed on the machine running the test
// are not among the paths handed over.
vx::XdgPaths pathsIn(const vx::test::TestSandbox& sandbox)
{
    vx::XdgPaths paths;
    paths.dataHome = sandbox.path(QStringLiteral("home/.local/share"));
    paths.dataDirs = { sandbox.path(QStringLiteral("usr/local/share")), sandbox.path(QStringLiteral("usr/share")) };
    return paths;
}

} // namespace

// A build run from its folder names itself to the desktop once; an installed
// entry anywhere on the data path is left alone.
TEST(UserDesktopEntry, WrittenOnlyWhenNoEntryOfOurIdIsOnTheDataPath)
{
    // The space and the '%' are there on purpose: both need special treatment in an Exec line. The
    // path itself does not have to exist.
    const QString executable = QStringLiteral("/opt/my builds/100%/vendrel");
    {
        vx::test::TestSandbox sandbox;
        // The entry sits in the second data dir, so a lookup that ends at the first one would fail
        // here. Its content is a bare "x": presence counts, not validity.
        sandbox.writeFile(QStringLiteral("usr/share/applications/") + kID + QStringLiteral(".desktop"), "x");
        EXPECT_FALSE(
            vx::UserDesktopEntry::writeIfMissing(kID, QStringLiteral("Vendrel Qiv"), executable, pathsIn(sandbox)));
        EXPECT_FALSE(QFile::exists(
            sandbox.path(QStringLiteral("home/.local/share/applications/")) + kID + QStringLiteral(".desktop")));
    }
    vx::test::TestSandbox sandbox;
    const auto written
        = vx::UserDesktopEntry::writeIfMissing(kID, QStringLiteral("Vendrel Qiv"), executable, pathsIn(sandbox));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(
        *written, sandbox.path(QStringLiteral("home/.local/share/applications/")) + kID + QStringLiteral(".desktop"));
    EXPECT_FALSE(vx::UserDesktopEntry::writeIfMissing(kID, QStringLiteral("Vendrel Qiv"), executable, pathsIn(sandbox)))
        << "written again over the user's own";

    QFile file(*written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The icon it names is next to it in the user's hicolor theme, every size
    // the binary carries.
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=") + kID + u'\n'));
    // A missing or unreadable PNG loads as a null image of size 0x0, so it fails this comparison
    // as well.
    for (const int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 }) {
        const QImage icon(sandbox.path(QStringLiteral("home/.local/share/icons/hicolor/%1x%1/apps/").arg(size)) + kID
            + QStringLiteral(".png"));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }
    // Quoted for the space, '%' doubled so it is no field code, the field code itself kept.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/my builds/100%%/vendrel\" %U\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/my builds/100%%/vendrel\" --new-task\n")));
    // The scheme is expected in lower case although the ID is written with "macOS".
    EXPECT_TRUE(text.contains(QStringLiteral("x-scheme-handler/com.vendrel.client-macos;")));

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    QProcess validate;
    // With both streams merged, the last check also catches a warning printed while the exit code
    // is 0.
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(validator, { *written });
    ASSERT_TRUE(validate.waitForFinished(30'000));
    EXPECT_EQ(validate.exitCode(), 0);
    EXPECT_EQ(validate.readAll().trimmed(), QByteArray());
}
