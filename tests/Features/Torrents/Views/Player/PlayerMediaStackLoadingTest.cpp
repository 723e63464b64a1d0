#include "Features/Torrents/Views/Player/TorrentPlaybackWindowPresenter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

namespace {

// The media libraries this process has mapped: GStreamer, its plugins, Qt
// Multimedia and its plugin over it, libVLC.
QStringList mappedMediaStack()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return { QStringLiteral("(maps unreadable)") };
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        const QString name = path.section(QLatin1Char('/'), -1);
        const bool media = name.startsWith(QLatin1String("libgst")) || path.contains(QLatin1String("/gstreamer-1.0/"))
            || path.contains(QLatin1String("/plugins/multimedia/")) || name.startsWith(QLatin1String("libvlc"))
            || name.startsWith(QLatin1String("libQt6Multimedia"));
        if (media && !found.contains(name))
            found.append(name);
    }
    return found;
}

} // namespace

// The player's presenter (and its window model) is made at every start of the
// application, and the demuxers and decoders live in the media worker: the
// client never maps GStreamer, Qt's media plugin or libVLC, neither with the
// presenter nor with the video output its views paint from. (The swarm suites
// check the same after real playback.) Alone in its process: nothing else may
// have loaded them before.
TEST(PlayerMediaStack, NeverComesIntoTheClient)
{
    ASSERT_TRUE(mappedMediaStack().isEmpty()) << "the process loaded the media stack before the test: "
                                              << mappedMediaStack().join(QLatin1Char(' ')).toStdString();

    vx::TorrentPlaybackWindowPresenter presenter({});
    QCoreApplication::processEvents();
    presenter.model().systemVideoOutput().setMaximumFrameSize(QSize(640, 360));
    QCoreApplication::processEvents();
    EXPECT_TRUE(mappedMediaStack().isEmpty()) << mappedMediaStack().join(QLatin1Char(' ')).toStdString();
}
