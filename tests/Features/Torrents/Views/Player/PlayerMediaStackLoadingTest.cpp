#include "Features/Torrents/Views/Player/TorrentPlaybackWindowPresenter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

namespace {

// The media back end's libraries this process has mapped: GStreamer, its
// plugins and Qt's media plugin over it.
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
            || path.contains(QLatin1String("/plugins/multimedia/"));
        if (media && !found.contains(name))
            found.append(name);
    }
    return found;
}

} // namespace

// The player's presenter (and its window model) is made at every start of the
// application; the media back end, with GStreamer's registry scan and its
// device monitors, comes only with the first video sink, which the player
// window or the system player asks for. Alone in its process: nothing else may
// have loaded the back end before.
TEST(PlayerMediaStack, ComesWithTheFirstVideoSinkNotWithThePresenter)
{
    ASSERT_TRUE(mappedMediaStack().isEmpty()) << "the process loaded the media stack before the test: "
                                              << mappedMediaStack().join(QLatin1Char(' ')).toStdString();

    vx::TorrentPlaybackWindowPresenter presenter({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(mappedMediaStack().isEmpty()) << mappedMediaStack().join(QLatin1Char(' ')).toStdString();

    presenter.model().videoSink();
    EXPECT_TRUE(mappedMediaStack().contains(QStringLiteral("libgstreamermediaplugin.so")))
        << mappedMediaStack().join(QLatin1Char(' ')).toStdString();
}
