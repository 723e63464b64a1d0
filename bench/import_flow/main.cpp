// How long the import flow's own work takes, one line per figure, medians of
// the runs:
// - picking magnet links out of 1 MiB of pasted text (goal: under 20 ms), as
//   prose with links, bare hashes and web-page escapes on some lines, and as
//   the same text without line breaks.
//
//   import_flow [--runs=15]

#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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

} // namespace

int main(int argc, char** argv)
{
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
    return 0;
}
