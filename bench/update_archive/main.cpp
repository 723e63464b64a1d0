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
//   update_archive [folder for the scratch files] [--part=relay|verify] [--size-mib=200] [--runs=5]
//
// Targets: relay >= 300 MB/s, RssAnon rising < 2 MiB; verify < 0.6 s.
#include "Shared/Updates/ArchiveSignature.h"
#include "Shared/Updates/UpdateArchiveRelay.h"

#include "BenchSupport.h"

#include <QCoreApplication>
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
    if (!ranAny) {
        std::fprintf(stderr, "unknown part \"%s\" (parts: relay, verify)\n", part.c_str());
        return 2;
    }
    return status;
}
