// The update archive on its way to the installer, one part per stage:
// - relay: a loopback client fetches a large archive from UpdateArchiveRelay;
//   the rate of the body (MB/s, 10^6 bytes) from the request to the close, and
//   how far the process's anonymous memory (RssAnon) rose above its level
//   before the request, sampled every 2 ms. The relay streams one chunk at a
//   time, so that rise should stay near a few chunks whatever the file's size.
//
// - verify: the Ed25519 check of a large archive (signed here with a key made
//   for the run) with ArchiveSignature::verifyFile, the file already in the
//   page cache as after its download; seconds per check.
//
// - prepare: the application's own preparation of a large update, as the
//   updater delegate runs it after a background check: the feed read again,
//   the archive downloaded from a loopback https server (on a thread of its
//   own), verified, recorded beside the archive and served by the relay. The
//   main thread's event loop is watched meanwhile (a 1 ms timer): its longest
//   gap, and how many gaps exceed 16 ms (one frame); seconds per preparation.
//
//   update_archive [folder for the scratch files] [--part=relay|verify|prepare] [--size-mib=200] [--runs=5]
//
// Targets: relay >= 300 MB/s, RssAnon rising < 2 MiB; verify < 0.6 s;
// prepare: no main-thread gap over 16 ms.
#include "App/UpdaterDelegate.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Updates/ArchiveSignature.h"
#include "Shared/Updates/UpdateArchiveDownload.h"
#include "Shared/Updates/UpdateArchiveRelay.h"
#include "Shared/Updates/UpdateSettingsStore.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestCertificate.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QThread>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

QString scratchParent(int argc, char** argv)
{
    for (int index = 1; index < argc; ++index) {
        if (std::string(argv[index]).rfind("--", 0) != 0)
            return QString::fromLocal8Bit(argv[index]);
    }
    return QDir::currentPath();
}

bool writeArchive(const QString& path, qint64 length)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
    for (qint64 written = 0; written < length; written += block.size()) {
        if (file.write(block.constData(), std::min<qint64>(block.size(), length - written)) < 0)
            return false;
    }
    return file.flush();
}

struct RelayRun {
    double megabytesPerSecond = 0;
    long long rssAnonRiseKiB = 0;
    bool complete = false;
};

// Fetches `target` from 127.0.0.1:port on this thread, reading as fast as it can.
RelayRun fetch(quint16 port, const QByteArray& target, qint64 length, std::vector<char>& buffer)
{
    RelayRun run;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return run;
    }
    const QByteArray head = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n";

    const long long before = vx::bench::rssAnonKiB();
    std::atomic<bool> done = false;
    std::atomic<long long> peak = before;
    std::thread sampler([&] {
        while (!done.load()) {
            peak = std::max(peak.load(), vx::bench::rssAnonKiB());
            std::this_thread::sleep_for(2ms);
        }
    });

    const vx::bench::Stopwatch stopwatch;
    ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
    qint64 received = 0;
    for (;;) {
        const ssize_t count = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (count <= 0)
            break;
        received += count;
    }
    const double seconds = stopwatch.elapsedSeconds();
    done = true;
    sampler.join();
    ::close(fd);
    peak = std::max(peak.load(), vx::bench::rssAnonKiB());

    // The response head is a few dozen bytes; the rate counts the body.
    run.complete = received > length && received < length + 200;
    run.megabytesPerSecond = double(length) / 1e6 / seconds;
    run.rssAnonRiseKiB = peak - before;
    return run;
}

int relayPart(const QString& folder, qint64 length, int runs)
{
    const QString name = QString(64, QLatin1Char('a')) + QStringLiteral(".zip");
    if (!writeArchive(folder + u'/' + name, length)) {
        std::fprintf(stderr, "relay: cannot write the scratch archive\n");
        return 1;
    }
    std::vector<char> buffer(256 * 1024);
    std::vector<double> rates;
    std::vector<double> rises;
    for (int index = 0; index < runs; ++index) {
        auto created = vx::UpdateArchiveRelay::create(folder);
        if (!created.ok()) {
            std::fprintf(stderr, "relay: %s\n", qPrintable(created.error().logText()));
            return 1;
        }
        std::unique_ptr<vx::UpdateArchiveRelay> relay = std::move(created).value();
        auto ready = relay->waitUntilReady();
        while (!ready.isReady())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const QByteArray target = '/' + relay->token().toLatin1() + '/' + name.toLatin1();
        const RelayRun run = fetch(relay->port(), target, length, buffer);
        relay.reset();
        QCoreApplication::processEvents();
        if (!run.complete) {
            std::fprintf(stderr, "relay: run %d did not receive the whole file\n", index + 1);
            return 1;
        }
        std::printf(
            "relay run %d: %.0f MB/s, RssAnon +%lld KiB\n", index + 1, run.megabytesPerSecond, run.rssAnonRiseKiB);
        rates.push_back(run.megabytesPerSecond);
        rises.push_back(double(run.rssAnonRiseKiB));
    }
    const vx::bench::Spread rate = vx::bench::spreadOf(rates);
    const vx::bench::Spread rise = vx::bench::spreadOf(rises);
    std::printf("relay %lld MiB over loopback: median %.0f MB/s (min %.0f, max %.0f; target >= 300)\n",
        static_cast<long long>(length / (1024 * 1024)), rate.median, rate.min, rate.max);
    std::printf(
        "relay RssAnon rise: median %.0f KiB (min %.0f, max %.0f; target < 2048)\n", rise.median, rise.min, rise.max);
    std::fflush(stdout);
    return 0;
}

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Signs the whole file at `path` with a new Ed25519 key, as the feed's
// publisher does; gives the raw public key and the signature, or nothing.
bool signFile(const QString& path, QByteArray& publicKey, QByteArray& signature)
{
    EVP_PKEY* made = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!made)
        return false;
    const std::unique_ptr<EVP_PKEY, KeyFree> key(made);
    std::size_t keyLength = 32;
    publicKey.resize(32);
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(publicKey.data()), &keyLength) != 1)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const uchar* bytes = file.map(0, file.size());
    if (!bytes)
        return false;
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    std::size_t length = 64;
    signature.resize(64);
    return EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, bytes,
               std::size_t(file.size()))
        == 1;
}

int verifyPart(const QString& folder, qint64 length, int runs)
{
    const QString path = folder + QStringLiteral("/signed.zip");
    if (!writeArchive(path, length)) {
        std::fprintf(stderr, "verify: cannot write the scratch archive\n");
        return 1;
    }
    QByteArray publicKey;
    QByteArray signature;
    if (!signFile(path, publicKey, signature)) {
        std::fprintf(stderr, "verify: cannot sign the scratch archive\n");
        return 1;
    }
    std::vector<double> seconds;
    for (int index = 0; index < runs; ++index) {
        const vx::bench::Stopwatch stopwatch;
        const bool valid = vx::ArchiveSignature::verifyFile(path, signature, publicKey);
        const double elapsed = stopwatch.elapsedSeconds();
        if (!valid) {
            std::fprintf(stderr, "verify: run %d did not verify\n", index + 1);
            return 1;
        }
        std::printf("verify run %d: %.3f s\n", index + 1, elapsed);
        seconds.push_back(elapsed);
    }
    const vx::bench::Spread spread = vx::bench::spreadOf(seconds);
    std::printf("verify %lld MiB: median %.3f s (min %.3f, max %.3f; target < 0.6)\n",
        static_cast<long long>(length / (1024 * 1024)), spread.median, spread.min, spread.max);
    std::fflush(stdout);
    QFile::remove(path);
    return 0;
}

// An updater that only answers the delegate's questions.
class QuietUpdater final : public vx::SoftwareUpdater {
public:
    vx::UpdateResult<void> start() override { return {}; }
    bool automaticallyChecksForUpdates() const override { return true; }
    void setAutomaticallyChecksForUpdates(bool) override { }
    bool canCheckForUpdates() const override { return true; }
    bool sessionInProgress() const override { return false; }
    void checkForUpdates() override { }
    void checkForUpdatesInBackground() override { ++backgroundChecks; }
    int backgroundChecks = 0;
};

// The feed and the archive over https on 127.0.0.1, answered on a thread of
// its own so that the main thread only runs what the application runs. The
// feed names the server's own archive URL, so it is made once the port is known.
class ServingThread {
public:
    ServingThread(const vx::test::LoopbackHttpServer::TlsIdentity& identity, QByteArray archive,
        std::function<QByteArray(const QUrl& archiveURL)> makeFeed)
    {
        thread_.setObjectName(QStringLiteral("bench https"));
        context_.moveToThread(&thread_);
        thread_.start();
        auto feed = std::make_shared<QByteArray>();
        QMetaObject::invokeMethod(
            &context_,
            [&] {
                server_ = new vx::test::LoopbackHttpServer(
                    identity, [feed, archive](const vx::test::LoopbackHttpServer::Request& request) {
                        if (request.path == "/appcast.xml")
                            return vx::test::LoopbackHttpServer::reply(200, *feed);
                        if (request.path == "/update.zip")
                            return vx::test::LoopbackHttpServer::reply(200, archive);
                        return vx::test::LoopbackHttpServer::reply(404);
                    });
                port_ = server_->port();
                *feed = makeFeed(url(QStringLiteral("/update.zip")));
                feed_ = *feed;
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServingThread()
    {
        QMetaObject::invokeMethod(
            &context_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    QUrl url(const QString& path) const { return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port_).arg(path)); }
    const QByteArray& feed() const { return feed_; }

private:
    QThread thread_;
    QObject context_;
    vx::test::LoopbackHttpServer* server_ = nullptr;
    quint16 port_ = 0;
    QByteArray feed_;
};

int preparePart(const QString& folder, qint64 length, int runs)
{
    using namespace vx;
    const QString source = folder + QStringLiteral("/source.zip");
    QByteArray publicKey;
    QByteArray signature;
    if (!writeArchive(source, length) || !signFile(source, publicKey, signature)) {
        std::fprintf(stderr, "prepare: cannot write and sign the scratch archive\n");
        return 1;
    }
    QFile sourceFile(source);
    if (!sourceFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "prepare: cannot read the scratch archive\n");
        return 1;
    }
    const QByteArray archive = sourceFile.readAll();
    sourceFile.close();
    QFile::remove(source);
    const test::LoopbackHttpServer::TlsIdentity identity = test::makeLoopbackTlsIdentity();
    if (identity.certificate.isNull()) {
        std::fprintf(stderr, "prepare: openssl could not make a certificate\n");
        return 1;
    }
    ServingThread serving(identity, archive, [&](const QUrl& archiveURL) {
        QByteArray feed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:vx="https://xmlns.vendrel.example/update-feed/1"><channel><item>
<title>Version 1.1</title><vx:version>101</vx:version><vx:shortVersionString>1.1</vx:shortVersionString>
<enclosure url="URL" type="application/zip" length="LENGTH" vx:version="101" vx:edSignature="SIGNATURE"/>
</item></channel></rss>
)";
        return feed.replace("URL", archiveURL.toEncoded())
            .replace("LENGTH", QByteArray::number(length))
            .replace("SIGNATURE", signature.toBase64());
    });
    const std::optional<Appcast> appcast = Appcast::parse(serving.feed());
    if (!appcast || appcast->items.size() != 1) {
        std::fprintf(stderr, "prepare: the feed does not parse\n");
        return 1;
    }

    QVariantMap info = InfoBundle::main().info();
    info[QStringLiteral("VXUpdateFeedURL")] = serving.url(QStringLiteral("/appcast.xml")).toString();
    info[QStringLiteral("VXStagingFeedURL")] = serving.url(QStringLiteral("/staging.xml")).toString();
    auto defaults = std::make_shared<UserDefaults>(folder + QStringLiteral("/settings.ini"));
    defaults->setValue(QString::fromLatin1(kAutomaticallyDownloadsUpdatesKey), true);

    // The same watch over an idle loop first: on a shared machine its gaps are
    // the floor the preparation's figures stand on.
    {
        bench::EventLoopWatch idle(std::chrono::milliseconds(16));
        idle.start();
        const bench::Stopwatch stopwatch;
        while (stopwatch.elapsedSeconds() < 5)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        idle.stop();
        std::printf("prepare baseline, idle loop for 5 s: longest gap %.1f ms, %d gaps over 16 ms\n",
            idle.longestGapMs(), idle.gapsOver());
    }

    // And over the bare archive download on its own thread, without the
    // delegate: what the transfer alone costs the main loop on this machine.
    {
        const QString bare = folder + QStringLiteral("/bare");
        QDir(bare).removeRecursively();
        const auto made = DownloadedUpdateArchive::make(
            serving.url(QStringLiteral("/update.zip")), signature, length, bare, publicKey, UpdateArchiveStorage());
        UpdateDownloadPolicy policy;
        policy.extraCACertificates = { identity.certificate };
        UpdateArchiveDownload download;
        bool finished = false;
        download.onCompletion = [&finished](const UpdateResult<QString>&) { finished = true; };
        bench::EventLoopWatch watch(std::chrono::milliseconds(16));
        watch.start();
        const bench::Stopwatch stopwatch;
        download.start(*made, UpdateArchiveDownload::defaultPrepare(policy));
        while (!finished && stopwatch.elapsedSeconds() < 300)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        watch.stop();
        std::printf("prepare baseline, the bare archive download: %.2f s, longest gap %.1f ms, %d gaps over 16 ms\n",
            stopwatch.elapsedSeconds(), watch.longestGapMs(), watch.gapsOver());
        QDir(bare).removeRecursively();
    }

    std::vector<double> seconds;
    std::vector<double> gaps;
    int status = 0;
    for (int index = 0; index < runs; ++index) {
        const QString archives = folder + QStringLiteral("/UpdateArchives");
        QDir(archives).removeRecursively();
        UpdaterDelegateOptions options;
        options.bundle = InfoBundle(info);
        options.extraCACertificates = { identity.certificate };
        UpdaterDelegate delegate(defaults, archives, publicKey, DatabaseAppVersion { "1.0", "100" }, options);
        QuietUpdater updater;
        delegate.feedParameters(updater, false);
        delegate.didFinishLoadingAppcast(updater, *appcast);

        bench::EventLoopWatch watch(std::chrono::milliseconds(16));
        watch.start();
        const bench::Stopwatch stopwatch;
        const auto declined = delegate.shouldProceedWithUpdate(updater, appcast->items[0], UpdateCheckKind::Background);

        if (!declined || !declined->isPreparingDownload()) {
            std::fprintf(stderr, "prepare: the delegate did not prepare the update itself\n");
            return 1;
        }
        // Prepared, recorded, served and replayed (the replay is the quiet updater's background check).
        while (delegate.preparingUpdate() && stopwatch.elapsedSeconds() < 300)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double elapsed = stopwatch.elapsedSeconds();
        watch.stop();
        if (!delegate.preparedUpdate() || updater.backgroundChecks != 1) {
            std::fprintf(stderr, "prepare: run %d did not end with a served update\n", index + 1);
            status = 1;
            break;
        }
        std::printf("prepare run %d: %.2f s, longest main-thread gap %.1f ms, %d gaps over 16 ms\n", index + 1, elapsed,
            watch.longestGapMs(), watch.gapsOver());
        seconds.push_back(elapsed);
        gaps.push_back(watch.longestGapMs());
    }
    if (!seconds.empty()) {
        const bench::Spread time = bench::spreadOf(seconds);
        const bench::Spread gap = bench::spreadOf(gaps);
        std::printf("prepare %lld MiB: median %.2f s (min %.2f, max %.2f)\n",
            static_cast<long long>(length / (1024 * 1024)), time.median, time.min, time.max);
        std::printf("prepare longest main-thread gap: median %.1f ms (min %.1f, max %.1f; target <= 16)\n", gap.median,
            gap.min, gap.max);
        std::fflush(stdout);
    }
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    // The delegate can show its progress window, a widget; none is shown here.
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const vx::bench::Arguments args = vx::bench::parseArguments(argc, argv);
    const auto part = args.count("part") ? args.at("part") : std::string("all");
    const qint64 length = qint64(vx::bench::intArgument(args, "size-mib", 200)) * 1024 * 1024;
    const int runs = vx::bench::intArgument(args, "runs", 5);

    QTemporaryDir scratch(scratchParent(argc, argv) + QStringLiteral("/update_archive-XXXXXX"));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "cannot make a scratch folder\n");
        return 1;
    }
    vx::bench::keepRunDataIn(scratch.path());

    int status = 0;
    bool ranAny = false;
    if (part == "all" || part == "relay") {
        ranAny = true;
        status |= relayPart(scratch.path(), length, runs);
    }
    if (part == "all" || part == "verify") {
        ranAny = true;
        status |= verifyPart(scratch.path(), length, runs);
    }
    if (part == "all" || part == "prepare") {
        ranAny = true;
        status |= preparePart(scratch.path(), length, runs);
    }
    if (!ranAny) {
        std::fprintf(stderr, "unknown part \"%s\" (parts: relay, verify, prepare)\n", part.c_str());
        return 2;
    }
    return status;
}
