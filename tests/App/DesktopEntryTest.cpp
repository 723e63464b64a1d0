#include "Shared/Config/InfoBundle.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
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

namespace {

constexpr int kIconSizes[] = { 16, 22, 24, 32, 48, 64, 128, 256, 512 };

// Looks `name` up the way a desktop does in the hicolor theme folder `hicolor`:
// the image found for each size (null when none).
QMap<int, QImage> hicolorIcons(const QString& hicolor, const QString& name)
{
    QMap<int, QImage> found;
    for (const int size : kIconSizes)
        found.insert(size, QImage(hicolor + QStringLiteral("/%1x%1/apps/").arg(size) + name + QStringLiteral(".png")));
    return found;
}

// An image the size it claims, with a drawing in it: opaque in the middle,
// clear in the corners (the shape is rounded).
void expectDrawnIcon(const QImage& image, int size)
{
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(size, size));
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

} // namespace

// The icon every brand's entry names is in the source tree for every hicolor
// size and as a drawing, and it differs between the brands.
TEST(DesktopEntry, EveryBrandsEntryNamesAnIconThatExistsInEverySize)
{
    const QFileInfoList entries
        = QDir(QStringLiteral(VX_DESKTOP_DIR)).entryInfoList({ QStringLiteral("*.desktop") }, QDir::Files, QDir::Name);
    ASSERT_EQ(entries.size(), 2);
    QList<QImage> largest;
    for (const QFileInfo& entry : entries) {
        SCOPED_TRACE(entry.fileName().toStdString());
        const QString icon
            = group(entry.absoluteFilePath(), QStringLiteral("Desktop Entry")).value(QStringLiteral("Icon"));
        EXPECT_EQ(icon, entry.completeBaseName());
        const QString brand = icon.section(QLatin1Char('.'), 1, 1);
        const QString tree = QStringLiteral(VX_TEST_SOURCE_DIR "/resources/icons/") + brand;
        const QMap<int, QImage> images = hicolorIcons(tree + QStringLiteral("/hicolor"), icon);
        for (const int size : kIconSizes) {
            SCOPED_TRACE(size);
            expectDrawnIcon(images.value(size), size);
        }
        EXPECT_TRUE(QFileInfo::exists(tree + QLatin1Char('/') + icon + QStringLiteral(".svg")));
        largest.append(images.value(512));
    }
    EXPECT_NE(largest.value(0), largest.value(1)) << "both brands show the same icon";
}

// What the install rules put in place: the entry and, in the hicolor theme
// next to it, the icon it names in every size.
TEST(DesktopEntry, TheInstalledEntrysIconResolvesInTheHicolorTheme)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(VX_CMAKE_COMMAND),
        { QStringLiteral("--install"), QStringLiteral(VX_TEST_BINARY_DIR), QStringLiteral("--component"),
            QStringLiteral("desktop"), QStringLiteral("--prefix"), prefix.path() });
    ASSERT_TRUE(install.waitForFinished(60'000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().constData();

    const QString identifier = vx::InfoBundle::main().bundleIdentifier().value_or(QString());
    const QString share = prefix.path() + QStringLiteral("/share");
    const QString entry = share + QStringLiteral("/applications/") + identifier + QStringLiteral(".desktop");
    ASSERT_TRUE(QFileInfo::exists(entry));
    const QString icon = group(entry, QStringLiteral("Desktop Entry")).value(QStringLiteral("Icon"));
    ASSERT_FALSE(icon.isEmpty());
    const QMap<int, QImage> images = hicolorIcons(share + QStringLiteral("/icons/hicolor"), icon);
    for (const int size : kIconSizes) {
        SCOPED_TRACE(size);
        expectDrawnIcon(images.value(size), size);
    }
    EXPECT_TRUE(
        QFileInfo::exists(share + QStringLiteral("/icons/hicolor/scalable/apps/") + icon + QStringLiteral(".svg")));
    EXPECT_FALSE(QFileInfo::exists(prefix.path() + QStringLiteral("/bin"))) << "the component holds only the entry";
}
