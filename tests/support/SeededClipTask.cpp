/*
 * Makes a clip with ffmpeg, seeds it over loopback and drives a running application through
 * downloading it. The constructor makes and seeds the clip; if that fails, failure_ holds text,
 * and addTo gives up on it before launching anything. addTo passes the magnet link through a
 * second launch, confirms the panel and polls until the downloaded file equals the clip.
 * playControlIn stands apart and works on a screenshot by colour alone.
 */
#include "support/SeededClipTask.h"

#include "support/AppSandbox.h"
#include "support/TestSandbox.h"

#include <QColor>
#include <QProcess>
#include <QUuid>

#include <libtorrent/torrent_status.hpp>

#include <cstdlib>

using namespace std::chrono_literals;

namespace vx::test {

bool makeTestClip(const QString& path, const TestClip& clip, QByteArray& errors)
{
    QStringList arguments { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc=size=%1x%2:rate=25:duration=%3")
            .arg(clip.size.width())
            .arg(clip.size.height())
            .arg(clip.seconds),
        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast") };
    // With 0, -g is left out and the encoder decides; 50 would allow at most two seconds between
    // keyframes.
    if (clip.keyframeInterval > 0)
        arguments << QStringLiteral("-g") << QString::number(clip.keyframeInterval);
    arguments << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    // Also false when ffmpeg could not be started. Nothing is on standard error then, so callers
    // cannot rely on errors being filled.
    const bool ended = ffmpeg.waitForFinished(180'000);
    errors = ffmpeg.readAllStandardError();
    return ended && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

namespace {
    bool isPlayControlFill(const QColor& pixel)
    {
        // Primary-400, #5B7CFA in the light appearance and #6E8BFF in the
        // dark one, give or take antialiasing.
        const auto near = [&](QRgb fill) {
            // A channel may be off by up to 11: red 0x5B is 91, so 80 to 102 passes.
            return std::abs(pixel.red() - qRed(fill)) < 12 && std::abs(pixel.green() - qGreen(fill)) < 12
                && std::abs(pixel.blue() - qBlue(fill)) < 12;
        };
        return near(qRgb(0x5B, 0x7C, 0xFA)) || near(qRgb(0x6E, 0x8B, 0xFF));
    }
} // namespace

std::optional<QRect> playControlIn(const QImage& mainWindow)
{
    for (int y = 0; y < mainWindow.height(); ++y) {
        int run = 0;
        for (int x = mainWindow.width() / 2; x < mainWindow.width(); ++x) {
            // One pixel of another colour sets the run back to 0, so short or broken patches of
            // blue never add up to 60.
            run = isPlayControlFill(mainWindow.pixelColor(x, y)) ? run + 1 : 0;
            if (run < 60)
                continue;
            // The fill's column below its left part gives the control's height.
            const int left = x - run + 1;
            int bottom = y;
            while (bottom + 1 < mainWindow.height() && isPlayControlFill(mainWindow.pixelColor(left + 30, bottom + 1)))
                ++bottom;
            // The scan stops at the 60th pixel, so the rectangle is 60 wide however long the fill
            // is: a run starting at x 900 is reported at x 959, with left 900.
            return QRect(QPoint(left, y), QPoint(x, bottom));
        }
    }
    return std::nullopt;
}

// The random part of the name keeps runs apart, and addTo looks for the same name in the download
// folder.
SeededClipTask::SeededClipTask(const TestSandbox& sandbox, const TestClip& clip, int pieceSize)
    : name_(QStringLiteral("clip-%1.mkv").arg(QUuid::createUuid().toString(QUuid::Id128).left(12)))
    , clipPath_(sandbox.makeDir(QStringLiteral("seed")) + QLatin1Char('/') + name_)
{
    if (!makeTestClip(clipPath_, clip, failure_)) {
        if (failure_.isEmpty())
            failure_ = "ffmpeg failed";
        return;
    }
    // ffmpeg can write to standard error and still succeed, while an empty failure_ is what tells
    // addTo that a clip exists.
    failure_.clear();
    TorrentSpec spec;
    // The magnet link carries a btih hash, the v1 kind, taken from v1Hex.
    spec.layout = TorrentLayout::v1;
    spec.pieceSize = pieceSize;
    torrent_
        = makeTorrentOverFiles(sandbox.makeDir(QStringLiteral("work")).toStdString(), clipPath_.toStdString(), spec);
    seeding_ = seeder_.seed(torrent_);
}

QString SeededClipTask::magnetLink() const
{
    // x.pe names the seeder's address directly, so the link needs no tracker to find its one peer.
    return QStringLiteral("magnet:?xt=urn:btih:%1&dn=%2&x.pe=127.0.0.1:%3")
        .arg(QString::fromStdString(torrent_.v1Hex), name_)
        .arg(seeder_.listenPort());
}

::testing::AssertionResult SeededClipTask::addTo(ManagedScreen& screen, const QString& executable,
    const QProcessEnvironment& environment, const QString& downloads, const QString& logs, const QString& panelShot)
{
    if (!failure_.isEmpty())
        return ::testing::AssertionFailure() << "no clip: " << failure_.constData();
    // The link, opened from elsewhere, arrives as a second launch's argument.
    LaunchedProgram forward(executable, environment, { magnetLink() });
    if (!forward.endedWith(0, 20'000))
        return ::testing::AssertionFailure() << "the handing launch failed: " << forward.errors().constData();
    const QString panelTitle = QStringLiteral("^Add New Task$");
    QString panel;
    // waitUntil raises shorter deadlines to a minute, so the 30s and 20s in this method mean 60s;
    // the last wait's 180s stands.
    if (!waitUntil(
            [&] {
                panel = screen.windowNamed(panelTitle);
                return !panel.isEmpty();
            },
            30s))
        return ::testing::AssertionFailure() << "no panel for the link\n" << logText(logs).constData();
    // The panel fetches the file list from the seeder before Add.
    waitUntil([&] { return seeding_.status().num_peers > 0; }, 20s);
    // A connected peer does not mean the file list has arrived yet, hence the extra pause.
    spinEventLoop(1500ms);
    if (!panelShot.isEmpty())
        screen.shoot(panelShot, panel);
    // The key press names no window, so the panel is activated first.
    screen.activate(panel);
    screen.key(QStringLiteral("ctrl+Return"));
    if (!waitUntil([&] { return screen.windowNamed(panelTitle).isEmpty(); }, 20s))
        return ::testing::AssertionFailure() << "the panel stayed open after Ctrl+Return";
    const std::string downloaded = QString(downloads + QLatin1Char('/') + name_).toStdString();
    // Contents are compared because a download's file can exist before all its data is in.
    if (!waitUntil([&] { return filesEqual(clipPath_.toStdString(), downloaded); }, 180s))
        return ::testing::AssertionFailure() << "the download never completed\n" << logText(logs).constData();
    return ::testing::AssertionSuccess();
}

} // namespace vx::test
