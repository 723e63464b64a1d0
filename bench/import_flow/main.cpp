// How long the import flow's own work takes, one line per figure, medians of
// the runs:
// - picking magnet links out of 1 MiB of pasted text (goal: under 20 ms), as
//   prose with links, bare hashes and web-page escapes on some lines, and as
//   the same text without line breaks;
// - the renames of a 10,000-file torrent whose every file is already in the
//   save folder (goal: under 150 ms), looked up on the file manager's I/O
//   queue while the main thread's longest stall is measured (goal: never over
//   5 ms), and the same rule on the calling thread for reference;
// - a draft from a 10,000-file `.torrent` through the engine client's preview
//   (goal: under 300 ms).
//
//   import_flow [--runs=15]

#include "EngineBridge/LibtorrentWrapper.h"
#include "Features/Torrents/Application/Import/TorrentImportDraftBuilder.h"
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Files/LocalTorrentFileManager.h"
#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"

#include <libtorrent/bencode.hpp>
#include <libtorrent/create_torrent.hpp>
#include <libtorrent/file_storage.hpp>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

int intArgument(int argc, char** argv, const char* name, int fallback)
{
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
            return std::stoi(argv[i] + prefix.size());
    return fallback;
}

QString hashFor(int n)
{
    return QStringLiteral("%1").arg(n, 40, 16, QChar(u'0'));
}

// About 1 MiB of UTF-8: lines of prose, every 16th with a link carrying a name
// and trackers (some with "&amp;"), every 40th with a bare hash, a few words
// outside ASCII.
QString pastedText(qsizetype bytes)
{
    static const char* const words[] = { "lorem", "ipsum", "dolor", "sit", "amet,", "consectetur", "adipiscing",
        "elit;", "sed", "do", "eiusmod", "tempor", "(incididunt)", "ut", "labore", "\"et\"", "dolore", "magna." };
    QString text;
    qsizetype size = 0;
    for (int line = 0; size < bytes; ++line) {
        QString row;
        for (int w = 0; w < 12; ++w)
            row += QLatin1String(words[(line * 7 + w * 3) % std::size(words)]) + u' ';
        if (line % 16 == 0) {
            const QString amp = line % 32 == 0 ? QStringLiteral("&amp;") : QStringLiteral("&");
            row += QStringLiteral("see <magnet:?xt=urn:btih:") + hashFor(line) + amp + QStringLiteral("dn=File%20")
                + QString::number(line) + amp + QStringLiteral("tr=udp://tracker.example:6969/announce") + amp
                + QStringLiteral("tr=https://t.example/a?passkey=") + hashFor(line + 1) + QStringLiteral(">, ");
        }
        if (line % 40 == 0)
            row += QStringLiteral("hash: ") + hashFor(line + 2).toUpper() + QStringLiteral(" ");
        if (line % 25 == 0)
            row += QStringLiteral("Gr\u00FC\u00DFe \u4E2D\u6587 ");
        row += u'\n';
        size += row.toUtf8().size();
        text += row;
    }
    return text;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class Work> double medianMilliseconds(int runs, Work work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return median(times);
}

constexpr int kFileCount = 10'000;

// File i of the big torrents: 100 folders of 100 files, so the top items differ
// and every file is looked up on its own.
QString filePath(int i)
{
    return QStringLiteral("d%1/f%2.bin").arg(i % 100).arg(i);
}

// The longest time the main thread went without running its event loop,
// sampled by a 1 ms timer: as wall time, and as the main thread's own CPU time
// between two ticks. On a loaded machine the wall figure also counts time the
// scheduler gave other threads; the CPU figure is the work that held the loop.
class StallMeter {
public:
    StallMeter()
    {
        timer_.setInterval(1);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        worst_ = 0;
        worstCPU_ = 0;
        clock_.start();
        last_ = 0;
        lastCPU_ = threadCPUNanoseconds();
        timer_.start();
    }
    double stopMilliseconds()
    {
        tick();
        timer_.stop();
        return double(worst_) / 1e6;
    }
    double worstCPUMilliseconds() const { return double(worstCPU_) / 1e6; }

private:
    static qint64 threadCPUNanoseconds()
    {
        timespec now {};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
    void tick()
    {
        const qint64 now = clock_.nsecsElapsed();
        const qint64 cpu = threadCPUNanoseconds();
        worst_ = std::max(worst_, now - last_);
        worstCPU_ = std::max(worstCPU_, cpu - lastCPU_);
        last_ = now;
        lastCPU_ = cpu;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 worst_ = 0;
    qint64 lastCPU_ = 0;
    qint64 worstCPU_ = 0;
};

// A v1 `.torrent` of kFileCount small files with made-up piece hashes: the
// preview reads metadata only, never the payload.
QString writeBigTorrent(const QString& folder)
{
    lt::file_storage files;
    for (int i = 0; i < kFileCount; ++i)
        files.add_file("big/" + filePath(i).toStdString(), 1000 + i);
    lt::create_torrent maker(files, 256 * 1024, lt::create_torrent::v1_only);
    for (const lt::piece_index_t piece : maker.piece_range())
        maker.set_hash(piece, lt::sha1_hash("0123456789abcdefghij"));
    std::vector<char> bytes;
    lt::bencode(std::back_inserter(bytes), maker.generate());
    const QString path = folder + QStringLiteral("/big.torrent");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return path;
}

void renameFigures(int runs)
{
    QTemporaryDir work;
    const QString save = work.path() + QStringLiteral("/save");
    vx::TorrentImportFileEntries entries;
    for (int i = 0; i < kFileCount; ++i) {
        const QString path = filePath(i);
        QDir().mkpath(save + u'/' + path.section(u'/', 0, 0));
        QFile(save + u'/' + path).open(QIODevice::WriteOnly);
        entries << vx::TorrentImportFileEntry { path, vx::TorrentImportFileEntry::nameForPath(path), 1000 };
    }

    vx::LocalTorrentFileManager files;
    vx::LibtorrentWrapper wrapper(vx::LibtorrentSessionProfile::loopbackTesting());
    vx::LibtorrentEngineClient client(wrapper);
    const vx::TorrentImportDraftBuilder builder(client, files);

    std::optional<QStringList> renames;
    StallMeter meter;
    std::vector<double> stalls;
    double worstCPU = 0;
    const double onWorker = medianMilliseconds(runs, [&] {
        renames.reset(); // the last run's list is freed outside the measured span
        meter.start();
        auto resolving = builder.resolveFileRenamesOffMainThread(entries, save);
        renames = QCoro::waitFor(resolving);
        stalls.push_back(meter.stopMilliseconds());
        worstCPU = std::max(worstCPU, meter.worstCPUMilliseconds());
    });
    const int renamed = renames ? int(std::count_if(renames->cbegin(), renames->cend(),
                                      [](const QString& r) { return !r.isEmpty(); }))
                                : 0;
    std::printf("renames of %d files against %d existing entries on the I/O queue (%d renamed): %.2f ms (median of "
                "%d; goal < 150 ms); main thread held by its own work at most %.2f ms (worst of %d; goal <= 5 ms)\n",
        kFileCount, kFileCount, renamed, onWorker, runs, worstCPU, runs);

    const double direct
        = medianMilliseconds(runs, [&] { renames = vx::TorrentImportDraftBuilder::resolveFileRenames(entries, save); });
    std::sort(stalls.begin(), stalls.end());
    std::printf("  longest gaps between main-loop turns in wall time (scheduler included): median %.2f ms, worst "
                "%.2f ms\n",
        stalls[stalls.size() / 2], stalls.back());
    std::printf("the same renames on the calling thread: %.2f ms (median of %d)\n", direct, runs);
}

void draftFigure(int runs)
{
    QTemporaryDir work;
    const QString torrent = writeBigTorrent(work.path());
    vx::LocalTorrentFileManager files;
    vx::LibtorrentWrapper wrapper(vx::LibtorrentSessionProfile::loopbackTesting());
    vx::LibtorrentEngineClient client(wrapper);
    vx::TorrentImportDraftBuilder builder(client, files);

    std::optional<vx::TorrentImportDraft> draft;
    StallMeter meter;
    double worstCPU = 0;
    const double drafting = medianMilliseconds(runs, [&] {
        draft.reset();
        meter.start();
        auto making = builder.makeDraftFromTorrentFile(
            QUrl::fromLocalFile(torrent), work.path(), vx::TorrentFinderLabel::None);
        draft = QCoro::waitFor(making);
        meter.stopMilliseconds();
        worstCPU = std::max(worstCPU, meter.worstCPUMilliseconds());
    });
    std::printf("draft from a %d-file .torrent (%lld files listed): %.2f ms (median of %d; goal < 300 ms); main "
                "thread held by its own work at most %.2f ms\n",
        kFileCount, draft && draft->files ? static_cast<long long>(draft->files->size()) : -1LL, drafting, runs,
        worstCPU);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = std::max(1, intArgument(argc, argv, "runs", 15));
    const QString text = pastedText(1 << 20);
    QString oneLine = text;
    oneLine.replace(u'\n', u' ');

    vx::MagnetLinkExtraction extraction;
    const double lines = medianMilliseconds(runs, [&] { extraction = vx::extractMagnetLinks(text, 10); });
    std::printf("extraction from 1 MiB of text (%lld lines; %d links kept, %d over the limit, %d duplicates, %d "
                "lines without a link): %.2f ms (median of %d; goal < 20 ms)\n",
        static_cast<long long>(text.count(u'\n')), int(extraction.links.size()), extraction.overflowCount,
        extraction.duplicateCount, extraction.invalidLineCount, lines, runs);

    const double single = medianMilliseconds(runs, [&] { extraction = vx::extractMagnetLinks(oneLine, 10); });
    std::printf(
        "extraction from the same 1 MiB as one line (%d links kept, %d over the limit): %.2f ms (median of %d)\n",
        int(extraction.links.size()), extraction.overflowCount, single, runs);

    renameFigures(runs);
    draftFigure(runs);
    return 0;
}
