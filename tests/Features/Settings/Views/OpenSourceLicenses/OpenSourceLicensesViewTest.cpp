/*
 * Checks the shipped licence texts, the table of third-party libraries, the page that shows them
 * and the window that holds the page. The text tests either pass a sandbox folder as the resource
 * root or leave the root out and read the shipped texts. Page tests other than the one for the
 * shipped notices start from dependenciesWith, which puts the info bundle and the notice loader
 * under the test's control. The loader runs once the notices are first expanded and its text
 * arrives later through the event loop, so these tests poll with waitUntil. The language tests
 * change the shared user defaults and end by setting FollowSystem, because the preference outlives
 * the test.
 */
#include "Features/Settings/Views/OpenSourceLicensesView.h"
#include "Features/Settings/Views/OpenSourceLicenseTexts.h"
#include "Features/Settings/Views/OpenSourceLicensesWindow.h"
#include "Features/Settings/Views/ThirdPartyLibraries.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/AppLanguageSwitching.h"

#include "support/PrivateDataRoot.h"
#include "support/QtPrinters.h"
#include "support/TestSandbox.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSemaphore>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <openssl/crypto.h>
#include <sqlite3.h>
#include <vlc/libvlc.h>

#include <atomic>
#include <memory>

using namespace vx;
using vx::test::TestSandbox;
using vx::test::waitUntil;

namespace {

// At namespace scope, so it is constructed during static initialization, ahead of the test bodies,
// and stays alive until the process ends.
inline const vx::test::PrivateDataRoot privateDataRoot;

// An invalid QVariant stands for a missing key: nothing is inserted, so infoWithSourceURL({})
// gives a bundle without the address. An empty string is a valid QVariant and is inserted, which
// keeps "no key" and "key with an empty value" apart as two cases.
InfoBundle infoWithSourceURL(const QVariant& value)
{
    QVariantMap info;
    if (value.isValid())
        info.insert(QStringLiteral("VXThirdPartySourceURL"), value);
    return InfoBundle(info);
}

// A loader the test releases: counts its reads and waits for the gate.
struct GatedLoader {
    // Shared and atomic because the loader runs on another thread while the test polls the count.
    // Each copy of the loader function holds its own reference, so the counter and the gate
    // outlive this struct if a read is still running.
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
    // Starts with no permits, so a read blocks until the test releases one; each release lets a
    // single read through.
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>(0);
    QString text;

    // The text is copied into the loader here, so set it before calling this; a later change to
    // the member does not reach a loader already handed out.
    std::function<QString()> function() const
    {
        return [reads = reads, gate = gate, text = text] {
            // Counted before the wait, so a count of 1 tells the test that a read has begun, while
            // the text cannot arrive before the gate is released.
            ++*reads;
            gate->acquire();
            return text;
        };
    }
};

// The info bundle has no source address, so a page built from this shows no source link unless the
// test replaces info. The loader may be null as long as the test never expands the notices.
OpenSourceLicensesView::Dependencies dependenciesWith(std::function<QString()> load)
{
    OpenSourceLicensesView::Dependencies dependencies;
    dependencies.info = infoWithSourceURL({});
    dependencies.loadThirdPartyNotices = std::move(load);
    return dependencies;
}

} // namespace

// --- the texts --------------------------------------------------------------------------

TEST(OpenSourceLicenseTexts, FolderFirstThenTopLevelElseNothing)
{
    TestSandbox sandbox;
    const QString root = sandbox.root();
    // The same name in both places with different contents, so the loaded text shows which place
    // was used.
    sandbox.writeFile("ThirdPartyLicenses/both.txt", "folder");
    sandbox.writeFile("both.txt", "top");
    sandbox.writeFile("top-only.txt", "top only");
    sandbox.writeFile("ThirdPartyLicenses/folder-only.txt", "in folder");
    // The byte 0xE9 is an accented e in Latin-1, but in UTF-8 it opens a three-byte sequence that
    // is cut off here. The expected result is an empty text, not one with a replacement character.
    sandbox.writeFile("latin1.txt", QByteArray("caf\xe9"));
    // A directory carrying a resource's file name must give the same empty text as a missing file.
    sandbox.makeDir("ThirdPartyLicenses/directory.txt");

    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        { "both", "folder" },
        { "top-only", "top only" },
        { "folder-only", "in folder" },
        { "missing", "" },
        { "latin1", "" }, // not UTF-8
        { "directory", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenSourceLicenseTexts::loadResourceText(c.name, "txt", root), QString::fromUtf8(c.text)) << c.name;
    // The path lookup tells a missing file apart by returning no value, where loadResourceText
    // gives an empty string for missing and undecodable files alike.
    EXPECT_FALSE(OpenSourceLicenseTexts::resourceTextPath("missing", "txt", root));
    EXPECT_EQ(OpenSourceLicenseTexts::resourceTextPath("both", "txt", root), root + "/ThirdPartyLicenses/both.txt");
    // The extension is part of the lookup: both.txt exists in two places, yet asking for "md"
    // finds neither.
    EXPECT_EQ(OpenSourceLicenseTexts::loadResourceText("both", "md", root), "");
}

TEST(OpenSourceLicenseTexts, SourceAddressOnlyForHttps)
{
    struct Case {
        QVariant value;
        std::optional<QString> expected;
    };
    // The rejected values are a missing key, two that are not strings, two other schemes, an
    // address without a scheme, a host with a space and an empty string. Without a scheme,
    // "example.org/src" is only a relative URL to QUrl, so it has no https to recognise.
    const Case cases[] = {
        { QVariant(), std::nullopt },
        { QVariant(42), std::nullopt },
        { QVariant(QStringList { "https://example.org/src" }), std::nullopt },
        { QVariant(QStringLiteral("http://example.org/src")), std::nullopt },
        { QVariant(QStringLiteral("ftp://example.org/src")), std::nullopt },
        { QVariant(QStringLiteral("example.org/src")), std::nullopt },
        { QVariant(QStringLiteral("https://exa mple.org/")), std::nullopt },
        { QVariant(QStringLiteral("")), std::nullopt },
        { QVariant(QStringLiteral("https://example.org/third-party-sources")),
            QStringLiteral("https://example.org/third-party-sources") },
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> url = OpenSourceLicenseTexts::correspondingSourceURL(infoWithSourceURL(c.value));
        // Fatal, so that past this point a URL is present exactly when one is expected, and
        // reading *c.expected below is valid.
        ASSERT_EQ(url.has_value(), c.expected.has_value()) << c.value.toString().toStdString();
        if (url) {
            EXPECT_EQ(url->toString(), *c.expected);
        }
    }
}

TEST(OpenSourceLicenseTexts, ShippedTextsAreCompiledIn)
{
    EXPECT_TRUE(OpenSourceLicenseTexts::loadResourceText("libvlc").contains("GNU Lesser General Public"));
    EXPECT_TRUE(OpenSourceLicenseTexts::loadResourceText("lgpl-2.1").contains("GNU LESSER GENERAL PUBLIC LICENSE"));
    EXPECT_TRUE(OpenSourceLicenseTexts::loadResourceText("lgpl-2.1").contains("Version 2.1, February 1999"));
    // A resource name that leads to no file loads as an empty string, so the length check catches
    // a table entry whose text was not shipped.
    for (const ThirdPartyLibrary& library : thirdPartyLibraries())
        EXPECT_GT(OpenSourceLicenseTexts::loadResourceText(library.resourceName).size(), 100)
            << library.name.toStdString();
}

// --- the library table ------------------------------------------------------------------

// Every library the executable needs is in the table, or is part of the system.
// The application and its media worker, which links libVLC and Qt Multimedia.
TEST(ThirdPartyLibraries, EveryNeededLibraryOfTheExecutablesIsListed)
{
#if defined(__SANITIZE_ADDRESS__)
    // An instrumented executable needs the sanitizers' runtimes and links
    // more of X11 than the one that ships; the shipped build is checked.
    GTEST_SKIP() << "sanitizer build";
#endif
    // Both paths are macros supplied by the build. The dynamic section names only the libraries an
    // executable links directly, not those that its libraries pull in or that are opened at run
    // time.
    for (const char* executable : { VX_APP_EXECUTABLE, VX_MEDIA_WORKER_EXECUTABLE }) {
        SCOPED_TRACE(executable);
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), { QStringLiteral("-d"), QString::fromLocal8Bit(executable) });
        // This is also false when readelf cannot be started, so a machine without the tool fails
        // here instead of passing with nothing checked.
        ASSERT_TRUE(readelf.waitForFinished(30000));
        ASSERT_EQ(readelf.exitCode(), 0) << readelf.readAllStandardError().toStdString();
        const QString dynamic = QString::fromUtf8(readelf.readAllStandardOutput());
        // Captures the name between the brackets: "(NEEDED) Shared library: [libvlc.so.5]" gives
        // "libvlc.so.5". It relies on readelf's English wording.
        const QRegularExpression needed(QStringLiteral(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])"));
        QStringList names;
        for (const QRegularExpressionMatch& match : needed.globalMatch(dynamic))
            names.append(match.captured(1));
        // If the pattern matched nothing, the loop below would have no names to check and the test
        // would pass; at least four names are required to rule that out.
        ASSERT_GT(names.size(), 3) << dynamic.toStdString();
        for (const QString& name : names) {
            EXPECT_TRUE(thirdPartyLibraryForSharedObject(name) || isSystemRuntime(name))
                << name.toStdString() << " is neither a listed library nor a system runtime";
        }
    }
}

TEST(ThirdPartyLibraries, SharedObjectNamesMapToTheirEntry)
{
    struct Case {
        const char* sharedObject;
        const char* library; // nullptr: none
    };
    // Several objects may share an entry, as libssl and libcrypto do. The last two rows are near
    // misses: libXinerama begins like libXi and libvlcfoo like libvlc, so matching on a bare
    // prefix would wrongly find an entry.
    const Case cases[] = {
        { "libQt6Core.so.6", "Qt 6" },
        { "libQt6WebEngineCore.so.6", "Qt WebEngine (with Chromium)" },
        { "libQCoro6Core.so.0", "QCoro" },
        { "libtorrent-rasterbar.so.2.0", "libtorrent-rasterbar" },
        { "libssl.so.3", "OpenSSL 3" },
        { "libcrypto.so.3", "OpenSSL 3" },
        { "libvlc.so.5", "libVLC 3" },
        { "libvlccore.so.9", "libVLC 3" },
        { "libarchive.so.13", "libarchive" },
        { "libicuuc.so.72", "ICU 72" },
        { "libsqlite3.so.0", "SQLite" },
        { "libgstreamer-1.0.so.0", "GStreamer" },
        { "libXi.so.6", "X11 client libraries (libX11, libXi)" },
        { "libc.so.6", nullptr },
        { "libXinerama.so.1", nullptr },
        { "libvlcfoo.so", nullptr },
    };
    for (const Case& c : cases) {
        const ThirdPartyLibrary* library = thirdPartyLibraryForSharedObject(c.sharedObject);
        // No entry and no expected entry both become an empty string and compare equal, while a
        // wrong match prints the name that was found.
        EXPECT_EQ(library ? library->name : QString(), c.library ? QString(c.library) : QString()) << c.sharedObject;
    }
    for (const char* runtime :
        { "libc.so.6", "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1", "libOpenGL.so.0", "libGLX.so.0" })
        EXPECT_TRUE(isSystemRuntime(runtime)) << runtime;
    // The name begins with "libc", so this fails if the C library is recognised by its prefix
    // alone.
    EXPECT_FALSE(isSystemRuntime("libcrypto.so.3"));
}

TEST(ThirdPartyLibraries, NoticesNameEachLibraryWithTheVersionItReports)
{
    const QString notices = composeThirdPartyNotices();
    for (const ThirdPartyLibrary& library : thirdPartyLibraries()) {
        // The trailing space requires the name to be followed by more text on its line, which is
        // where the version stands.
        EXPECT_TRUE(notices.contains(library.name + ' ')) << library.name.toStdString();
        EXPECT_TRUE(notices.contains(OpenSourceLicenseTexts::loadResourceText(library.resourceName)))
            << library.name.toStdString();
    }
    // The versions here and in the next two checks are asked of the linked libraries at run time,
    // so an upgrade needs no change to the test.
    EXPECT_TRUE(notices.contains(QStringLiteral("Qt 6 ") + qVersion() + QStringLiteral(" \u00B7 LGPL-3.0-only")));
    EXPECT_TRUE(notices.contains(QStringLiteral("OpenSSL 3 ") + OpenSSL_version(OPENSSL_VERSION_STRING)));
    EXPECT_TRUE(notices.contains(QStringLiteral("SQLite ") + sqlite3_libversion()));
    // The installed library reports the version shown first ("3.0.24 Vetinari").
    const QString installed = QString::fromUtf8(libvlc_get_version());
    // The added space makes the whole first word count: for "3.0.24 Vetinari" a version of
    // "3.0.24" passes, while "3.0.2" does not.
    EXPECT_TRUE(installed.startsWith(OpenSourceLicenseTexts::playerLibraryVersion() + u' ')) << installed.toStdString();
    EXPECT_TRUE(notices.contains(QStringLiteral("libVLC 3 ") + OpenSourceLicenseTexts::playerLibraryVersion()));
    // For these three the test fixes only the leading part of the version and accepts different
    // digits after it, so a patch release still passes but a move to another series does not.
    EXPECT_TRUE(notices.contains(QRegularExpression(QStringLiteral("libtorrent-rasterbar 2\\.0\\.\\d"))));
    EXPECT_TRUE(notices.contains(QRegularExpression(QStringLiteral("libarchive 3\\.\\d+\\.\\d+ \u00B7 BSD-2-Clause"))));
    // The number appears twice because the entry's name is itself "ICU 72" and the reported
    // version follows it, as in "ICU 72 72.1".
    EXPECT_TRUE(notices.contains(QRegularExpression(QStringLiteral("ICU 72 72\\.\\d"))));
}

TEST(ThirdPartyLibraries, MissingTextsLeaveTheHeadingsOnly)
{
    TestSandbox sandbox;
    sandbox.writeFile("qcoro.txt", "QCoro text");
    // Only QCoro has a text under this root. The SQLite heading must still appear, and its missing
    // text must not be filled in from the shipped resources.
    const QString notices = composeThirdPartyNotices(thirdPartyLibraries(), sandbox.root());
    EXPECT_TRUE(notices.contains("QCoro text"));
    EXPECT_TRUE(notices.contains("SQLite "));
    EXPECT_FALSE(notices.contains("public domain by the sqlite3"));
}

// --- the page ---------------------------------------------------------------------------

TEST(OpenSourceLicensesView, HeadingNoteAndSectionsFromTheResources)
{
    OpenSourceLicensesView view(dependenciesWith([] { return QString(); }));
    view.resize(680, 640);
    view.show();
    // Lets the pending layout events run, since the heights checked below depend on the laid-out
    // width.
    QApplication::processEvents();

    // Takes the part before the first space, so "3.0.24 Vetinari" gives "3.0.24".
    const QString version = QString::fromUtf8(libvlc_get_version()).section(u' ', 0, 0);
    ASSERT_FALSE(version.isEmpty());
    EXPECT_EQ(view.versionNoteLabel()->text(), "LibVLC " + version + " \u00B7 LGPL-2.1-or-later");
    EXPECT_EQ(view.noticeSection()->titleLabel()->text(), "LibVLC");
    EXPECT_EQ(view.noticeSection()->textView()->text(), OpenSourceLicenseTexts::loadResourceText("libvlc"));
    EXPECT_EQ(view.licenseSection()->titleLabel()->text(), "GNU LGPL 2.1");
    LicenseTextView* license = view.licenseSection()->textView();
    EXPECT_EQ(license->text(), OpenSourceLicenseTexts::loadResourceText("lgpl-2.1"));
    EXPECT_FALSE(license->text().isEmpty());
    EXPECT_TRUE(license->isReadOnly());
    // The box grows with the text (the page scrolls, not the box).
    EXPECT_GT(license->height(), 2000);
    EXPECT_EQ(license->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(view.isShowingThirdPartyNotices());
    // No value means the notices have not been read, which differs from an empty string, meaning
    // they were read and had no text.
    EXPECT_FALSE(view.thirdPartyNotices());
}

TEST(OpenSourceLicensesView, MissingTextsShowTitledEmptyBoxes)
{
    TestSandbox sandbox;
    // The bytes 0xFF and 0xFE never occur in valid UTF-8. The notice is thus undecodable and the
    // licence file is absent, so both ways to an empty text are covered.
    sandbox.writeFile("libvlc.txt", QByteArray("\xff\xfe not UTF-8"));
    OpenSourceLicensesView::Dependencies dependencies = dependenciesWith(nullptr);
    dependencies.resourceRoot = sandbox.root();
    OpenSourceLicensesView view(dependencies);
    EXPECT_EQ(view.notice(), "");
    EXPECT_EQ(view.license(), "");
    EXPECT_EQ(view.noticeSection()->titleLabel()->text(), "LibVLC");
    EXPECT_EQ(view.licenseSection()->titleLabel()->text(), "GNU LGPL 2.1");
    EXPECT_EQ(view.noticeSection()->textView()->text(), "");
}

TEST(OpenSourceLicensesView, SourceLinkOnlyForAnHttpsAddress)
{
    struct Case {
        QVariant value;
        bool link;
    };
    const Case cases[] = {
        { QVariant(), false },
        { QVariant(QStringLiteral("http://example.org/src")), false },
        { QVariant(7), false },
        { QVariant(QStringLiteral("https://example.org/src")), true },
    };
    for (const Case& c : cases) {
        std::vector<QUrl> opened;
        OpenSourceLicensesView::Dependencies dependencies = dependenciesWith([] { return QString(); });
        dependencies.info = infoWithSourceURL(c.value);
        dependencies.openURL = [&opened](const QUrl& url) { opened.push_back(url); };
        OpenSourceLicensesView view(dependencies);
        EXPECT_EQ(view.sourceLink() != nullptr, c.link) << c.value.toString().toStdString();
        // Searching by object name shows that the button is missing from the widget tree, not
        // merely that the accessor returns null.
        EXPECT_EQ(view.findChild<QToolButton*>("DownloadCorrespondingSourceLink") != nullptr, c.link);
        // The cases without a link end here, since the steps below dereference the link.
        if (!view.sourceLink())
            continue;
        EXPECT_EQ(view.sourceLink()->text(), localizedText("Download Corresponding Source"));
        view.sourceLink()->click();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened.front(), QUrl("https://example.org/src"));
    }
}

// The notices are read once for the life of the page: a collapse while the
// read runs does not stop it, and neither re-expanding nor collapsing and
// expanding after it has arrived reads them again.
TEST(OpenSourceLicensesView, NoticesReadOnceAcrossCollapseAndExpand)
{
    GatedLoader loader;
    loader.text = QStringLiteral("Notice of a library\nwith two lines");
    OpenSourceLicensesView view(dependenciesWith(loader.function()));
    view.resize(680, 640);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(*loader.reads, 0); // nothing before the first expansion

    view.disclosureButton()->click();
    EXPECT_TRUE(view.isShowingThirdPartyNotices());
    // From here the read is held at the gate, so the loading state stays put for the checks that
    // follow.
    ASSERT_TRUE(waitUntil([&] { return loader.reads->load() == 1; }));
    QApplication::processEvents();
    EXPECT_TRUE(view.loadingView()->isVisible());
    EXPECT_GE(view.loadingView()->height(), OpenSourceLicensesView::loadingMinimumHeight);
    EXPECT_EQ(view.thirdPartySection(), nullptr);

    view.disclosureButton()->click(); // collapse while reading
    view.disclosureButton()->click(); // and expand again before it ends
    EXPECT_FALSE(view.loadingView()->isHidden());
    view.disclosureButton()->click(); // collapsed when the text arrives
    EXPECT_FALSE(view.isShowingThirdPartyNotices());
    // One permit for the one expected read. A second read would raise the counter checked at the
    // end and then wait at the gate.
    loader.gate->release();
    // The notices arrive although the group is collapsed. The wait runs the event loop until the
    // optional has a value, which the next check dereferences.
    ASSERT_TRUE(waitUntil([&] { return view.thirdPartyNotices().has_value(); }));
    EXPECT_EQ(*view.thirdPartyNotices(), loader.text);
    EXPECT_FALSE(view.loadingView()->isVisible());

    view.disclosureButton()->click();
    QApplication::processEvents();
    ASSERT_NE(view.thirdPartySection(), nullptr);
    EXPECT_TRUE(view.thirdPartySection()->isVisible());
    EXPECT_FALSE(view.loadingView()->isVisible());
    EXPECT_EQ(view.thirdPartySection()->titleLabel(), nullptr);
    ASSERT_NE(view.thirdPartySection()->textView(), nullptr);
    EXPECT_EQ(view.thirdPartySection()->textView()->toPlainText(), loader.text);
    // Unlike the licence box, which grows with its text, this one has a fixed height and scrolls
    // inside.
    EXPECT_EQ(view.thirdPartySection()->textView()->height(), LegalTextSection::scrollableHeight);
    EXPECT_TRUE(view.thirdPartySection()->textView()->isReadOnly());

    for (int round = 0; round < 3; ++round) {
        view.setShowingThirdPartyNotices(false);
        view.setShowingThirdPartyNotices(true);
    }
    // Gives an unwanted extra read time to start before the count is checked.
    test::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(*loader.reads, 1);
    EXPECT_EQ(view.thirdPartySection()->textView()->toPlainText(), loader.text);
}

TEST(OpenSourceLicensesView, EmptyNoticesEndLoadedInAnEmptyBox)
{
    // A page that took an empty text for "not read yet" would read again on the second expansion,
    // so the count has to stay at 1.
    int reads = 0;
    OpenSourceLicensesView view(dependenciesWith([&reads] {
        ++reads;
        return QString();
    }));
    view.show();
    view.setShowingThirdPartyNotices(true);
    ASSERT_TRUE(waitUntil([&] { return view.thirdPartyNotices().has_value(); }));
    EXPECT_EQ(*view.thirdPartyNotices(), "");
    ASSERT_NE(view.thirdPartySection(), nullptr);
    EXPECT_EQ(view.thirdPartySection()->textView()->toPlainText(), "");
    view.setShowingThirdPartyNotices(false);
    view.setShowingThirdPartyNotices(true);
    test::spinEventLoop(std::chrono::milliseconds(20));
    EXPECT_EQ(reads, 1);
}

// The real notices: every library of the table, read off the main thread.
TEST(OpenSourceLicensesView, ShippedNoticesListEveryLibrary)
{
    // No loader is set, so the page uses its own default and reads the shipped notices.
    OpenSourceLicensesView::Dependencies dependencies;
    dependencies.info = infoWithSourceURL({});
    OpenSourceLicensesView view(dependencies);
    view.show();
    view.setShowingThirdPartyNotices(true);
    ASSERT_TRUE(waitUntil([&] { return view.thirdPartyNotices().has_value(); }));
    // The notices can be available before the text box has taken them in, as a long text is
    // inserted over several turns. Reading toPlainText any earlier could give only the first part.
    ASSERT_TRUE(
        waitUntil([&] { return view.thirdPartySection() && view.thirdPartySection()->textView()->isComplete(); }));
    const QString shown = view.thirdPartySection()->textView()->toPlainText();
    EXPECT_EQ(shown, *view.thirdPartyNotices());
    for (const ThirdPartyLibrary& library : thirdPartyLibraries())
        EXPECT_TRUE(shown.contains(library.name)) << library.name.toStdString();
    EXPECT_TRUE(shown.contains("Chromium"));
}

TEST(LicenseTextView, NewTextScrollsToTheTopSameTextKeepsThePosition)
{
    QString first;
    QString second;
    // Both texts have 400 lines, so the second is long enough to keep the bar in the middle. A
    // position of 0 afterwards therefore comes from a reset, not from the range shrinking.
    for (int line = 0; line < 400; ++line) {
        first += QStringLiteral("first text, line %1\n").arg(line);
        second += QStringLiteral("second text, line %1\n").arg(line);
    }
    LicenseTextView view(first);
    view.resize(400, 200);
    view.show();
    QApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The middle differs from both ends, so a jump to the top or to the bottom would show.
    bar->setValue(bar->maximum() / 2);
    const int middle = bar->value();
    ASSERT_GT(middle, 0);

    view.setText(first);
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), middle);

    view.setText(second);
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(view.toPlainText(), second);
}

// A text that fits is as tall as its wrapped lines: a narrower box is taller,
// and the text never scrolls inside it.
TEST(LicenseTextView, FittingTextFollowsItsWidth)
{
    QString text;
    for (int line = 0; line < 40; ++line)
        text += QStringLiteral("A fairly long line of a licence text that wraps in a narrow box %1\n").arg(line);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new LicenseTextView(text, LicenseTextView::Sizing::FitsText);
    layout->addWidget(view);
    // Takes up the spare height of the 2000-pixel window, so the box's height comes from its text
    // and not from the layout.
    layout->addStretch(1);
    window.resize(900, 2000);
    window.show();
    QApplication::processEvents();
    const int wide = view->height();
    const int lineHeight = QFontMetrics(view->font()).lineSpacing();
    // The 40 newlines make 41 blocks, the last one empty. Between 40 and 42 line heights means
    // that no line wraps at this width and only a little is left for margins.
    EXPECT_GE(wide, 40 * lineHeight);
    EXPECT_LT(wide, 42 * lineHeight);

    window.resize(300, 2000);
    QApplication::processEvents();
    // At a third of the width the lines wrap, so the box must grow by more than half: if it was
    // 800 pixels high before, it must now exceed 1200.
    EXPECT_GT(view->height(), 3 * wide / 2);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
}

// A long text goes in over several turns; a newer one replaces it even while
// the first is still going in.
TEST(LicenseTextView, LongTextArrivesWholeAndANewerOneWins)
{
    QString longText;
    // The size counts UTF-16 units and the emoji takes two of them, so inserting the text in
    // pieces could cut one in half. The comparison of the whole text below would show that.
    while (longText.size() < 600 * 1024)
        longText += QStringLiteral("A line of a long notice with an emoji \U0001F600 in it.\n");
    LicenseTextView view;
    view.resize(400, 300);
    view.show();
    view.setText(longText);
    // The long text cannot be complete on return from setText, yet text() already gives all of it;
    // only the document lags behind.
    EXPECT_FALSE(view.isComplete());
    EXPECT_EQ(view.text(), longText);
    QApplication::processEvents();
    const QString shorter = QStringLiteral("short");
    view.setText(shorter);
    // A short text goes in within the call, even though the insertion of the long one had been
    // started.
    EXPECT_TRUE(view.isComplete());
    // Leftover pieces of the long text would be inserted during these turns and spoil the
    // comparison below.
    test::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(view.toPlainText(), shorter);

    view.setText(longText);
    ASSERT_TRUE(waitUntil([&] { return view.isComplete(); }));
    // Compares with == inside EXPECT_TRUE so that a failure prints the two sizes instead of two
    // texts of over 600,000 characters.
    EXPECT_TRUE(view.toPlainText() == longText) << view.toPlainText().size() << " of " << longText.size();
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

// A document still being built when its view goes away is dropped on the main thread.
TEST(LicenseTextView, ViewClosedWhileItsDocumentIsBuilt)
{
    QString longText;
    while (longText.size() < 300 * 1024)
        longText += QStringLiteral("Another line of notices.\n");
    // Becomes null when the document is destroyed, so it can still be checked after the view has
    // gone.
    QPointer<QTextDocument> first;
    {
        LicenseTextView view;
        view.setText(longText);
        first = view.document();
    }
    EXPECT_TRUE(first.isNull());
    // Any work still queued for the closed view gets its turn here and must not touch the
    // destroyed document.
    test::spinEventLoop(std::chrono::milliseconds(300));
    LicenseTextView next(longText);
    ASSERT_TRUE(waitUntil([&] { return next.isComplete(); }));
    // A text with n newlines has n + 1 blocks: "a\nb\n" has two newlines and three blocks, the
    // last one empty.
    EXPECT_EQ(next.document()->blockCount(), longText.count(QLatin1Char('\n')) + 1);
}

// The heading, link and group label follow the in-app language; the note, the
// section titles and the texts do not.
TEST(OpenSourceLicensesView, TextsFollowTheInAppLanguage)
{
    auto& defaults = *AppRuntimeEnvironment::shared().userDefaults;
    // Set explicitly, so the English checks do not depend on the language of the machine running
    // the test.
    applyLanguagePreference(AppLanguagePreference::English, defaults);
    OpenSourceLicensesView::Dependencies dependencies = dependenciesWith([] { return QString(); });
    dependencies.info = infoWithSourceURL(QStringLiteral("https://example.org/src"));
    OpenSourceLicensesView view(dependencies);
    view.show();
    EXPECT_EQ(view.headingLabel()->text(), "Open Source Licenses");
    EXPECT_EQ(view.disclosureButton()->text(), "Third-Party Notices");
    EXPECT_EQ(view.sourceLink()->text(), "Download Corresponding Source");
    const QString note = view.versionNoteLabel()->text();

    applyLanguagePreference(AppLanguagePreference::German, defaults);
    // No events are processed after the change, so the existing page must have updated its texts
    // before applyLanguagePreference returned.
    EXPECT_EQ(view.headingLabel()->text(), "Open-Source-Lizenzen");
    EXPECT_EQ(view.disclosureButton()->text(), "Hinweise zu Drittanbietern");
    EXPECT_EQ(view.sourceLink()->text(), "Entsprechenden Quellcode herunterladen");
    EXPECT_EQ(view.versionNoteLabel()->text(), note);
    EXPECT_EQ(view.noticeSection()->titleLabel()->text(), "LibVLC");
    EXPECT_EQ(view.licenseSection()->titleLabel()->text(), "GNU LGPL 2.1");
    applyLanguagePreference(AppLanguagePreference::FollowSystem, defaults);
}

// --- the window -------------------------------------------------------------------------

TEST(OpenSourceLicensesWindow, OneWindowRaisedWhileOpenRebuiltAfterClosing)
{
    OpenSourceLicensesWindow presenter(dependenciesWith([] { return QString(); }));
    EXPECT_EQ(presenter.window(), nullptr);
    presenter.present();
    QWidget* window = presenter.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "open-source-licenses");
    EXPECT_EQ(window->windowTitle(), localizedText("Open Source Licenses", AppLocale::system()));
    EXPECT_EQ(window->size(), QSize(680, 640));
    EXPECT_EQ(window->minimumSize(), QSize(560, 480));
    EXPECT_TRUE(window->isVisible());
    OpenSourceLicensesView* view = presenter.view();
    ASSERT_NE(view, nullptr);
    // Expanding marks this page: the state survives if present() only raises the window and is
    // lost if the page is rebuilt.
    view->setShowingThirdPartyNotices(true);

    presenter.present();
    EXPECT_EQ(presenter.window(), window);
    EXPECT_EQ(presenter.view(), view);
    EXPECT_TRUE(view->isShowingThirdPartyNotices());

    window->close();
    // The window may go away some time after close() returns, so the test polls for it. From here
    // on, the local window and view pointers belong to the closed window and must not be used.
    ASSERT_TRUE(waitUntil([&] { return presenter.window() == nullptr; }));
    presenter.present();
    ASSERT_NE(presenter.view(), nullptr);
    // A new page starts collapsed, whereas a reused one would still be expanded from before.
    EXPECT_FALSE(presenter.view()->isShowingThirdPartyNotices());
    presenter.window()->close();
}

// The title stays in the system's language whatever the in-app choice.
TEST(OpenSourceLicensesWindow, TitleInTheSystemLanguage)
{
    auto& defaults = *AppRuntimeEnvironment::shared().userDefaults;
    applyLanguagePreference(AppLanguagePreference::German, defaults);
    const QString systemTitle = localizedText("Open Source Licenses", AppLocale::system());
    EXPECT_EQ(OpenSourceLicensesWindow::localizedTitle(), systemTitle);
    // On a German system both titles read the same and the inequality could not hold, so it is
    // checked only for other system languages; the equality above holds on either.
    if (!AppLocale::system().identifier.startsWith("de")) {
        EXPECT_NE(OpenSourceLicensesWindow::localizedTitle(), localizedText("Open Source Licenses"));
    }
    applyLanguagePreference(AppLanguagePreference::FollowSystem, defaults);
}
