/*
 * Measures how long the sidebar's image card holds up the main thread. A generated JPEG is served
 * over loopback HTTP from a separate thread, and each run shows two cards one after the other: the
 * first with an empty cache folder, so it has to download, the second with a new loader on the
 * same folder, so it can read from disk. The event loop is watched from before a card is built
 * until after its picture has had time to paint. The process's first card is measured and printed
 * apart from the runs.
 */
#include "SidebarCardBench.h"

#include "Features/Sidebar/Views/SidebarAdCard.h"
#include "Features/Sidebar/Views/SidebarImageLoader.h"
#include "support/LoopbackHttpServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <vector>

namespace vx::bench {

namespace {

    constexpr double kStallBudgetMs = 5.0;

    // A photograph-like JPEG: gradients with noise, so it neither compresses
    // to nothing nor decodes trivially.
    QByteArray makeJpeg(QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, size.width(), size.height());
        gradient.setColorAt(0, QColor(30, 90, 200));
        gradient.setColorAt(1, QColor(240, 170, 60));
        painter.fillRect(image.rect(), gradient);
        // The painter has to let go of the image before its pixels are changed directly below.
        painter.end();
        // A fixed seed gives the same noise, and so the same picture, on every run, which keeps
        // figures from different runs comparable.
        QRandomGenerator random(7);
        // The mask limits the noise to the low four bits of red, green and blue, a change of at
        // most 15 per channel: 200 (0xc8) combined with 0x0f becomes 199 (0xc7). The gradient
        // stays visible under it.
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] ^= random.generate() & 0x0f0f0fu;
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "jpg", 85);
        return bytes;
    }

    // The picture answered on a thread of its own, so the main thread only
    // runs what the application runs.
    class ServingThread {
    public:
        explicit ServingThread(QByteArray jpeg)
        {
            thread_.setObjectName(QStringLiteral("bench http"));
            // The context object lives on the new thread, so calls invoked on it run there. That
            // is how the server comes to be created, used and deleted on one and the same thread.
            context_.moveToThread(&thread_);
            thread_.start();
            // Blocks until the server exists, so port_ is set before url() can be called and
            // capturing by reference is sound. The handler itself keeps its own copy of the
            // picture, since it outlives this constructor.
            QMetaObject::invokeMethod(
                &context_,
                [&] {
                    server_ = new test::LoopbackHttpServer([jpeg](const test::LoopbackHttpServer::Request&) {
                        return test::LoopbackHttpServer::reply(200, jpeg, { { "Content-Type", "image/jpeg" } });
                    });
                    port_ = server_->port();
                },
                Qt::BlockingQueuedConnection);
        }
        ~ServingThread()
        {
            // The server goes first, on its own thread and while that thread's event loop still
            // runs to take the call. Only then can the loop be ended and the thread waited for; a
            // QThread must not be destroyed while running.
            QMetaObject::invokeMethod(
                &context_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
            thread_.quit();
            thread_.wait();
        }
        // The path has to begin with a slash, because it is put straight after the port.
        QUrl url(const QString& path) const
        {
            return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
        }

    private:
        QThread thread_;
        QObject context_;
        test::LoopbackHttpServer* server_ = nullptr;
        quint16 port_ = 0;
    };

    struct Watched {
        double longestGapMs = 0;
        double wallMs = 0;
        bool loaded = false;
    };

    // One card shown until its picture is painted, the loop watched throughout.
    Watched showCard(const QUrl& url, SidebarImageLoader& loader)
    {
        // Started before the card is constructed, so a gap caused by building or showing it counts
        // too.
        EventLoopWatch watch;
        watch.start();
        const Stopwatch stopwatch;
        SidebarAdCard card(SidebarAdConfiguration { url, QUrl("https://ads.example/"), 3600 }, {}, {}, &loader);
        card.resize(248, SidebarAdCard::cardHeight);
        card.show();
        QElapsedTimer limit;
        limit.start();
        // Ends as soon as the card leaves the loading state, whether the picture arrived or
        // failed, or after 30 s. The loaded flag below tells these cases apart.
        while (card.imageState() == SidebarAdCard::ImageState::Loading && limit.elapsed() < 30'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Watched result;
        // Taken before the 50 ms allowed for painting, so the wall time ends when the card leaves
        // the loading state.
        result.wallMs = stopwatch.elapsedMs();
        // Long enough for the loaded picture to be painted while watched.
        limit.restart();
        while (limit.elapsed() < 50)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        watch.stop();
        result.longestGapMs = watch.longestGapMs();
        result.loaded = card.imageState() == SidebarAdCard::ImageState::Loaded;
        return result;
    }

} // namespace

void sidebarCardImageFigures(const Arguments& args)
{
    const int runs = intArgument(args, "runs", 7);
    const QByteArray jpeg = makeJpeg(QSize(4000, 2000));
    ServingThread serving(jpeg);
    std::vector<double> coldGaps, coldWall, cachedGaps;
    int failures = 0;
    int over = 0;
    // The process's first card also pays for one-time set-up (the network
    // stack, fonts, the symbols' renderer): shown apart from the runs.
    double firstGapMs = 0;
    {
        // An empty folder of its own means nothing is cached yet, and it is removed at the end of
        // the block.
        QTemporaryDir folder;
        SidebarImageLoader loader(folder.filePath(SidebarImageLoader::sharedCacheName));
        firstGapMs = showCard(serving.url(QStringLiteral("/first.jpg")), loader).longestGapMs;
    }
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir folder;
        SidebarImageLoader loader(folder.filePath(SidebarImageLoader::sharedCacheName));
        // A different address for each run, on top of the new folder, keeps one run's picture from
        // answering for another's.
        const QUrl url = serving.url(QStringLiteral("/card-%1.jpg").arg(run));
        const Watched cold = showCard(url, loader);
        SidebarImageLoader later(folder.filePath(SidebarImageLoader::sharedCacheName)); // from disk
        const Watched cached = showCard(url, later);
        // Counts runs, not pictures: a run with both cards failed still adds one. Its times go
        // into the figures all the same, so a count above zero means they include cards without a
        // picture.
        failures += (cold.loaded && cached.loaded) ? 0 : 1;
        // Each run can add up to two here, one for each card, which is why the total printed at
        // the end is twice the number of runs.
        over += (cold.longestGapMs > kStallBudgetMs ? 1 : 0) + (cached.longestGapMs > kStallBudgetMs ? 1 : 0);
        coldGaps.push_back(cold.longestGapMs);
        coldWall.push_back(cold.wallMs);
        cachedGaps.push_back(cached.longestGapMs);
    }
    const Spread cold = spreadOf(coldGaps);
    const Spread cached = spreadOf(cachedGaps);
    std::printf("sidebar card image 4000x2000 JPEG (%.1f MiB), %d runs\n", jpeg.size() / 1048576.0, runs);
    std::printf("  download+decode+paint: longest main-thread gap median %.2f ms (min %.2f, max %.2f), "
                "wall median %.1f ms\n",
        cold.median, cold.min, cold.max, median(coldWall));
    std::printf("  from the disk cache:   longest main-thread gap median %.2f ms (min %.2f, max %.2f)\n", cached.median,
        cached.min, cached.max);
    std::printf("  the process's first card: longest main-thread gap %.2f ms\n", firstGapMs);
    std::printf("  gaps over %.0f ms: %d of %d; pictures not loaded: %d\n", kStallBudgetMs, over, 2 * runs, failures);
}

} // namespace vx::bench
