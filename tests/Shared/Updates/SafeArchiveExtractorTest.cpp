/*
 * Runs SafeArchiveExtractor on archives built on the spot and compares the reported error code and
 * the resulting folder tree with what is expected. A test writes its archive into a sandbox, lets
 * the writer go out of scope, then extracts into a staging folder in the same sandbox. The
 * parameterised fixture repeats its tests with and without a private working folder, while the
 * second fixture runs once with the default limits. The size tests also compare two readings of
 * the process's write counter, taken around the extraction, to see how much was really unpacked.
 * Staging must exist and be empty before an extraction, so tests that unpack again after a success
 * recreate it.
 */
#include "Shared/Updates/SafeArchiveExtractor.h"

#include "support/QtPrinters.h"
#include "support/TestSandbox.h"
#include "support/UpdateArchiveFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <archive_entry.h>
#include <gtest/gtest.h>

#include <functional>

using namespace vx;
using test::TestArchiveWriter;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// Everything below `folder`, as sorted relative paths (folders end in "/").
QStringList treeOf(const QString& folder)
{
    QStringList paths;
    // Without the FollowSymlinks flag the iterator lists a link to a folder but does not descend
    // into it. System is needed to list broken links and special files, which a plain listing of
    // files and folders would miss.
    QDirIterator it(
        folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // isDir() follows links, so a link to a folder needs the extra check to be listed without
        // the slash. That lets a comparison tell a link from a real folder.
        paths << QDir(folder).relativeFilePath(info.filePath()) + (info.isDir() && !info.isSymLink() ? "/" : "");
    }
    // Directory order depends on the file system, and the callers compare whole lists.
    paths.sort();
    return paths;
}

// Bytes this process has handed to write() so far, all threads included.
qint64 bytesWrittenByProcess()
{
    // The counter comes from Linux's proc file system. If it can't be read, both readings around
    // an extraction are -1 and their difference is 0, which the lower bounds in the size tests
    // reject.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        // The prefix is six characters long, so "wchar: 4096" becomes " 4096", then 4096 after
        // trimming.
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    // The marker keeps an unreadable or missing file from comparing equal to an expected empty
    // one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Both ways of unpacking: on a thread with its own working folder (names stay
// relative under all of libarchive's guards) and the fallback with names
// prefixed by the destination.
class SafeArchiveExtractorTest : public ::testing::TestWithParam<bool> {
protected:
    SafeArchiveExtractor::Options options(qint64 maxBytes = SafeArchiveExtractor::kDefaultMaxUnpackedBytes,
        qint64 maxEntries = SafeArchiveExtractor::kDefaultMaxEntries) const
    {
        SafeArchiveExtractor::Options o;
        o.maxUnpackedBytes = maxBytes;
        o.maxEntries = maxEntries;
        // GetParam() has a value just inside a parameterised test, which is why the tests at the
        // real caps use a separate fixture and a default-constructed extractor.
        o.privateWorkingFolder = GetParam();
        return o;
    }

    UpdateResult<void> extract(const SafeArchiveExtractor::Options& o) const
    {
        return SafeArchiveExtractor(o).extract(archive, staging);
    }
    UpdateResult<void> extract() const { return extract(options()); }

    // The refusal `code`, with nothing left in the staging folder.
    void expectRefused(const UpdateResult<void>& result, int code) const
    {
        // A failed ASSERT leaves this helper but not the calling test. It is here so that error()
        // is not asked of a successful result.
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().domain, UpdateError::Domain::Archive);
        EXPECT_EQ(result.error().code, code) << result.error().logText().toStdString();
        EXPECT_FALSE(result.error().description.isEmpty());
        EXPECT_EQ(treeOf(staging), QStringList());
        // treeOf() returns an empty list for a missing folder as well, so this is what shows that
        // the clean-up kept the staging folder itself.
        EXPECT_TRUE(QFileInfo(staging).isDir());
    }

    // Must stay declared first: the two paths below are initialised from it, and members are
    // initialised in order of declaration.
    test::TestSandbox sandbox;
    const QString archive = sandbox.path("update.zip");
    const QString staging = sandbox.makeDir("staging");
};

// The parameter is the value of privateWorkingFolder, and the lambda turns it into the suffix of
// the test name, true giving "Private".
INSTANTIATE_TEST_SUITE_P(WorkingFolder, SafeArchiveExtractorTest, ::testing::Values(true, false),
    [](const auto& info) { return info.param ? std::string("Private") : std::string("Prefixed"); });

TEST_P(SafeArchiveExtractorTest, UnpacksATreeWithItsExecutableBitAndInnerLinks)
{
    const QByteArray program = "#!/bin/sh\necho new build\n";
    const QByteArray manifest = R"({"bundleID":"com.vendrel.client","build":"200"})";
    {
        // No call here closes the writer. The end of this block does, so the block must end before
        // extract() reads the file.
        TestArchiveWriter writer(archive);
        // Covers entries that must be accepted although they look unusual. From lib/deep/er, three
        // ".." lead exactly to the top, so the data link stays inside; from bin, one ".." does the
        // same for core. The last entry, "./", names the destination itself and must not count as
        // a duplicate or add a path.
        writer.folder("bin/")
            .file("bin/vendrel", program, 0755)
            .file("share/com.vendrel.client/install.json", manifest) // parents not listed
            .file("share/com.vendrel.client/empty", QByteArray())
            .folder("lib/deep/er/")
            .file("lib/libcore.so.1", QByteArray(3 * 100'000, 'c'))
            .symlink("lib/libcore.so", "libcore.so.1")
            .symlink("lib/deep/er/data", "../../../share/./com.vendrel.client")
            .symlink("./bin/core", "../lib/libcore.so")
            .folder("./");
    }

    // Taken before extracting, because the private working folder must belong to the extractor's
    // own thread and leave the caller's where it was.
    const QString workingFolder = QDir::currentPath();
    const auto result = extract();
    ASSERT_TRUE(result.ok()) << result.error().logText().toStdString();
    EXPECT_EQ(QDir::currentPath(), workingFolder) << "the process's working folder moved";

    // lib/deep/er/data has no slash and nothing listed below it because it is a link. The share
    // folders appear although the archive never lists them, so they were created as parents.
    EXPECT_EQ(treeOf(staging),
        QStringList({ "bin/", "bin/core", "bin/vendrel", "lib/", "lib/deep/", "lib/deep/er/", "lib/deep/er/data",
            "lib/libcore.so", "lib/libcore.so.1", "share/", "share/com.vendrel.client/",
            "share/com.vendrel.client/empty", "share/com.vendrel.client/install.json" }));
    EXPECT_EQ(contentsOf(staging + "/bin/vendrel"), program);
    EXPECT_EQ(contentsOf(staging + "/share/com.vendrel.client/install.json"), manifest);
    EXPECT_EQ(contentsOf(staging + "/share/com.vendrel.client/empty"), QByteArray());
    EXPECT_EQ(QFileInfo(staging + "/lib/libcore.so.1").size(), 300'000);

    const auto programPermissions = QFileInfo(staging + "/bin/vendrel").permissions();
    EXPECT_TRUE(programPermissions & QFileDevice::ExeOwner);
    EXPECT_TRUE(programPermissions & QFileDevice::ReadOwner);
    EXPECT_FALSE(QFileInfo(staging + "/share/com.vendrel.client/install.json").permissions() & QFileDevice::ExeOwner);

    // symLinkTarget() gives an absolute path, so the stored relative target "libcore.so.1" comes
    // back resolved against the link's folder.
    EXPECT_EQ(QFile::symLinkTarget(staging + "/lib/libcore.so"), staging + "/lib/libcore.so.1");
    // Reads through two links: bin/core leads to lib/libcore.so, which leads to lib/libcore.so.1.
    EXPECT_EQ(contentsOf(staging + "/bin/core"), QByteArray(3 * 100'000, 'c'));
    EXPECT_EQ(contentsOf(staging + "/lib/deep/er/data/install.json"), manifest);
}

// One archive to refuse. `build` adds the offending entry after the harmless ones and is given a
// path outside staging to aim at; `code` is the exact refusal expected, so being refused for
// another reason fails too.
struct RefusalCase {
    const char* what;
    TestArchiveWriter::Format format;
    std::function<void(TestArchiveWriter&, const QString& outside)> build;
    int code;
    // Optional step on the finished archive file, for a mode that is patched in afterwards instead
    // of being written by the writer.
    std::function<void(const QString& archive)> afterwards = {};
};

// Each archive first unpacks something harmless (a read-only folder among
// it, so the clean-up must open it up), then meets the entry to refuse.
void harmlessStart(TestArchiveWriter& writer)
{
    // Later cases build on these names: bin/vendrel is repeated and hard-linked, and locked is
    // overwritten by a file. Since locked/inside follows its folder, applying mode 0500 straight
    // away would keep an ordinary user from creating the file.
    writer.file("bin/vendrel", "program", 0755).folder("locked/", 0500).file("locked/inside", "x");
}

const TestArchiveWriter::Format kZip = TestArchiveWriter::Format::Zip;
const TestArchiveWriter::Format kTar = TestArchiveWriter::Format::Tar;

// Names may not contain ".." even where the result stays inside: "bin/../" is just the top, yet it
// is UnsafePath. Link targets are judged from the link's own folder: for bin/out, the first ".."
// reaches the top and the second leaves it. Read as text, "top/../outside" stays inside, but top
// points at the tree's top, so its ".." leads above it. A link that stays inside is accepted, and
// the later entry that uses or replaces it is refused as ThroughLink.
const RefusalCase kRefusals[] = {
    { "absolute path", kZip, [](auto& w, const QString& outside) { w.file(outside + "/absolute", "x"); },
        SafeArchiveExtractor::UnsafePath },
    { "leading ../", kZip, [](auto& w, auto&) { w.file("../outside/climbed", "x"); },
        SafeArchiveExtractor::UnsafePath },
    { ".. inside the name", kZip, [](auto& w, auto&) { w.file("bin/../../outside/climbed", "x"); },
        SafeArchiveExtractor::UnsafePath },
    { "folder named ..", kZip, [](auto& w, auto&) { w.folder("bin/../"); }, SafeArchiveExtractor::UnsafePath },
    { "symlink out of the tree, then a file through it", kZip,
        [](auto& w, auto&) { w.symlink("out", "../outside").file("out/planted", "x"); },
        SafeArchiveExtractor::LinkLeavesTree },
    { "symlink to an absolute path", kZip, [](auto& w, const QString& outside) { w.symlink("out", outside); },
        SafeArchiveExtractor::LinkLeavesTree },
    { "symlink climbing one folder too many", kZip, [](auto& w, auto&) { w.symlink("bin/out", "../../outside"); },
        SafeArchiveExtractor::LinkLeavesTree },
    { "symlink with .. after a name", kZip, [](auto& w, auto&) { w.symlink("out", "bin/../../outside"); },
        SafeArchiveExtractor::LinkLeavesTree },
    { "symlink chain through a link to the top", kZip,
        [](auto& w, auto&) { w.symlink("top", ".").symlink("out", "top/../outside"); },
        SafeArchiveExtractor::LinkLeavesTree },
    { "file through a symlink that stays inside", kZip,
        [](auto& w, auto&) { w.symlink("alias", "bin").file("alias/planted", "x"); },
        SafeArchiveExtractor::ThroughLink },
    { "file over a symlink", kZip, [](auto& w, auto&) { w.symlink("alias", "bin/vendrel").file("alias", "x"); },
        SafeArchiveExtractor::ThroughLink },
    { "same file twice", kZip, [](auto& w, auto&) { w.file("bin/vendrel", "second", 0755); },
        SafeArchiveExtractor::DuplicateEntry },
    { "file over a folder", kZip, [](auto& w, auto&) { w.file("locked", "x"); }, SafeArchiveExtractor::DuplicateEntry },
    { "hard link", kTar, [](auto& w, auto&) { w.hardLink("linked", "bin/vendrel"); }, SafeArchiveExtractor::HardLink },
    { "hard link to a file outside", kTar, [](auto& w, const QString& outside) { w.hardLink("linked", outside); },
        SafeArchiveExtractor::HardLink },
    { "character device", kTar, [](auto& w, auto&) { w.special("null", AE_IFCHR); },
        SafeArchiveExtractor::SpecialFile },
    { "block device", kTar, [](auto& w, auto&) { w.special("disk", AE_IFBLK); }, SafeArchiveExtractor::SpecialFile },
    { "FIFO", kTar, [](auto& w, auto&) { w.special("pipe", AE_IFIFO); }, SafeArchiveExtractor::SpecialFile },
    { "character device in a zip", kZip, [](auto& w, auto&) { w.file("null", QByteArray()); },
        SafeArchiveExtractor::SpecialFile,
        [](const QString& archive) { test::setZipEntryMode(archive, "null", AE_IFCHR | 0666); } },
    { "set-user-ID file", kZip, [](auto& w, auto&) { w.file("bin/helper", "x", 04755); }, SafeArchiveExtractor::SetID },
    { "set-group-ID file", kTar, [](auto& w, auto&) { w.file("bin/helper", "x", 02755); },
        SafeArchiveExtractor::SetID },
    { "set-group-ID folder", kTar, [](auto& w, auto&) { w.folder("shared/", 02775); }, SafeArchiveExtractor::SetID },
};

TEST_P(SafeArchiveExtractorTest, RefusedEntriesLeaveTheStagingFolderEmptyAndNothingOutside)
{
    for (const RefusalCase& c : kRefusals) {
        // All cases share one test, so the trace is what names the failing one.
        SCOPED_TRACE(c.what);
        // A sibling of staging, so "../outside" seen from the top of the tree means this very
        // path.
        const QString outside = sandbox.path("outside");
        {
            TestArchiveWriter writer(archive, c.format);
            harmlessStart(writer);
            c.build(writer, outside);
        }
        // Runs after the writer's block has ended, as it edits the completed file.
        if (c.afterwards)
            c.afterwards(archive);

        expectRefused(extract(), c.code);
        EXPECT_FALSE(QFileInfo::exists(outside)) << "something was written outside";
        // Listing the whole sandbox also catches strays under other names and a broken link called
        // outside, which exists() reports as absent.
        EXPECT_EQ(treeOf(sandbox.root()), QStringList({ "staging/", "update.zip" }));

        // A failed case must not spill into the next one.
        QFile::remove(archive);
        QDir(outside).removeRecursively();
        // Removes the folder itself too, hence the mkpath() that follows: the extractor refuses a
        // missing destination.
        QDir(staging).removeRecursively();
        QDir().mkpath(staging);
    }
}

// The steps share one staging folder without resetting it. Each refusal has to leave it empty, or
// the next step would report DestinationUnusable instead.
TEST_P(SafeArchiveExtractorTest, WhatIsNotAnIntactArchiveIsUnreadable)
{
    // Not there.
    expectRefused(extract(), SafeArchiveExtractor::Unreadable);

    // Not an archive.
    sandbox.writeFile("update.zip", QByteArray(4096, '\x17'));
    expectRefused(extract(), SafeArchiveExtractor::Unreadable);

    // An mtree list, which libarchive would fill from files of this machine.
    const QString secret = sandbox.writeFile("secret", "not for the update");
    // The file named here really exists, so reading this text as an mtree list could succeed and
    // produce an entry called stolen.
    sandbox.writeFile("update.zip", "#mtree\nstolen type=file contents=" + QFile::encodeName(secret) + "\n");
    expectRefused(extract(), SafeArchiveExtractor::Unreadable);

    // Cut short in the middle of its second file.
    {
        TestArchiveWriter writer(archive);
        writer.file("first", QByteArray(1000, 'a')).file("second", QByteArray(100'000, 'b'));
    }
    const QByteArray whole = contentsOf(archive);
    // A zip keeps its central directory at the end, so the half that is kept has lost it. Anything
    // unpacked before the cut must be gone again afterwards.
    sandbox.writeFile("update.zip", whole.left(whole.size() / 2));
    expectRefused(extract(), SafeArchiveExtractor::Unreadable);
}

TEST_P(SafeArchiveExtractorTest, TheDestinationMustBeAnEmptyFolderAndIsNotTouchedOtherwise)
{
    {
        TestArchiveWriter writer(archive);
        // This entry would be refused as UnsafePath. Getting DestinationUnusable below shows that
        // the destination is checked before the entries.
        writer.file("../outside", "x");
    }
    sandbox.writeFile("staging/earlier", "kept");

    // expectRefused() does not fit here, since it demands an empty staging folder and this one
    // must keep its earlier file.
    const auto notEmpty = extract();
    ASSERT_FALSE(notEmpty.ok());
    EXPECT_EQ(notEmpty.error().code, SafeArchiveExtractor::DestinationUnusable);
    EXPECT_EQ(treeOf(staging), QStringList({ "earlier" }));

    const auto missing = SafeArchiveExtractor(options()).extract(archive, sandbox.path("missing"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, SafeArchiveExtractor::DestinationUnusable);
    EXPECT_FALSE(QFileInfo::exists(sandbox.path("missing")));

    // The archive doubles as a destination that exists but is a regular file.
    const auto file = SafeArchiveExtractor(options()).extract(archive, archive);
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.error().code, SafeArchiveExtractor::DestinationUnusable);
}

TEST_P(SafeArchiveExtractorTest, TheEntryCapAllowsExactlyItsCount)
{
    // Writes exactly `count` entries: the folder is the first and the loop starts at 1, so 5 gives
    // files/ and files/1 to files/4.
    auto writeEntries = [&](int count) {
        QFile::remove(archive);
        TestArchiveWriter writer(archive);
        writer.folder("files/");
        for (int i = 1; i < count; ++i)
            writer.file(QStringLiteral("files/%1").arg(i), "x");
    };

    writeEntries(5);
    // The few bytes here are far below the size cap of 1 MiB, so the entry cap alone decides.
    ASSERT_TRUE(extract(options(kMiB, 5)).ok());
    EXPECT_EQ(treeOf(staging).size(), 5);

    QDir(staging).removeRecursively();
    QDir().mkpath(staging);
    writeEntries(6);
    expectRefused(extract(options(kMiB, 5)), SafeArchiveExtractor::TooManyEntries);
}

TEST_P(SafeArchiveExtractorTest, TheSizeCapCountsUnpackedBytesAcrossFilesAndStopsBeforeExceedingIt)
{
    // Exactly the cap, over two files.
    {
        TestArchiveWriter writer(archive);
        // The two halves use up the cap, and the empty file after them must still be accepted
        // because it adds no bytes.
        writer.zeros("a", kMiB / 2).zeros("b", kMiB / 2).file("c", QByteArray());
    }
    ASSERT_TRUE(extract(options(kMiB)).ok());
    EXPECT_EQ(QFileInfo(staging + "/b").size(), kMiB / 2);

    // One byte more.
    QDir(staging).removeRecursively();
    QDir().mkpath(staging);
    QFile::remove(archive);
    {
        TestArchiveWriter writer(archive);
        // The total is 1,048,577 bytes against a cap of 1,048,576. No file exceeds the cap by
        // itself, so the refusal depends on a sum kept across files.
        writer.zeros("a", kMiB / 2).zeros("b", kMiB / 2).file("c", "!");
    }
    expectRefused(extract(options(kMiB)), SafeArchiveExtractor::TooLarge);

    // A highly compressed entry far over the cap: unpacking stops at the cap.
    QFile::remove(archive);
    {
        TestArchiveWriter writer(archive);
        writer.zeros("zeros", 64 * kMiB);
    }
    // Makes sure the archive itself is smaller than the cap, so its size on disk can't be the
    // reason for the refusal.
    ASSERT_LT(QFileInfo(archive).size(), kMiB);
    // Read after the archive is written, so that the writer's own output is not counted.
    const qint64 before = bytesWrittenByProcess();
    expectRefused(extract(options(4 * kMiB)), SafeArchiveExtractor::TooLarge);
    const qint64 written = bytesWrittenByProcess() - before;
    // The 64 KiB of slack leaves room for other writes, as the counter covers the whole process.
    EXPECT_LE(written, 4 * kMiB + 64 * 1024);
    // Shows that data was really unpacked up to near the cap. A refusal based on a declared size,
    // or an unreadable counter, would give about 0 and fail here.
    EXPECT_GE(written, 3 * kMiB);
}

// At the real caps, once (the way of unpacking does not matter here).
class SafeArchiveExtractorCapsTest : public ::testing::Test {
protected:
    test::TestSandbox sandbox;
    const QString archive = sandbox.path("update.zip");
    const QString staging = sandbox.makeDir("staging");
};

TEST_F(SafeArchiveExtractorCapsTest, TwoGiBOfZerosStopAtOneGiBAndLeaveNothing)
{
    // kMiB is a qint64, so the product 2,147,483,648 is computed in 64 bits; it would overflow a
    // 32-bit int.
    test::writeZeroBombZip(archive, "zeros", 2048 * kMiB);
    ASSERT_LT(QFileInfo(archive).size(), 8 * kMiB);

    const qint64 before = bytesWrittenByProcess();
    // Default-constructed, so the built-in limits apply and not those of a test.
    const auto result = SafeArchiveExtractor().extract(archive, staging);
    const qint64 written = bytesWrittenByProcess() - before;

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, SafeArchiveExtractor::TooLarge);
    EXPECT_EQ(treeOf(staging), QStringList());
    EXPECT_LE(written, SafeArchiveExtractor::kDefaultMaxUnpackedBytes + 64 * 1024);
    // Unpacking has to come within 1 MiB of the cap, which rules out an early refusal for some
    // other reason.
    EXPECT_GE(written, SafeArchiveExtractor::kDefaultMaxUnpackedBytes - kMiB);
}

TEST_F(SafeArchiveExtractorCapsTest, TwentyThousandAndOneEntriesAreTooMany)
{
    {
        TestArchiveWriter writer(archive);
        // One folder named again and again: the count is of entries, not of
        // what they create, and 20,001 folders would only slow the test.
        for (int i = 0; i < SafeArchiveExtractor::kDefaultMaxEntries + 1; ++i)
            writer.folder("again/");
    }

    const auto result = SafeArchiveExtractor().extract(archive, staging);

    ASSERT_FALSE(result.ok());
    // Getting this code and not DuplicateEntry also shows that a folder, unlike a file, may be
    // named repeatedly.
    EXPECT_EQ(result.error().code, SafeArchiveExtractor::TooManyEntries);
    EXPECT_EQ(treeOf(staging), QStringList());
}

} // namespace
