// The pure rules an add hands the engine: priorities, magnet display names,
// protective renames (over a real folder), and the result values of the add
// and restore use cases.

#include "Features/Torrents/Application/UseCases/TorrentAddFailure.h"
#include "Features/Torrents/Application/UseCases/TorrentRestoreIssue.h"
#include "Features/Torrents/Infrastructure/Files/FileRenameResolution.h"
#include "Features/Torrents/Model/TorrentImportFileRules.h"

#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace vx;

namespace {

// Checks the plain functions that prepare an added torrent, with no store or engine involved: file
// priorities, magnet display names and protective renames, and then the equality and text forms of
// the restore and add results. The larger tests walk a table of inputs and expected values and put
// the link or row name in the failure message. The file lists for the priority and rename tests
// are built here from pairs of path and selection, with the same fixed numbers for each file. Only
// the rename test touches the disk, inside a sandbox folder.
TorrentImportFileEntries entries(std::initializer_list<std::pair<const char*, bool>> files)
{
    TorrentImportFileEntries list;
    for (const auto& [path, selected] : files)
        list << TorrentImportFileEntry { QString::fromUtf8(path),
            TorrentImportFileEntry::nameForPath(QString::fromUtf8(path)), 10, 0, selected };
    return list;
}

} // namespace

// No list at all is returned while nothing is deselected, and that includes missing or empty
// entries.
TEST(AddRestoreImportRules, PrioritiesOnlyWhenSomethingIsDeselected)
{
    EXPECT_EQ(importFilePriorities(std::nullopt), std::nullopt);
    EXPECT_EQ(importFilePriorities(TorrentImportFileEntries {}), std::nullopt);
    EXPECT_EQ(importFilePriorities(entries({ { "a", true }, { "b", true } })), std::nullopt);
    // The list goes by position, so once one file is deselected the others need an entry too: 4
    // for a selected file, 0 for a deselected one.
    EXPECT_EQ(
        importFilePriorities(entries({ { "a", true }, { "b", false }, { "c", true } })), (QList<qint64> { 4, 0, 4 }));
    // With everything deselected the result is a full list of zeros. Returning no list would make
    // it look the same as everything selected.
    EXPECT_EQ(importFilePriorities(entries({ { "a", false }, { "b", false } })), (QList<qint64> { 0, 0 }));
}

// The "dn" value comes first, then "Magnet " with the first twelve characters of the hash, then
// "Magnet Link". Parameter names match by exact case, so "DN" is ignored and "XT" yields no hash.
// An empty "dn" falls back to the hash, but one made up only of direction controls ends at "Magnet
// Link".
TEST(AddRestoreImportRules, MagnetDisplayNames)
{
    const QString h = QStringLiteral("AABBCCDDEEFF00112233445566778899AABBCCDD");
    // In the btmh row the twelve characters are counted from the "1220" prefix, so the name shows
    // only the first eight digits of this value.
    const QString k = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    // Percent escapes are decoded twice: "a%2520b" becomes "a%20b" and then "a b", while "100%25"
    // becomes "100%" and its lone percent sign survives the second round. A plus sign is not
    // turned into a space.
    const struct {
        QString link;
        QString expected;
    } cases[] = {
        { QStringLiteral("magnet:?xt=urn:btih:") + h + QStringLiteral("&dn=My%20Movie"), QStringLiteral("My Movie") },
        { QStringLiteral("magnet:?xt=urn:btih:") + h + QStringLiteral("&dn=100%25"), QStringLiteral("100%") },
        { QStringLiteral("magnet:?xt=urn:btih:") + h + QStringLiteral("&dn=a%2520b"), QStringLiteral("a b") },
        { QStringLiteral("magnet:?xt=urn:btih:") + h + QStringLiteral("&dn=a+b"), QStringLiteral("a+b") },
        { QStringLiteral("magnet:?xt=urn:btih:") + h + QStringLiteral("&DN=Name"),
            QStringLiteral("Magnet AABBCCDDEEFF") },
        { QStringLiteral("magnet:?xt=urn:btih:") + h + QStringLiteral("&dn="), QStringLiteral("Magnet AABBCCDDEEFF") },
        { QStringLiteral("magnet:?xt=urn:btmh:1220") + k, QStringLiteral("Magnet 122001234567") },
        { QStringLiteral("magnet:?XT=urn:btih:") + h, QStringLiteral("Magnet Link") },
        { QStringLiteral("not a uri at all"), QStringLiteral("Magnet Link") },
        { QString(), QStringLiteral("Magnet Link") },
        // Hostile names stay plain display text.
        { QStringLiteral("magnet:?xt=urn:btih:") + h + QStringLiteral("&dn=..%2F..%2Fx"), QStringLiteral("../../x") },
        { QStringLiteral("magnet:?xt=urn:btih:") + h + QStringLiteral("&dn=%2Fetc%2Fpasswd"),
            QStringLiteral("/etc/passwd") },
        // Direction controls would show "gpj.exe" as "exe.jpg": every embedding,
        // override and isolate goes, the marks beside them stay.
        { QStringLiteral("magnet:?xt=urn:btih:") + h
                + QStringLiteral(
                    "&dn=a%E2%80%AEgpj.exe%E2%80%AA%E2%80%AB%E2%80%AC%E2%80%AD%E2%81%A6%E2%81%A7%E2%81%A8%E2%81%A9b"
                    "%E2%80%8F%E2%81%A5"),
            QStringLiteral("agpj.exeb\u200F\u2065") },
        { QStringLiteral("magnet:?xt=urn:btih:") + h + QStringLiteral("&dn=%E2%80%AE%E2%81%A6"),
            QStringLiteral("Magnet Link") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(magnetLinkDisplayName(c.link), c.expected) << qPrintable(c.link);
}

// A 1 MiB "dn" is kept as its first 1,024 characters, never half a character.
TEST(AddRestoreImportRules, DisplayNamesAreCappedWhole)
{
    const QString link = QStringLiteral("magnet:?xt=urn:btih:") + QString(40, u'a') + QStringLiteral("&dn=")
        + QString(1024 * 1024, u'n');
    const QString name = magnetLinkDisplayName(link);
    EXPECT_EQ(name, QString(kMaximumDisplayNameLength, u'n'));

    // This character takes two UTF-16 units, and QString counts units, so it can straddle the
    // limit.
    const QString emoji = QStringLiteral("\U0001F600");
    // 1023 units plus 2 make 1025. Cutting at 1024 would leave half the pair, so the whole
    // character is dropped and 1023 remain.
    EXPECT_EQ(cleanedDisplayName(QString(1023, u'x') + emoji), QString(1023, u'x')) << "the pair would be cut";
    // 1022 plus 2 fill the limit exactly, so the pair stays and only the final "y" is lost.
    EXPECT_EQ(cleanedDisplayName(QString(1022, u'x') + emoji + u'y'), QString(1022, u'x') + emoji);
    // The input has 1025 units, but the control is taken out before the length is applied, so all
    // 1024 letters are kept.
    EXPECT_EQ(cleanedDisplayName(QStringLiteral("\u202E") + QString(1024, u'x')), QString(1024, u'x'))
        << "removed controls do not count";
}

// The result is either nothing, when no entry collides, or one string per entry, where an empty
// string means that file keeps its name. If all files share one top folder, that folder gets the
// number; otherwise each file is looked at separately.
TEST(AddRestoreImportRules, RenamesKeepExistingItemsOfTheSaveFolder)
{
    test::TestSandbox sandbox;
    const QString save = sandbox.makeDir(QStringLiteral("save"));
    const auto make = [&](const QString& relative, bool folder) {
        if (folder)
            sandbox.makeDir(QStringLiteral("save/") + relative);
        else
            sandbox.writeFile(QStringLiteral("save/") + relative, "user");
    };
    using Renames = std::optional<QStringList>;
    // The number goes before the last extension, so "archive.tar.gz" becomes "archive.tar (2).gz".
    // A dot at the very start or end does not begin an extension, and a folder name is never
    // split: "My.Show.S01" becomes "My.Show.S01 (2)". Counting starts at 2 and moves on while the
    // name is taken.
    const struct {
        const char* name;
        QList<std::pair<QString, bool>> existing; // path, is folder
        TorrentImportFileEntries entries;
        Renames expected;
    } cases[] = {
        { "folder torrent over a folder", { { "Show", true } },
            entries({ { "Show/e1.mkv", true }, { "Show/sub/e2.mkv", true } }),
            QStringList { "Show (2)/e1.mkv", "Show (2)/sub/e2.mkv" } },
        { "next free number", { { "Show", true }, { "Show (2)", true } },
            entries({ { "Show/e1.mkv", true }, { "Show/sub/e2.mkv", true } }),
            QStringList { "Show (3)/e1.mkv", "Show (3)/sub/e2.mkv" } },
        { "single file", { { "movie.mkv", false } }, entries({ { "movie.mkv", true } }),
            QStringList { "movie (2).mkv" } },
        { "double extension", { { "archive.tar.gz", false } }, entries({ { "archive.tar.gz", true } }),
            QStringList { "archive.tar (2).gz" } },
        { "hidden file", { { ".hidden", false } }, entries({ { ".hidden", true } }), QStringList { ".hidden (2)" } },
        { "trailing dot", { { "notes.", false } }, entries({ { "notes.", true } }), QStringList { "notes. (2)" } },
        { "dotted folder", { { "My.Show.S01", true } }, entries({ { "My.Show.S01/a", true } }),
            QStringList { "My.Show.S01 (2)/a" } },
        { "one file in a folder", { { "Docs", true } }, entries({ { "Docs/readme.txt", true } }),
            QStringList { "Docs (2)/readme.txt" } },
        { "file name over a folder", { { "clip.bin", true } }, entries({ { "clip.bin", true } }),
            QStringList { "clip (2).bin" } },
        { "per file", { { "B", true }, { "B/y", false } }, entries({ { "A/x", true }, { "B/y", true } }),
            QStringList { QString(), "B/y (2)" } },
        { "nothing there", {}, entries({ { "Show/e1.mkv", true } }), std::nullopt },
        { "no entries", { { "Show", true } }, {}, std::nullopt },
        // A path that climbs is never looked up nor renamed.
        { "climbing path", { { "up", true } }, entries({ { "x/../../save/up", true }, { "y/z", true } }),
            std::nullopt },
    };
    for (const auto& c : cases) {
        // Each row needs an empty folder, as a "Show (2)" left by an earlier row would shift the
        // expected number. Removing takes away the folder itself too, so it is created again.
        QDir(save).removeRecursively();
        QDir().mkpath(save);
        // Items are made in the order listed, so a row names a folder before the file inside it,
        // as with "B" and "B/y".
        for (const auto& [path, folder] : c.existing)
            make(path, folder);
        EXPECT_EQ(downloadtargets::resolveFileRenames(c.entries, save), c.expected) << c.name;
    }
    // Without a save folder there is nothing to compare with, so no renames are given.
    EXPECT_EQ(downloadtargets::resolveFileRenames(entries({ { "a", true } }), QString()), std::nullopt);
    // The save path is taken as a folder, dots resolved.
    make(QStringLiteral("movie.mkv"), false);
    // The folder "x" does not exist, so the dots have to be resolved in the path text, which leads
    // back to the save folder and finds the file there.
    EXPECT_EQ(downloadtargets::resolveFileRenames(entries({ { "movie.mkv", true } }), save + QStringLiteral("/./x/..")),
        (Renames { QStringList { "movie (2).mkv" } }));
}

TEST(AddRestoreResultValues, EqualityAndRawValues)
{
    EXPECT_EQ(torrentRestoreStrategyFromString(QStringLiteral("torrent_file")), TorrentRestoreStrategy::TorrentFile);
    // Stored names are matched exactly: a different case, the camel-case form and an empty string
    // all give no strategy.
    for (const QString& raw : { QStringLiteral("Torrent_File"), QStringLiteral("torrentFile"), QString() })
        EXPECT_EQ(torrentRestoreStrategyFromString(raw), std::nullopt) << qPrintable(raw);
    EXPECT_EQ(toString(TorrentRestoreStrategy::ResumeData), QStringLiteral("resume_data"));

    using R = TorrentRestoreIssueReason;
    using S = TorrentRestoreStrategy;
    // The order of the attempts is part of the value, so the same two strategies the other way
    // round make a different reason.
    EXPECT_NE(R::engineRejected({ S::ResumeData, S::Magnet }), R::engineRejected({ S::Magnet, S::ResumeData }));
    EXPECT_EQ(R::engineRejected({ S::Magnet }), R::engineRejected({ S::Magnet }));
    // The outcome of the compensation counts in the comparison as well, so two reasons with the
    // same strategy can still differ.
    EXPECT_NE(R::unexpectedTaskIdentifier(S::Magnet, TorrentCompensationResult::Completed),
        R::unexpectedTaskIdentifier(S::Magnet, TorrentCompensationResult::Failed));
    EXPECT_NE(R::noUsableSource(), R::resumeDataCleanupFailed());
    // An issue belongs to its task: equal reasons under different task ids are not equal issues.
    EXPECT_NE((TorrentRestoreIssue { TorrentTaskID(QStringLiteral("a")), R::noUsableSource() }),
        (TorrentRestoreIssue { TorrentTaskID(QStringLiteral("b")), R::noUsableSource() }));
    // The description lists the attempts in order and uses the stored names, such as
    // "resume_data", not the enumerator names.
    EXPECT_EQ(R::engineRejected({ S::ResumeData, S::TorrentFile }).description(),
        QStringLiteral("engineRejected(attempts: [resume_data, torrent_file])"));

    EXPECT_NE(TorrentAddFailure::persistenceFailed(TorrentCompensationResult::Completed),
        TorrentAddFailure::persistenceFailed(TorrentCompensationResult::Failed));
    EXPECT_EQ(TorrentAddFailure::cancelled(), TorrentAddFailure::cancelled());
    // The description carries the rollback outcome, so a failed rollback can be told from a
    // completed one in text too.
    EXPECT_EQ(TorrentAddFailure::persistenceFailed(TorrentCompensationResult::Failed).description(),
        QStringLiteral("persistenceFailed(engineRollback: failed)"));
}
