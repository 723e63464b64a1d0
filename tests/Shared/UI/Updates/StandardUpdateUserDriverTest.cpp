/*
 * Drives the update windows the way an update cycle would and checks what the user sees and what
 * the updater hears back. A test calls the driver's show methods in order, finds widgets by object
 * name, clicks or closes them, and compares the replies gathered in a Recorded with the addresses
 * gathered by the RecordingHost. The prompt, the status window and the alert are separate windows
 * with their own reply rules, and ending the cycle is checked to add no reply of its own. Windows
 * go away through deferred deletion, so a test must call settle() before it expects a pointer to
 * be cleared.
 */
#include "Shared/UI/Updates/StandardUpdateUserDriver.h"

#include "Shared/Config/UserDefaults.h"
#include "Shared/Updates/UpdateUserDriver.h"

#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/AppLanguageSwitching.h"
#include "Shared/UI/Updates/UpdatePromptWindow.h"
#include "Shared/UI/Updates/UpdateReleaseNotesView.h"
#include "Shared/UI/Updates/UpdateStatusWindow.h"
#include "UpdateWindowsTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/PrivateDataRoot.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace vx;
using namespace vx::test;
using Stage = UpdateStatusWindow::Stage;

namespace {

// Built during static initialisation, before main() starts running tests, and kept until the
// process ends.
const PrivateDataRoot privateDataRoot;

// Runs what is queued, the deletions asked for with deleteLater() included
// (which a bare processEvents() outside any event loop leaves alone).
void settle()
{
    // Spinning comes first: handlers that run here may themselves ask for deletions, which the
    // next line then carries out.
    spinEventLoop(std::chrono::milliseconds(30));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Escape as the user presses it: to the focused part of the window.
void pressEscape(QWidget* window)
{
    // QTest::keyClick() delivers to exactly the widget it is given, so the focused child is chosen
    // to exercise the path up to the window. focusWidget() is null when no child has taken focus,
    // and the window then receives the key itself.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, Qt::Key_Escape);
}

// How a window is left: one of its buttons, its close button, or Escape.
struct Leave {
    // Names the case in failure output through SCOPED_TRACE; it plays no part in choosing the
    // action.
    const char* label;
    const char* button; // null: `close` decides
    // Read only when `button` is null, so a Leave with a null button and this default means the
    // close button.
    bool escape = false;
};

// Carries out one Leave. The fatal assertions return from this helper alone, so a caller goes on
// after a failure here and its own expectations fail as well.
void leave(QWidget* window, const Leave& how)
{
    ASSERT_NE(window, nullptr);
    if (how.button) {
        QAbstractButton* button = child(window, how.button);
        ASSERT_NE(button, nullptr) << how.button;
        // click() does nothing on a disabled button, and a hidden one could be clicked although no
        // user can reach it, so both states are ruled out first.
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << how.button;
        button->click();
    } else if (how.escape) {
        pressEscape(window);
    } else {
        window->close(); // what the window manager's close button sends
    }
}

// Collects what the driver calls back. The functions it hands out capture `this`, so a Recorded
// must not be moved, and must outlive every call made through them. A test may still end with a
// window open, because destroying the driver closes its windows without calling back.
struct Recorded {
    // Kept as a list, so that comparing with a one-element list checks the choice and the number
    // of replies together.
    QList<int> choices;
    // One counter for all plain callbacks, whether cancel, retry or acknowledgement. A test that
    // hands callback() to several methods and expects 0 thereby proves that none of them fired.
    int calls = 0;
    std::function<void(UpdateUserChoice)> reply()
    {
        // The choice is stored as its number, the same numbers that UpdateUserChoiceNumbers pins
        // below.
        return [this](UpdateUserChoice choice) { choices.append(int(choice)); };
    }
    std::function<void()> callback()
    {
        return [this] { ++calls; };
    }
};

// Gives a test a fresh driver whose host is a recording one. `recording` must stay declared before
// `driver`: members are initialised in declaration order, and the driver's initialiser calls
// recording.host().
class StandardDriverTest : public ::testing::Test {
protected:
    RecordingHost recording;
    std::unique_ptr<StandardUpdateUserDriver> driver = std::make_unique<StandardUpdateUserDriver>(recording.host());

    void TearDown() override
    {
        // The driver goes while its host is still alive, and settle() then deletes its windows so
        // that none is left for the next test. The test body's Recorded objects are already gone
        // by now, which is why this step must not reply.
        driver.reset();
        settle();
    }
};

} // namespace

// The numbers the updater and the delegate's analytics read.
TEST(UpdateUserChoiceNumbers, SkipInstallDismiss)
{
    EXPECT_EQ(int(UpdateUserChoice::Skip), 0);
    EXPECT_EQ(int(UpdateUserChoice::Install), 1);
    EXPECT_EQ(int(UpdateUserChoice::Dismiss), 2);
}

// The version shown to the user is the short version string: the bundle also carries the build
// number 2310, and the expected value is 2.3.1. The last check makes sure the host comes with a
// function for opening addresses, since an empty std::function would throw when called.
TEST(StandardDriverHost, NameAndRunningVersionComeFromTheBundle)
{
    const InfoBundle bundle(QVariantMap { { QStringLiteral("CFBundleDisplayName"), QStringLiteral("Vendrel Test") },
        { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.3.1") },
        { QStringLiteral("CFBundleVersion"), QStringLiteral("2310") } });
    const StandardUpdateUserDriver::Host host = StandardUpdateUserDriver::hostOf(bundle);
    EXPECT_EQ(host.applicationName, "Vendrel Test");
    EXPECT_EQ(host.runningVersion, "2.3.1");
    EXPECT_TRUE(static_cast<bool>(host.openURL));
}

TEST_F(StandardDriverTest, PromptShowsTheOfferAndItsNotes)
{
    Recorded recorded;
    // The notes are HTML inside an XML element, so they pass through xmlText() before being placed
    // in the description.
    driver->showUpdateFound(offeredItem(QStringLiteral("<description>%1</description>")
                                            .arg(xmlText(QStringLiteral("<h2>New</h2><p>Faster starts.</p>")))),
        {}, recorded.reply());
    UpdatePromptWindow* prompt = driver->promptWindow();
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->isVisible());
    // The prompt must not block: showUpdateFound() returns with the window open, and the rest of
    // the application stays usable.
    EXPECT_FALSE(prompt->isModal());
    EXPECT_EQ(prompt->windowModality(), Qt::NonModal);
    EXPECT_EQ(prompt->windowTitle(), "Software Update");
    EXPECT_EQ(labelText(prompt, "updatePromptHeadline"), "A new version of Vendrel is available!");
    EXPECT_EQ(labelText(prompt, "updatePromptMessage"),
        QStringLiteral("Vendrel 1.5.0 is now available—you have 1.4.0. Would you like to download it now?"));
    EXPECT_EQ(child(prompt, "skipButton")->text(), "Skip This Version");
    EXPECT_EQ(child(prompt, "remindLaterButton")->text(), "Remind Me Later");
    auto* install = child<QPushButton>(prompt, "installButton");
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(install->text(), "Install Update");
    EXPECT_TRUE(install->isDefault());
    // These absence checks rely on child() giving null for a name it does not find, so a renamed
    // button would slip through here. InformationOnlyOffersLearnMoreInsteadOfInstall and
    // OnlyAReleaseNotesAddressGivesALineThatOpensIt look the same two names up as present.
    EXPECT_EQ(child(prompt, "learnMoreButton"), nullptr);
    EXPECT_EQ(child(prompt, "viewReleaseNotesButton"), nullptr);

    ASSERT_NE(prompt->releaseNotes(), nullptr);
    EXPECT_TRUE(prompt->releaseNotes()->isReadOnly());
    // With both link settings off, QTextBrowser neither navigates nor opens anything by itself; a
    // click is merely reported, and what happens next is decided in code.
    EXPECT_FALSE(prompt->releaseNotes()->openLinks());
    EXPECT_FALSE(prompt->releaseNotes()->openExternalLinks());
    // Read as plain text, the words are there and the tags are not, so the description was
    // interpreted as HTML and not shown as source.
    EXPECT_TRUE(prompt->releaseNotes()->toPlainText().contains("Faster starts."));
    EXPECT_FALSE(prompt->releaseNotes()->toPlainText().contains("<p>"));
    // Showing the offer is no answer; the list stays empty until the user acts.
    EXPECT_TRUE(recorded.choices.isEmpty());
}

// Each way out of the offer answers once, with its own choice; nothing that
// follows (a second close, the end of the cycle) answers again.
TEST_F(StandardDriverTest, EveryWayOutOfThePromptRepliesOnce)
{
    const struct {
        // The second field is the button name and the third the Escape flag, so the last two rows
        // differ only in that flag. Anything but skipping or installing counts as Dismiss.
        Leave how;
        UpdateUserChoice choice;
    } cases[] = {
        { { "skip", "skipButton" }, UpdateUserChoice::Skip },
        { { "remind later", "remindLaterButton" }, UpdateUserChoice::Dismiss },
        { { "install", "installButton" }, UpdateUserChoice::Install },
        { { "close button", nullptr }, UpdateUserChoice::Dismiss },
        { { "escape", nullptr, true }, UpdateUserChoice::Dismiss },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how.label);
        Recorded recorded;
        driver->showUpdateFound(offeredItem(), {}, recorded.reply());
        // A QPointer, because the driver forgets the window as soon as it is left; this is the
        // handle through which the closing widget can still be watched until it is deleted.
        QPointer<UpdatePromptWindow> prompt = driver->promptWindow();
        ASSERT_NE(prompt, nullptr);
        leave(prompt, c.how);
        // The reply has arrived by the time the click, key or close returns; no event loop has to
        // run first.
        EXPECT_EQ(recorded.choices, QList<int> { int(c.choice) });
        EXPECT_EQ(driver->promptWindow(), nullptr);
        // Deletion is deferred, so the widget normally still exists here, hidden. Closing it again
        // must find the reply already spent.
        if (prompt) {
            EXPECT_FALSE(prompt->isVisible());
            prompt->close();
        }
        driver->dismissUpdateInstallation();
        settle();
        // Holds only after settle(): without the flushed deletions the QPointer would still be
        // set.
        EXPECT_TRUE(prompt.isNull()) << "the window is deleted once closed";
        EXPECT_EQ(recorded.choices.size(), 1);
    }
}

// Escape reaches the window from inside the release notes too.
TEST_F(StandardDriverTest, EscapeInsideTheNotesDismisses)
{
    Recorded recorded;
    driver->showUpdateFound(offeredItem(QStringLiteral("<description>Notes</description>")), {}, recorded.reply());
    UpdatePromptWindow* prompt = driver->promptWindow();
    ASSERT_NE(prompt, nullptr);
    prompt->releaseNotes()->setFocus();
    // pressEscape() aims at the focused child, so without this the key could go to the window
    // itself and the test would prove nothing about the notes.
    ASSERT_EQ(prompt->focusWidget(), prompt->releaseNotes());
    pressEscape(prompt);
    EXPECT_EQ(recorded.choices, QList<int> { int(UpdateUserChoice::Dismiss) });
}

// Two ways for an offer to lose its window. A newer offer replaces it, and the older one is
// answered Dismiss so that its reply is not left hanging; the end of the cycle closes the window
// silently, because the updater already knows.
TEST_F(StandardDriverTest, ANewOfferAnswersTheOpenOneAndEndingTheCycleAnswersNothing)
{
    Recorded first;
    Recorded second;
    driver->showUpdateFound(offeredItem(), {}, first.reply());
    // Both replies are separate recorders, so the Dismiss is seen to go to the first offer and not
    // to the second.
    driver->showUpdateFound(offeredItem(), {}, second.reply());
    EXPECT_EQ(first.choices, QList<int> { int(UpdateUserChoice::Dismiss) });
    ASSERT_NE(driver->promptWindow(), nullptr);
    EXPECT_TRUE(second.choices.isEmpty());

    driver->dismissUpdateInstallation();
    settle();
    EXPECT_EQ(driver->promptWindow(), nullptr);
    EXPECT_TRUE(second.choices.isEmpty());
    // Still one: the end of the cycle does not repeat the answer given on replacement.
    EXPECT_EQ(first.choices.size(), 1);
}

TEST_F(StandardDriverTest, DestroyingTheDriverClosesItsWindowsUnanswered)
{
    Recorded recorded;
    driver->showUpdateFound(offeredItem(), {}, recorded.reply());
    QPointer<QWidget> prompt = driver->promptWindow();
    // Asks for a status window too, so that a choice and a cancellation are both pending when the
    // driver is destroyed.
    driver->showDownloadInitiated(recorded.callback());
    // Unlike a close by the user, which replies Dismiss or cancels, destruction calls neither
    // function. TearDown() resets an already empty pointer afterwards, which is harmless for a
    // unique_ptr.
    driver.reset();
    settle();
    EXPECT_TRUE(prompt.isNull());
    EXPECT_TRUE(recorded.choices.isEmpty());
    EXPECT_EQ(recorded.calls, 0);
}

// The offered item is the same as for a fresh update; the Downloaded state alone changes the
// headline, the message and the button, while the button still answers Install.
TEST_F(StandardDriverTest, AnUpdateAlreadyDownloadedOffersInstallAndRelaunch)
{
    Recorded recorded;
    driver->showUpdateFound(offeredItem(), { false, UserUpdateState::Downloaded }, recorded.reply());
    UpdatePromptWindow* prompt = driver->promptWindow();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(labelText(prompt, "updatePromptHeadline"), "A new version of Vendrel is ready to install!");
    EXPECT_EQ(labelText(prompt, "updatePromptMessage"),
        "Vendrel 1.5.0 has been downloaded and is ready to use! Would you like to install it and relaunch Vendrel "
        "now?");
    EXPECT_EQ(child(prompt, "installButton")->text(), "Install and Relaunch");
    child(prompt, "installButton")->click();
    EXPECT_EQ(recorded.choices, QList<int> { int(UpdateUserChoice::Install) });
}

// Information-only (and, from the updater, notify-only): nothing to install,
// "Learn More…" opens the update's page and answers Dismiss.
TEST_F(StandardDriverTest, InformationOnlyOffersLearnMoreInsteadOfInstall)
{
    const struct {
        const char* label;
        QString xml;
        // The address expected in the browser, or nullopt when no address qualifies and the button
        // must be missing.
        std::optional<QUrl> opened;
    } cases[] = {
        { "link first",
            QStringLiteral("<link>https://vendrel.example/releases/1.5.0</link>"
                           "<vx:releaseNotesLink>https://vendrel.example/notes/1.5.0.html</vx:releaseNotesLink>"),
            QUrl(QStringLiteral("https://vendrel.example/releases/1.5.0")) },
        { "release notes without a link",
            QStringLiteral("<vx:releaseNotesLink>https://vendrel.example/notes/1.5.0.html</vx:releaseNotesLink>"),
            QUrl(QStringLiteral("https://vendrel.example/notes/1.5.0.html")) },
        { "a local link is not followed",
            QStringLiteral("<link>file:///etc/passwd</link>"
                           "<vx:releaseNotesLink>https://vendrel.example/notes/1.5.0.html</vx:releaseNotesLink>"),
            QUrl(QStringLiteral("https://vendrel.example/notes/1.5.0.html")) },
        { "nothing to open", QStringLiteral("<link>javascript:alert(1)</link>"), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The list belongs to the fixture and lives across the loop, so it is emptied to let each
        // case compare the whole list.
        recording.opened->clear();
        AppcastItem item = offeredItem(QStringLiteral("<vx:informationalUpdate/>") + c.xml);
        // Guards the setup: if the element were not understood, the prompt would be an ordinary
        // offer and the checks below would fail for a misleading reason.
        ASSERT_TRUE(item.isInformationOnlyUpdate);
        Recorded recorded;
        driver->showUpdateFound(item, {}, recorded.reply());
        UpdatePromptWindow* prompt = driver->promptWindow();
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(child(prompt, "installButton"), nullptr);
        // The message stops after the versions; the question about downloading is left out, as
        // there is nothing to download.
        EXPECT_EQ(
            labelText(prompt, "updatePromptMessage"), QStringLiteral("Vendrel 1.5.0 is now available—you have 1.4.0."));
        auto* learnMore = child<QPushButton>(prompt, "learnMoreButton");
        if (!c.opened) {
            EXPECT_EQ(learnMore, nullptr);
            // Return still needs a button to act on, so the default moves to reminding later when
            // there is no page to open.
            EXPECT_TRUE(child<QPushButton>(prompt, "remindLaterButton")->isDefault());
            prompt->close();
            EXPECT_EQ(recorded.choices, QList<int> { int(UpdateUserChoice::Dismiss) });
            EXPECT_TRUE(recording.opened->isEmpty());
            continue;
        }
        ASSERT_NE(learnMore, nullptr);
        EXPECT_EQ(learnMore->text(), QStringLiteral("Learn More…"));
        EXPECT_TRUE(learnMore->isDefault());
        learnMore->click();
        // One click, one address: comparing the full list also rules out that the fallback was
        // opened in addition.
        EXPECT_EQ(*recording.opened, QList<QUrl> { *c.opened });
        EXPECT_EQ(recorded.choices, QList<int> { int(UpdateUserChoice::Dismiss) });
        EXPECT_EQ(driver->promptWindow(), nullptr);
        settle();
    }
}

// Without a description the notes are one line that opens them in the browser.
TEST_F(StandardDriverTest, OnlyAReleaseNotesAddressGivesALineThatOpensIt)
{
    Recorded recorded;
    driver->showUpdateFound(offeredItem(QStringLiteral(
                                "<vx:releaseNotesLink>https://vendrel.example/notes/1.5.0.html</vx:releaseNotesLink>")),
        {}, recorded.reply());
    UpdatePromptWindow* prompt = driver->promptWindow();
    ASSERT_NE(prompt, nullptr);
    // A null view here means the notes were not fetched to be shown in the window; the button
    // takes their place.
    EXPECT_EQ(prompt->releaseNotes(), nullptr);
    QAbstractButton* view = child(prompt, "viewReleaseNotesButton");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->text(), "View release notes");
    // Clicked twice on purpose: opening the notes neither closes the prompt nor uses up the
    // button, so two identical addresses are expected.
    view->click();
    view->click();
    EXPECT_EQ(*recording.opened,
        (QList<QUrl> { QUrl(QStringLiteral("https://vendrel.example/notes/1.5.0.html")),
            QUrl(QStringLiteral("https://vendrel.example/notes/1.5.0.html")) }));
    EXPECT_TRUE(recorded.choices.isEmpty()) << "opening the notes is no answer";
    // The same window is still open, with its choice unanswered.
    EXPECT_EQ(driver->promptWindow(), prompt);

    // An address the browser should not be handed shows no line at all.
    driver->showUpdateFound(
        offeredItem(QStringLiteral("<vx:releaseNotesLink>file:///etc/passwd</vx:releaseNotesLink>")), {},
        recorded.reply());
    EXPECT_EQ(child(driver->promptWindow(), "viewReleaseNotesButton"), nullptr);
}

// The notes come from the network and load nothing: no image, style sheet or
// file they name is fetched or read, neither from the loopback server nor
// from the disk, and links only go to the browser when clicked (http/https).
TEST_F(StandardDriverTest, ReleaseNotesLoadNothing)
{
    // Would answer any request with success, so a fetch could not fail unnoticed; the test goes by
    // the number of connections, which must stay 0.
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::reply(200, QByteArray("x"), { { "Content-Type", "image/png" } });
    });
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Solid red, a colour that can be counted in the grabbed picture, to show whether the file was
    // drawn.
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString redPath = folder.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(redPath));
    const QString previousDirectory = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path())); // where a relative "red.png" would be read from

    const QUrl remoteImage = server.url(QStringLiteral("/x.png"));
    const QUrl remoteStyle = server.url(QStringLiteral("/style.css"));
    const QUrl localFile = QUrl::fromLocalFile(redPath);
    // Names the same resources through several routes: a style sheet link and an @import, images
    // and table cell backgrounds, and the local picture as a file URL, a bare path and a relative
    // name. The multi-argument arg() fills all places in one pass, so a percent sign inside an
    // inserted address is not taken for another place marker.
    const QString notes = QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">"
                                         "<style>@import url(\"%1?imported\");</style></head><body>"
                                         "<h2>What is new</h2><p>Faster starts.</p>"
                                         "<p><img src=\"%2\" width=\"40\" height=\"40\">"
                                         "<img src=\"file:///etc/hostname\">"
                                         "<img src=\"%3\"><img src=\"%4\"><img src=\"red.png\"></p>"
                                         "<table><tr><td background=\"%3\" width=\"60\" height=\"30\">cell</td>"
                                         "<td background=\"%4\" width=\"60\" height=\"30\">cell</td>"
                                         "<td background=\"red.png\" width=\"60\" height=\"30\">cell</td></tr></table>"
                                         "<p><a href=\"https://vendrel.example/notes\">Changelog</a> "
                                         "<a href=\"file:///etc/passwd\">Local</a></p></body></html>")
                              .arg(remoteStyle.toString(), remoteImage.toString(), localFile.toString(), redPath);
    Recorded recorded;
    driver->showUpdateFound(
        offeredItem(QStringLiteral("<description>%1</description>").arg(xmlText(notes))), {}, recorded.reply());
    UpdatePromptWindow* prompt = driver->promptWindow();
    ASSERT_NE(prompt, nullptr);
    UpdateReleaseNotesView* view = prompt->releaseNotes();
    ASSERT_NE(view, nullptr);
    // Grabbing renders the view at once, which forces layout and painting, the moments at which a
    // document asks for its images. The picture is kept for the pixel count further down.
    const QImage picture = view->viewport()->grab().toImage();
    // Leaves time for a fetch started in the background to reach the server before the connections
    // are counted.
    spinEventLoop(std::chrono::milliseconds(300));
    // Put back only after rendering and waiting, since a relative name is resolved against the
    // directory current at the time of reading.
    QDir::setCurrent(previousDirectory);

    // Counts connections as well as requests, so even one opened without a complete request would
    // show.
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_TRUE(server.requests().isEmpty());

    // The notes name no resource once rebuilt, so none was asked for.
    EXPECT_EQ(view->requestedResources(), QList<QUrl>());
    EXPECT_FALSE(view->toHtml().contains(QStringLiteral("img"))) << view->toHtml().toStdString();

    // Should markup reach the document without being rebuilt, each resource
    // it names is asked of the view, and what the view answers holds nothing.
    UpdateReleaseNotesView unrebuilt;
    // Sets the raw markup directly, so the view's handling of resources is tested alone, without
    // the rebuilding that the prompt's notes went through.
    unrebuilt.setHtml(notes);
    unrebuilt.resize(prompt->releaseNotes()->size());
    unrebuilt.show();
    // Painting makes the document ask for the images and backgrounds it has not needed until then.
    unrebuilt.viewport()->grab();
    const QList<QUrl> asked = unrebuilt.requestedResources();
    // Without this the emptiness checks below could pass by looking at nothing. The addresses are
    // expected as the markup spells them, so "red.png" stays relative, and the query "?imported"
    // tells the @import from the linked sheet.
    for (const QUrl& url :
        { remoteImage, QUrl(QStringLiteral("file:///etc/hostname")), localFile, QUrl(QStringLiteral("red.png")),
            QUrl(redPath), remoteStyle, QUrl(remoteStyle.toString() + QStringLiteral("?imported")) })
        EXPECT_TRUE(asked.contains(url)) << url.toString().toStdString();
    for (const QUrl& url : asked) {
        // Asked as both kinds, whichever one the markup used, so no address gets content by being
        // requested under the other type.
        for (const int type : { int(QTextDocument::ImageResource), int(QTextDocument::StyleSheetResource) }) {
            const QVariant answer = unrebuilt.document()->resource(type, url);
            // The document may hold a picture as either QImage or QPixmap; both are brought to
            // QImage, and anything else becomes a null image.
            const QImage image = answer.typeId() == QMetaType::QImage ? answer.value<QImage>()
                : answer.typeId() == QMetaType::QPixmap               ? answer.value<QPixmap>().toImage()
                                                                      : QImage();
            // A single fully transparent pixel counts as nothing too: it stands in for a picture
            // without showing or revealing any of it.
            const bool nothingShown
                = image.isNull() || (image.size() == QSize(1, 1) && image.pixelColor(0, 0).alpha() == 0);
            // Decides by the type of the answer: null is empty, pictures go by the line above,
            // byte arrays and strings must have no length. Any other type counts as content and
            // fails, so a new kind of answer cannot pass unexamined.
            const bool empty = answer.isNull()
                || (answer.typeId() == QMetaType::QImage || answer.typeId() == QMetaType::QPixmap ? nothingShown
                        : answer.typeId() == QMetaType::QByteArray ? answer.toByteArray().isEmpty()
                        : answer.typeId() == QMetaType::QString    ? answer.toString().isEmpty()
                                                                   : false);
            EXPECT_TRUE(empty) << url.toString().toStdString() << " " << type;
        }
    }
    // Checked again because the second view has since asked for the remote addresses.
    EXPECT_EQ(server.connectionCount(), 0);
    // Not one red pixel: the local picture was neither read nor drawn.
    int redPixels = 0;
    // Scans the grab of the prompt's notes pixel by pixel. At one device pixel per unit, the 40 by
    // 40 picture drawn in full would give 1600 hits.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // The limits leave room for blending at edges: pure red (255, 0, 0) counts, while
            // white (255, 255, 255) fails on green and blue.
            const QColor color = picture.pixelColor(x, y);
            redPixels += color.red() > 200 && color.green() < 60 && color.blue() < 60 ? 1 : 0;
        }
    EXPECT_EQ(redPixels, 0);
    EXPECT_TRUE(view->toPlainText().contains("Faster starts."));

    // Clicking a link hands http(s) to the browser, a local one to nobody.
    auto click = [&](const QString& word) {
        // Finds the word, scrolls it into view and clicks on it with the mouse, so the click goes
        // through the view's real hit testing and not through a signal raised by hand.
        QTextCursor found = view->document()->find(word);
        ASSERT_FALSE(found.isNull()) << word.toStdString();
        QTextCursor inside(view->document());
        // Two characters into the word, for example between "Lo" and "cal", so the point lies
        // inside the link and not on its edge.
        inside.setPosition(found.selectionStart() + 2);
        view->setTextCursor(inside);
        view->ensureCursorVisible();
        // Lets scrolling and layout finish first; the rectangle taken next is in viewport
        // coordinates and would be stale if the text still moved.
        settle();
        const QPoint at = view->cursorRect(inside).center();
        // Sent to the viewport, because a scroll area receives its mouse events there and
        // cursorRect() uses its coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        settle();
    };
    click(QStringLiteral("Changelog"));
    click(QStringLiteral("Local"));
    // Holds one entry after two clicks: the file link was clicked as well and added nothing.
    EXPECT_EQ(*recording.opened, QList<QUrl> { QUrl(QStringLiteral("https://vendrel.example/notes")) });
    EXPECT_TRUE(recorded.choices.isEmpty());
    // An empty source means no click made the browser load a document of its own.
    EXPECT_EQ(view->source(), QUrl()) << "the view never navigates";
}

// The text contains "&" and "<", which an HTML reading would alter or swallow. Getting the
// identical string back shows that setNotes() recognised it as plain text.
TEST(UpdateReleaseNotesView, PlainTextStaysText)
{
    UpdateReleaseNotesView view;
    view.setNotes(QStringLiteral("1.5.0: fixes a & b < c"));
    EXPECT_EQ(view.toPlainText(), "1.5.0: fixes a & b < c");
}

// Cancel, the close button and Escape all mean the same while a check is running: the cancellation
// runs once and the driver lets go of the window.
TEST_F(StandardDriverTest, CheckingWindowCancelsOnce)
{
    const Leave ways[]
        = { { "cancel", "updateStatusPrimaryButton" }, { "close button", nullptr }, { "escape", nullptr, true } };
    for (const Leave& how : ways) {
        SCOPED_TRACE(how.label);
        Recorded recorded;
        driver->showUserInitiatedUpdateCheck(recorded.callback());
        UpdateStatusWindow* window = driver->statusWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->stage(), Stage::Checking);
        EXPECT_EQ(window->windowTitle(), "Software Update");
        EXPECT_EQ(labelText(window, "updateStatusHeadline"), QStringLiteral("Checking for updates…"));
        // QProgressBar shows a busy indicator when its minimum and maximum are both 0, which is
        // how an unknown duration is displayed.
        EXPECT_EQ(child<QProgressBar>(window, "updateStatusProgress")->maximum(), 0) << "indeterminate";
        EXPECT_EQ(child(window, "updateStatusPrimaryButton")->text(), "Cancel");
        leave(window, how);
        EXPECT_EQ(recorded.calls, 1);
        EXPECT_EQ(driver->statusWindow(), nullptr);
        // The updater ends the cycle after a cancellation; that call must not cancel a second
        // time.
        driver->dismissUpdateInstallation();
        settle();
        EXPECT_EQ(recorded.calls, 1);
    }
}

// The checking window makes way for the answer: the offer or an alert.
TEST_F(StandardDriverTest, TheCheckEndsInTheOfferWithoutCancelling)
{
    Recorded recorded;
    // The cancellation and the later acknowledgement share one counter, so the final 0 covers both
    // checks and also the alert that is still open.
    driver->showUserInitiatedUpdateCheck(recorded.callback());
    driver->showUpdateFound(offeredItem(), {}, recorded.reply());
    EXPECT_EQ(driver->statusWindow(), nullptr);
    EXPECT_NE(driver->promptWindow(), nullptr);
    // A second check starts while the offer is still open; this one ends without an update, so the
    // other way out of the checking window is covered as well.
    driver->showUserInitiatedUpdateCheck(recorded.callback());
    driver->showUpdateNotFound(UpdateError::updater(UpdateError::NoUpdateFound), recorded.callback());
    EXPECT_EQ(driver->statusWindow(), nullptr);
    EXPECT_EQ(recorded.calls, 0);
}

// Both functions are static and need no window. The text rounds to a tenth and picks the unit for
// each side separately, in steps of 1024, while the bar cuts to whole thousandths. So 10485759 of
// 10485760 reads "10.0 MB of 10.0 MB" but gives 999: the bar is full only when all bytes are
// there.
TEST(UpdateStatusWindowTexts, ProgressLineAndBar)
{
    const struct {
        // With 150 received of an expected 100 the bar is held at 1000, so a server that
        // understates the length cannot push it past its end.
        quint64 received;
        quint64 expected;
        QString text;
        // nullopt when the expected length is 0, which stands for unknown: no share can be
        // computed, and dividing by it must be avoided. For 3355443 of 10485760 the share is
        // 319.99 thousandths, hence 319.
        std::optional<int> permille;
    } cases[] = {
        { 0, 0, QString(), std::nullopt },
        { 100, 0, QStringLiteral("0.1 KB downloaded"), std::nullopt },
        { 0, 10485760, QStringLiteral("0.0 KB of 10.0 MB"), 0 },
        { 3355443, 10485760, QStringLiteral("3.2 MB of 10.0 MB"), 319 }, // thousandths are cut, not rounded up
        { 10485759, 10485760, QStringLiteral("10.0 MB of 10.0 MB"), 999 },
        { 10485760, 10485760, QStringLiteral("10.0 MB of 10.0 MB"), 1000 },
        { 150, 100, QStringLiteral("0.1 KB of 0.1 KB"), 1000 },
        { 3'000'000'000ULL, 6'000'000'000ULL, QStringLiteral("2.8 GB of 5.6 GB"), 500 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.received);
        EXPECT_EQ(UpdateStatusWindow::progressText(c.received, c.expected), c.text);
        EXPECT_EQ(UpdateStatusWindow::progressPermille(c.received, c.expected), c.permille);
    }
}

TEST_F(StandardDriverTest, DownloadProgressFollowsTheCallbacks)
{
    Recorded recorded;
    driver->showDownloadInitiated(recorded.callback());
    UpdateStatusWindow* window = driver->statusWindow();
    ASSERT_NE(window, nullptr);
    auto* bar = child<QProgressBar>(window, "updateStatusProgress");
    EXPECT_EQ(labelText(window, "updateStatusHeadline"), QStringLiteral("Downloading update…"));
    // Until a length is announced the bar is busy and the detail line empty, as zero bytes of an
    // unknown total say nothing.
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(labelText(window, "updateStatusDetail"), QString());

    driver->showDownloadDidReceiveExpectedContentLength(0); // unknown length: still indeterminate
    driver->showDownloadDidReceiveData(100);
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(labelText(window, "updateStatusDetail"), "0.1 KB downloaded");

    driver->showDownloadInitiated(recorded.callback()); // a new download starts at 0
    // The window is reused, not replaced, so `window` and `bar` stay valid for the rest of the
    // test while the 100 bytes counted before are dropped.
    EXPECT_EQ(driver->statusWindow(), window);
    EXPECT_EQ(window->receivedLength(), 0U);
    driver->showDownloadDidReceiveExpectedContentLength(10485760);
    // A known length switches the bar from busy to thousandths.
    EXPECT_EQ(bar->maximum(), 1000);
    EXPECT_EQ(bar->value(), 0);
    // Data arrives in pieces and is added up: 3354444 + 1000 = 3355444, which is just over 320
    // thousandths of 10485760. One byte less would give 319, so a lost byte would show in the bar.
    driver->showDownloadDidReceiveData(3355444 - 1000);
    driver->showDownloadDidReceiveData(1000);
    EXPECT_EQ(labelText(window, "updateStatusDetail"), "3.2 MB of 10.0 MB");
    EXPECT_EQ(bar->value(), 320);
    EXPECT_EQ(recorded.calls, 0);

    // Cancelling calls back once and removes the window, although the updater may still deliver
    // data already on its way.
    child(window, "updateStatusPrimaryButton")->click();
    EXPECT_EQ(recorded.calls, 1);
    driver->showDownloadDidReceiveData(1000); // late data after the cancel: nowhere to show it
    EXPECT_EQ(driver->statusWindow(), nullptr);
    EXPECT_EQ(recorded.calls, 1);
}

// Extracting and installing have nothing to cancel: the window stays.
TEST_F(StandardDriverTest, ExtractingAndInstallingCannotBeClosed)
{
    Recorded recorded;
    driver->showDownloadInitiated(recorded.callback());
    // Starting to extract ends the chance to cancel: the window stays the same, but the
    // cancellation given to showDownloadInitiated() is no longer reachable.
    driver->showDownloadDidStartExtractingUpdate();
    UpdateStatusWindow* window = driver->statusWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(labelText(window, "updateStatusHeadline"), QStringLiteral("Extracting update…"));
    EXPECT_EQ(child<QProgressBar>(window, "updateStatusProgress")->maximum(), 0);
    EXPECT_FALSE(child(window, "updateStatusPrimaryButton")->isEnabled());
    // The byte count belongs to the download and is cleared, so it does not linger beside the new
    // headline.
    EXPECT_EQ(labelText(window, "updateStatusDetail"), QString());
    // The close request has to be refused, not merely left unanswered: a closed window would leave
    // the user without any sign that work goes on.
    window->close();
    pressEscape(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(driver->statusWindow(), window);

    // With true there is nothing for the user to do and the button stays disabled;
    // InstallingWhileTheApplicationRunsOffersToRetry covers false.
    driver->showInstallingUpdate(true, recorded.callback());
    EXPECT_EQ(labelText(window, "updateStatusHeadline"), QStringLiteral("Installing update…"));
    EXPECT_FALSE(child(window, "updateStatusPrimaryButton")->isEnabled());
    window->close();
    EXPECT_TRUE(window->isVisible());

    // The refusal applies to the user. The driver itself can still take the window away at the end
    // of the cycle.
    driver->dismissUpdateInstallation();
    EXPECT_EQ(driver->statusWindow(), nullptr);
    EXPECT_EQ(recorded.calls, 0) << "neither the old cancellation nor the retry";
}

TEST_F(StandardDriverTest, InstallingWhileTheApplicationRunsOffersToRetry)
{
    Recorded recorded;
    driver->showInstallingUpdate(false, recorded.callback());
    UpdateStatusWindow* window = driver->statusWindow();
    ASSERT_NE(window, nullptr);
    QAbstractButton* retry = child(window, "updateStatusPrimaryButton");
    EXPECT_EQ(retry->text(), "Install and Relaunch");
    ASSERT_TRUE(retry->isEnabled());
    retry->click();
    // Retrying is deliberately repeatable, unlike the one-time replies elsewhere: the application
    // may refuse to quit more than once, so the window stays and both clicks count.
    retry->click();
    EXPECT_EQ(recorded.calls, 2);
}

// The ready stage takes a choice, not a cancellation. Install keeps the window for the
// installation that follows; the other three ways answer Dismiss and let it go.
TEST_F(StandardDriverTest, ReadyToInstallRepliesOnce)
{
    const struct {
        Leave how;
        UpdateUserChoice choice;
    } cases[] = {
        { { "install and relaunch", "updateStatusPrimaryButton" }, UpdateUserChoice::Install },
        { { "later", "updateStatusSecondaryButton" }, UpdateUserChoice::Dismiss },
        { { "close button", nullptr }, UpdateUserChoice::Dismiss },
        { { "escape", nullptr, true }, UpdateUserChoice::Dismiss },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how.label);
        Recorded recorded;
        // Walks through download and extraction first, so the old cancellation exists and the zero
        // count at the end proves that leaving the ready stage never triggers it.
        driver->showDownloadInitiated(recorded.callback());
        driver->showDownloadDidStartExtractingUpdate();
        driver->showReadyToInstallAndRelaunch(recorded.reply());
        UpdateStatusWindow* window = driver->statusWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(labelText(window, "updateStatusHeadline"), "Ready to Install");
        EXPECT_EQ(child(window, "updateStatusPrimaryButton")->text(), "Install and Relaunch");
        EXPECT_EQ(child(window, "updateStatusSecondaryButton")->text(), "Later");
        // Full bar: 1000 is the top of the thousandths scale used for the download.
        EXPECT_EQ(child<QProgressBar>(window, "updateStatusProgress")->value(), 1000);
        leave(window, c.how);
        EXPECT_EQ(recorded.choices, QList<int> { int(c.choice) });
        if (c.choice == UpdateUserChoice::Install) {
            // The installation follows in the same window; nothing left to
            // press, and closing does not take the window away.
            EXPECT_EQ(driver->statusWindow(), window);
            // Both buttons are disabled after the first click, which keeps a second click from
            // replying again.
            EXPECT_FALSE(child(window, "updateStatusPrimaryButton")->isEnabled());
            EXPECT_FALSE(child(window, "updateStatusSecondaryButton")->isEnabled());
            window->close();
            pressEscape(window);
            EXPECT_TRUE(window->isVisible());
            // An empty function is enough for the retry here, since with true no button leads to
            // it.
            driver->showInstallingUpdate(true, {});
            EXPECT_EQ(driver->statusWindow(), window);
        } else {
            EXPECT_EQ(driver->statusWindow(), nullptr);
        }
        // For Install this is what finally closes the window; the recorded choice must still be
        // the single one from before.
        driver->dismissUpdateInstallation();
        settle();
        EXPECT_EQ(recorded.choices.size(), 1);
        EXPECT_EQ(recorded.calls, 0);
    }
}

// An update can be ready without any download shown in this session, so the driver must create the
// status window itself instead of relying on an earlier stage.
TEST_F(StandardDriverTest, ReadyToInstallWithoutAProgressWindowOpensOne)
{
    Recorded recorded;
    driver->showReadyToInstallAndRelaunch(recorded.reply());
    ASSERT_NE(driver->statusWindow(), nullptr);
    EXPECT_TRUE(driver->statusWindow()->isVisible());
    EXPECT_EQ(driver->statusWindow()->stage(), Stage::ReadyToInstall);
}

TEST_F(StandardDriverTest, AlertsAreAcknowledgedOnce)
{
    const struct {
        const char* label;
        // With both flags false the case clicks the OK button.
        bool escape;
        bool closeButton;
    } ways[] = { { "ok", false, false }, { "escape", true, false }, { "close button", false, true } };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.label);
        Recorded notFound;
        driver->showUpdateNotFound(UpdateError::updater(UpdateError::NoUpdateFound), notFound.callback());
        // Needed to see the deletion: the box is destroyed later by settle(), and a plain pointer
        // could not tell.
        QPointer<QMessageBox> box = driver->alert();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_FALSE(box->isModal());
        // A QStringLiteral because the text has a typographic apostrophe, outside ASCII.
        EXPECT_EQ(alertText(box), QStringLiteral("You’re up to date!"));
        EXPECT_EQ(alertInformativeText(box), "Vendrel 1.4.0 is currently the newest version available.");
        // With a single button, QMessageBox treats it as the Escape button too, so Escape and the
        // close button have a way out even though no cancel button exists.
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->buttons().first()->text(), "OK");
        if (way.escape)
            pressEscape(box);
        else if (way.closeButton)
            box->close();
        else
            box->buttons().first()->click();
        EXPECT_EQ(notFound.calls, 1);
        settle();
        EXPECT_TRUE(box.isNull()) << "the box is deleted once closed";
        // The end of the cycle comes after the acknowledgement and must not add another.
        driver->dismissUpdateInstallation();
        EXPECT_EQ(notFound.calls, 1);
    }
}

TEST_F(StandardDriverTest, ErrorAlertShowsTheDescriptionAsPlainText)
{
    // The cause wrapped inside the error. Its text "refused" appears in none of the expected
    // messages, as it is meant for the log and not for the user.
    const UpdateError underlying = UpdateError::urlLoading(UpdateError::CannotConnectToHost, QStringLiteral("refused"));
    // An error's own description is shown as it is, with two exceptions that fall back to the
    // general sentence: a feed error, even though it has a description, and an error without one.
    const struct {
        const char* label;
        UpdateError error;
        QString shown;
    } cases[] = {
        { "description, not the log text",
            UpdateError::updater(UpdateError::SignatureError, QStringLiteral("The archive's signature is not valid."))
                .wrapping(underlying),
            QStringLiteral("The archive's signature is not valid.") },
        { "an unreadable feed in the user's language",
            UpdateError::updater(UpdateError::AppcastError, QStringLiteral("The update feed could not be read."))
                .wrapping(underlying),
            QStringLiteral("An error occurred in retrieving update information. Please try again later.") },
        { "markup stays text", UpdateError::updater(UpdateError::DownloadError, QStringLiteral("<b>bold</b> & more")),
            QStringLiteral("<b>bold</b> & more") },
        { "no description", UpdateError::updater(UpdateError::InstallationError),
            QStringLiteral("An error occurred in retrieving update information. Please try again later.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Recorded recorded;
        // Opens a progress window first; replacing it with the alert must not run its
        // cancellation, which would show in the shared counter.
        driver->showDownloadInitiated(recorded.callback());
        driver->showUpdaterError(c.error, recorded.callback());
        EXPECT_EQ(driver->statusWindow(), nullptr) << "the progress window gives way to the alert";
        QMessageBox* box = driver->alert();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(alertText(box), "Update Error!");
        EXPECT_EQ(alertInformativeText(box), c.shown);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        // The informative text has a label of its own, reached through the object name Qt gives
        // it. Its format is checked apart from the box's, because "<b>bold</b>" in an error text
        // must not be rendered as markup there either.
        auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(informative, nullptr);
        EXPECT_EQ(informative->textFormat(), Qt::PlainText);
        EXPECT_EQ(recorded.calls, 0);
        // The end of the cycle leaves the alert to the user.
        driver->dismissUpdateInstallation();
        // The error usually ends the cycle, so closing the alert at that point would take the
        // message away before it could be read.
        ASSERT_EQ(driver->alert(), box);
        EXPECT_TRUE(box->isVisible());
        box->buttons().first()->click();
        EXPECT_EQ(recorded.calls, 1);
        settle();
    }
}

TEST_F(StandardDriverTest, ACancelledCycleIsAcknowledgedWithoutAnAlert)
{
    Recorded recorded;
    // An empty cancellation is accepted; the driver must not call it when the error takes the
    // window down.
    driver->showUserInitiatedUpdateCheck({});
    driver->showUpdaterError(UpdateError::cancellation(), recorded.callback());
    // The acknowledgement comes at once, inside showUpdaterError(), since there is no alert to
    // wait for: the user asked for the cancellation and needs no message about it.
    EXPECT_EQ(recorded.calls, 1);
    EXPECT_EQ(driver->alert(), nullptr);
    EXPECT_EQ(driver->statusWindow(), nullptr);
}

TEST_F(StandardDriverTest, ANewAlertAcknowledgesTheOpenOne)
{
    Recorded first;
    Recorded second;
    driver->showUpdateNotFound(UpdateError::updater(UpdateError::NoUpdateFound), first.callback());
    driver->showUpdaterError(UpdateError::updater(UpdateError::AppcastError, QStringLiteral("x")), second.callback());
    // The updater waits for an acknowledgement, so replacing the first alert has to give it, just
    // as a new offer answers the old one.
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    ASSERT_NE(driver->alert(), nullptr);
    EXPECT_EQ(alertText(driver->alert()), "Update Error!");
    driver.reset(); // the driver's end: closed without an acknowledgement
    settle();
    EXPECT_EQ(second.calls, 0);
}

// Texts follow the interface language chosen at the moment a window opens.
TEST_F(StandardDriverTest, TextsAreInTheChosenLanguage)
{
    // Set before the windows open and changed back before their texts are read, so the German
    // texts prove that they were taken at opening and are not looked up again.
    applyLanguagePreference(AppLanguagePreference::German);
    Recorded recorded;
    driver->showUpdateFound(offeredItem(), {}, recorded.reply());
    // The offer stays open beside the checking window, which lets both be read in one test.
    driver->showUserInitiatedUpdateCheck({});
    applyLanguagePreference(AppLanguagePreference::English);
    ASSERT_NE(driver->promptWindow(), nullptr);
    EXPECT_EQ(child(driver->promptWindow(), "installButton")->text(), "Update installieren");
    ASSERT_NE(driver->statusWindow(), nullptr);
    EXPECT_EQ(child(driver->statusWindow(), "updateStatusPrimaryButton")->text(), "Abbrechen");
    // The language applies beyond this test's fixture, so it is handed back to the system for the
    // tests that follow.
    applyLanguagePreference(AppLanguagePreference::FollowSystem);
}

// As the application builds it: the standard driver inside UpdateUserDriver,
// which keeps its own rules and forwards the rest to these windows.
TEST(StandardDriverInsideTheApplicationsDriver, OffersANewerBuildAndShowsItsDownload)
{
    QTemporaryDir folder;
    // Settings are written to a file in the temporary folder, so this test starts with none
    // stored.
    auto defaults = std::make_shared<UserDefaults>(folder.filePath(QStringLiteral("Preferences/suite.ini")));
    RecordingHost recording;
    auto standard = std::make_unique<StandardUpdateUserDriver>(recording.host());
    // Taken before ownership moves into the outer driver, as `standard` is null afterwards. The
    // pointer stays valid as long as `driver` lives.
    StandardUpdateUserDriver* windows = standard.get();
    UpdateUserDriver driver(
        std::move(standard), DatabaseAppVersion { QStringLiteral("1.4.0"), QStringLiteral("1400") }, defaults);

    Recorded recorded;
    driver.showUpdateFound(offeredItem(), { true, UserUpdateState::NotDownloaded }, recorded.reply());
    ASSERT_NE(windows->promptWindow(), nullptr);
    // The click is made in the inner driver's window, and the choice must travel back out to the
    // reply given to the outer driver.
    child(windows->promptWindow(), "installButton")->click();
    EXPECT_EQ(recorded.choices, QList<int> { int(UpdateUserChoice::Install) });

    driver.showDownloadInitiated(recorded.callback());
    driver.showDownloadDidReceiveExpectedContentLength(10485760);
    driver.showDownloadDidReceiveData(3355444);
    ASSERT_NE(windows->statusWindow(), nullptr);
    EXPECT_EQ(labelText(windows->statusWindow(), "updateStatusDetail"), "3.2 MB of 10.0 MB");
    // The outer driver keeps its own count of bytes while forwarding them, so both the window and
    // progress() have to show the data.
    EXPECT_EQ(driver.progress().received, 3355444U);

    // Not newer than the running build: answered Dismiss without a window.
    Recorded older;
    driver.dismissUpdateInstallation();
    // Build 1400 equals the running build handed to the driver above, which makes this the edge
    // case of "not newer": equal is refused as well.
    const AppcastItem same = appcastItem(QStringLiteral("<title>Same</title><vx:version>1400</vx:version>"
                                                        "<vx:shortVersionString>1.4.0</vx:shortVersionString>"));
    driver.showUpdateFound(same, { true, UserUpdateState::NotDownloaded }, older.reply());
    // Answered before any window exists; the inner driver is never asked to show the offer, so its
    // prompt stays null.
    EXPECT_EQ(older.choices, QList<int> { int(UpdateUserChoice::Dismiss) });
    EXPECT_EQ(windows->promptWindow(), nullptr);
    settle();
}
