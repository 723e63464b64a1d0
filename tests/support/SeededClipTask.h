#pragma once

#include "LoopbackSwarm.h"
#include "support/ManagedScreen.h"

#include <QByteArray>
#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

#include <optional>

namespace vx::test {

class TestSandbox;

// ffmpeg's test picture (colour bars, a moving gradient and a running
// counter) as H.264 in Matroska, made at test time.
struct TestClip {
    QSize size { 320, 180 };
    int seconds = 2;
    int keyframeInterval = 0; // in frames (25 a second); 0: ffmpeg's own choice
};
bool makeTestClip(const QString& path, const TestClip& clip, QByteArray& errors);

// Where a picture of the main window shows the first row's play control ("Play
// Now" on a blue rounded rectangle at the right of the card's title line,
// Primary-400 in the light or the dark appearance): the topmost run of its
// fill 60 pixels or more long in the window's right half, down to the fill's
// last line. None while no row offers playback.
std::optional<QRect> playControlIn(const QImage& mainWindow);

// A video task of the running application, added as a person adds one: a clip
// made now (so its info-hash is this run's own) is seeded from 127.0.0.1, its
// magnet link is handed over by a second launch of the application, and the
// panel it opens is confirmed with Ctrl+Return.
class SeededClipTask {
public:
    SeededClipTask(const TestSandbox& sandbox, const TestClip& clip, int pieceSize);

    // The clip could not be made: ffmpeg's complaint, else empty.
    const QByteArray& failure() const { return failure_; }
    const QString& name() const { return name_; }
    const QString& clipPath() const { return clipPath_; }
    QString magnetLink() const;
    const MadeTorrent& torrent() const { return torrent_; }

    // Hands the link to the application running with `environment` on
    // `screen`, confirms the panel (a picture of it saved as `panelShot` when
    // given) and waits until the download in `downloads` equals the clip.
    // `logs`: the application's log folder, shown when a step fails.
    ::testing::AssertionResult addTo(ManagedScreen& screen, const QString& executable,
        const QProcessEnvironment& environment, const QString& downloads, const QString& logs,
        const QString& panelShot = {});

private:
    QString name_;
    QString clipPath_;
    QByteArray failure_;
    MadeTorrent torrent_;
    LoopbackSeeder seeder_;
    lt::torrent_handle seeding_;
};

} // namespace vx::test
