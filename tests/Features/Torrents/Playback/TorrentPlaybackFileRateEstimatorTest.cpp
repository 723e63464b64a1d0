// Per-file download rates: sequences of updates at given steady-clock times,
// each ending in the exact rates and the samples kept.

#include "Features/Torrents/Playback/TorrentPlaybackFileRateEstimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace vx::test {
namespace {

    using Estimator = TorrentPlaybackFileRateEstimator;
    using Clock = Estimator::Clock;

    // An arbitrary origin: the steady clock's epoch means nothing.
    const Clock::time_point origin = Clock::time_point(std::chrono::hours(1000));

    // Turns seconds after the origin into a time point. The cast truncates to whole clock ticks,
    // so expected timestamps are built with this same function and compare exactly.
    Clock::time_point at(double seconds)
    {
        return origin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }

    // The same string fills the first two fields and is the key under which rates and samples are
    // looked up. A size of 0 stands for an unknown size.
    TorrentPlaybackFile file(const QString& path, qint64 size, qint64 downloaded)
    {
        return TorrentPlaybackFile { path, path, size, downloaded, true };
    }

    // One call to the estimator: `at` is in seconds after the origin, and `taskRate` is the rate
    // of the whole task in bytes per second, which is then split among the files.
    struct Update {
        double at;
        TorrentPlaybackFiles files;
        qint64 taskRate;
    };

    // Every second from `from` to `to`: file "a" of 1 GB gains 1000 bytes a second.
    std::vector<Update> everySecond(int from, int to)
    {
        // Both ends are included, so 0 to 12 gives 13 updates.
        std::vector<Update> updates;
        for (int s = from; s <= to; ++s)
            updates.push_back({ double(s), { file("a", 1'000'000'000, 1000 * s) }, 50'000 });
        return updates;
    }

    TEST(TorrentPlaybackFileRateEstimatorTest, RatesAndSamplesAfterASequenceOfUpdates)
    {
        const qint64 big = 1'000'000'000;
        // A file without a rate is absent from `rates` and not listed with 0. `sampleTimes` holds
        // seconds after the origin, oldest first.
        struct Case {
            const char* label;
            std::vector<Update> updates;
            std::map<QString, qint64> rates;
            std::map<QString, std::vector<double>> sampleTimes;
        };
        // A file's rate is the task rate times its share of the total growth. The 1024 limit
        // applies before rounding: 4095 / 4 = 1023.75 would round to 1024 but is dropped, while
        // the other file gets 3071.25, rounded to 3071. Rounding is done per file, so the sum can
        // exceed the task rate: 4097 / 2 = 2048.5 gives 2049 twice. A completed file's growth is
        // left out of the total, so "b" gets the full 10'000 with 10 of 1010 bytes. Samples 10 s
        // old or older go, yet the one at 0 s survives an update at 20 s, as growth needs two
        // samples.
        const Case cases[] = {
            { "the first update samples every file and gives no rate",
                { { 0, { file("a", big, 100), file("b", big, 0) }, 10'000 } }, {}, { { "a", { 0 } }, { "b", { 0 } } } },
            { "a task rate of 0 gives no rate",
                { { 0, { file("a", big, 0) }, 10'000 }, { 1, { file("a", big, 100'000) }, 0 } }, {},
                { { "a", { 0, 1 } } } },
            { "no file grew: no rate",
                { { 0, { file("a", big, 5000), file("b", big, 7) }, 10'000 },
                    { 1, { file("a", big, 5000), file("b", big, 7) }, 10'000 } },
                {}, { { "a", { 0, 1 } }, { "b", { 0, 1 } } } },
            { "growth 3 to 1: three quarters and one quarter",
                { { 0, { file("a", big, 0), file("b", big, 0) }, 0 },
                    { 1, { file("a", big, 300'000), file("b", big, 100'000) }, 100'000 } },
                { { "a", 75'000 }, { "b", 25'000 } }, { { "a", { 0, 1 } }, { "b", { 0, 1 } } } },
            { "a third file under 1024 B/s gets nothing but its growth counts",
                { { 0, { file("a", big, 0), file("b", big, 0), file("c", big, 0) }, 0 },
                    { 1, { file("a", big, 300'000), file("b", big, 100'000), file("c", big, 1000) }, 100'000 } },
                // 300000 / 401000 and 100000 / 401000 of the rate, rounded.
                { { "a", 74'813 }, { "b", 24'938 } }, { { "a", { 0, 1 } }, { "b", { 0, 1 } }, { "c", { 0, 1 } } } },
            { "a share of exactly 1024.0 counts",
                { { 0, { file("a", big, 0), file("b", big, 0) }, 0 },
                    { 1, { file("a", big, 1), file("b", big, 3) }, 4096 } },
                { { "a", 1024 }, { "b", 3072 } }, { { "a", { 0, 1 } }, { "b", { 0, 1 } } } },
            { "a share of 1023.75 does not",
                { { 0, { file("a", big, 0), file("b", big, 0) }, 0 },
                    { 1, { file("a", big, 1), file("b", big, 3) }, 4095 } },
                { { "b", 3071 } }, { { "a", { 0, 1 } }, { "b", { 0, 1 } } } },
            { "halves round away from zero",
                { { 0, { file("a", big, 0), file("b", big, 0) }, 0 },
                    { 1, { file("a", big, 10), file("b", big, 10) }, 4097 } },
                { { "a", 2049 }, { "b", 2049 } }, { { "a", { 0, 1 } }, { "b", { 0, 1 } } } },
            { "a file that just completed keeps its samples but gets no rate",
                { { 0, { file("a", 1000, 0), file("b", big, 0) }, 0 },
                    { 1, { file("a", 1000, 1000), file("b", big, 10) }, 10'000 } },
                { { "b", 10'000 } }, { { "a", { 0, 1 } }, { "b", { 0, 1 } } } },
            { "a file of unknown size counts as downloading",
                { { 0, { file("a", 0, 0) }, 0 }, { 1, { file("a", 0, 10) }, 10'000 } }, { { "a", 10'000 } },
                { { "a", { 0, 1 } } } },
            { "a file seen for the first time has no growth yet",
                { { 0, { file("a", big, 0) }, 0 }, { 1, { file("a", big, 10), file("b", big, 500) }, 10'000 } },
                { { "a", 10'000 } }, { { "a", { 0, 1 } }, { "b", { 1 } } } },
            { "files no longer listed are forgotten",
                { { 0, { file("a", big, 0), file("b", big, 0) }, 0 }, { 1, { file("a", big, 10) }, 10'000 } },
                { { "a", 10'000 } }, { { "a", { 0, 1 } } } },
            { "0.8 s after the last sample is enough",
                { { 0, { file("a", big, 0) }, 0 }, { 0.8, { file("a", big, 10) }, 10'000 } }, { { "a", 10'000 } },
                { { "a", { 0, 0.8 } } } },
            { "every second from 0 to 12 s: samples at or before 2 s are gone", everySecond(0, 12), { { "a", 50'000 } },
                { { "a", { 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } } } },
            { "samples at 0 and 20 s both stay and their growth counts",
                { { 0, { file("a", big, 0) }, 0 }, { 20, { file("a", big, 10) }, 10'000 } }, { { "a", 10'000 } },
                { { "a", { 0, 20 } } } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            // A new estimator for each case, since samples and rates carry over from one update to
            // the next.
            Estimator estimator;
            // Only the state after the last update is compared. Times must rise by at least 0.8 s
            // within a case, or the update would be ignored.
            for (const Update& u : c.updates)
                estimator.update(u.files, u.taskRate, at(u.at));

            // Copied into a std::map so that it can be compared with the expected one as a whole;
            // an unexpected extra file fails the case too.
            std::map<QString, qint64> rates;
            for (auto it = estimator.rates().cbegin(); it != estimator.rates().cend(); ++it)
                rates[it.key()] = it.value();
            EXPECT_EQ(rates, c.rates);

            // Times are rounded to milliseconds so that tick truncation and floating-point error
            // drop out: 0.8 s becomes 800 / 1000, the same double as the literal in the table.
            std::map<QString, std::vector<double>> sampleTimes;
            for (auto it = estimator.samples().cbegin(); it != estimator.samples().cend(); ++it)
                for (const Estimator::Sample& sample : it.value())
                    sampleTimes[it.key()].push_back(
                        std::round(std::chrono::duration<double>(sample.timestamp - origin).count() * 1000) / 1000);
            EXPECT_EQ(sampleTimes, c.sampleTimes);
            // The last update of each case was accepted as a sample, so its time must be the one
            // remembered.
            EXPECT_EQ(estimator.lastSampleTimestamp(), at(c.updates.back().at));
        }
    }

    TEST(TorrentPlaybackFileRateEstimatorTest, UpdatesTooSoonOrBeforeTheLastChangeNothing)
    {
        const qint64 big = 1'000'000'000;
        Estimator estimator;
        // Empty until the first update, which is how "never sampled" differs from any real time.
        EXPECT_FALSE(estimator.lastSampleTimestamp());
        estimator.update({ file("a", big, 0) }, 0, at(10));
        // The only file that grew takes the whole task rate, 8000. This leaves a rate in place
        // that a wrongly accepted update would disturb.
        estimator.update({ file("a", big, 4000) }, 8000, at(11));
        ASSERT_EQ(estimator.rates().value("a"), 8000);
        // A full copy of the state, against which each ignored update is compared.
        const Estimator before = estimator;

        // The last sample is at 11 s: 11.5 and 11.79 come 0.5 s and 0.79 s after it, both under
        // 0.8 s, and 5.0 lies before it. An ignored update must not move that time either, or the
        // later steps would be measured from the wrong point.
        for (const double time : { 11.5, 11.79, 5.0 }) {
            SCOPED_TRACE(time);
            // Differs from the kept state in every input: "a" has grown, "b" is new and the task
            // rate is 0. Had it been accepted, the rate of "a" would vanish and "b" would gain a
            // sample.
            estimator.update({ file("a", big, 9000), file("b", big, 1) }, 0, at(time));
            EXPECT_EQ(estimator, before);
        }
    }

} // namespace
} // namespace vx::test
