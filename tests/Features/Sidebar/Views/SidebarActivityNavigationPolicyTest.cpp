/*
 * Checks the rules that say where the sidebar's activity page may go, using plain values and no
 * web view. An action or response is built by a small helper, paired with the decision it should
 * get, and passed through the policy functions in a table loop that names the failing row.
 * Separate tests cover the URL comparisons and the attempt tracker, which is one stateful object
 * whose calls must come in the written order. The last test runs readelf on the built binaries
 * instead, so it needs that tool and both files.
 */
#include "Features/Sidebar/Views/SidebarActivityNavigationPolicy.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

using namespace vx;
namespace Policy = vx::SidebarActivityNavigationPolicy;
using Type = Policy::NavigationType;
using State = SidebarActivityPageState;

namespace {

// The capital A is deliberate: QUrl lower-cases hosts when parsing, so rows written with
// activity.example or ACTIVITY.example still share this page's origin.
const QUrl kPage(QStringLiteral("https://Activity.example/page?x=1"));

// The values are, in order, allow, failPage and openInBrowser, as the checks in ActionRuleTable
// read them.
Policy::ActionDecision allowed()
{
    return { true, false, std::nullopt };
}
// Both forms stop the navigation. With fail set, the page itself is also expected to go to its
// failed state; without it, the state is left as it was.
Policy::ActionDecision cancelled(bool fail)
{
    return { false, fail, std::nullopt };
}
// Expects the navigation to be stopped inside the sidebar and this address handed to the browser,
// with the page state unchanged.
Policy::ActionDecision browser(const char* url)
{
    return { false, false, QUrl(QString::fromLatin1(url)) };
}

// One row of the action table. The field current is the address the page shows at that moment and
// stays empty in rows where nothing has loaded yet.
struct ActionCase {
    const char* name;
    Policy::Action action;
    State state;
    QUrl current;
    Policy::ActionDecision expected;
};

// Sets only the address and the type; method, target frame, download and new-window flags keep
// their defaults. Since the "own load" row expects this to be allowed, those defaults have to
// describe an ordinary main-frame request.
Policy::Action action(const char* url, Type type)
{
    Policy::Action a;
    a.url = QUrl(QString::fromLatin1(url));
    a.type = type;
    return a;
}

// Takes the action by value, so the change is made on a copy and the result can be written inline
// as a table cell.
template <typename F> Policy::Action with(Policy::Action a, F change)
{
    change(a);
    return a;
}

} // namespace

TEST(SidebarActivityNavigationPolicyTest, ActionRuleTable)
{
    // The same address as kPage, used as the current address in the rows where the page has
    // loaded.
    const QUrl loadedAt(QStringLiteral("https://activity.example/page?x=1"));
    // A row is decided on its own, so the order is only for reading. Two contrasts matter when
    // changing rules: a redirect to http while loading fails the page, but a link to http is
    // merely refused; and page?x=1#part stays in the sidebar, while page?x=1 without a fragment
    // counts as leaving and goes to the browser.
    const ActionCase cases[] = {
        // Our own load and what follows it while loading.
        { "own load", action("https://activity.example/page?x=1", Type::Typed), State::Loading, {}, allowed() },
        { "redirect same origin other path", action("https://ACTIVITY.example/next", Type::Redirect), State::Loading,
            {}, allowed() },
        { "redirect to explicit 443", action("https://activity.example:443/next", Type::Redirect), State::Loading, {},
            allowed() },
        { "redirect other host", action("https://other.example/next", Type::Redirect), State::Loading, {},
            cancelled(true) },
        { "redirect other port", action("https://activity.example:8443/next", Type::Redirect), State::Loading, {},
            cancelled(true) },
        { "redirect to http", action("http://activity.example/next", Type::Redirect), State::Loading, {},
            cancelled(true) },
        { "redirect with credentials", action("https://u:p@activity.example/next", Type::Redirect), State::Loading, {},
            cancelled(true) },
        { "download while loading",
            with(action("https://activity.example/f", Type::Other), [](auto& a) { a.isDownload = true; }),
            State::Loading, {}, cancelled(true) },
        { "new window while loading",
            with(action("https://activity.example/f", Type::Other), [](auto& a) { a.isNewWindow = true; }),
            State::Loading, {}, cancelled(true) },
        // Refused before anything else, without touching the state.
        { "sub-frame",
            with(action("https://activity.example/frame", Type::Other), [](auto& a) { a.targetsSubFrame = true; }),
            State::Loading, {}, cancelled(false) },
        { "no address", action("", Type::Typed), State::Loading, {}, cancelled(false) },
        { "post",
            with(action("https://activity.example/page", Type::FormSubmission),
                [](auto& a) { a.method = QByteArray("POST"); }),
            State::Loading, {}, cancelled(false) },
        { "lower-case get is not GET",
            with(action("https://activity.example/page", Type::Typed), [](auto& a) { a.method = QByteArray("get"); }),
            State::Loading, {}, cancelled(false) },
        // After the page loaded: only link clicks do anything.
        { "reload after load", action("https://activity.example/page?x=1", Type::Reload), State::Loaded, loadedAt,
            cancelled(false) },
        { "back after load", action("https://activity.example/before", Type::BackForward), State::Loaded, loadedAt,
            cancelled(false) },
        { "form after load", action("https://activity.example/submit", Type::FormSubmission), State::Loaded, loadedAt,
            cancelled(false) },
        { "retry target while failed", action("https://activity.example/page", Type::Other), State::Failed, {},
            cancelled(false) },
        // Link clicks.
        { "link to another page", action("https://activity.example/other", Type::LinkActivation), State::Loaded,
            loadedAt, browser("https://activity.example/other") },
        { "link to another host", action("https://elsewhere.example/", Type::LinkActivation), State::Loaded, loadedAt,
            browser("https://elsewhere.example/") },
        { "link to anchor of the page", action("https://activity.example/page?x=1#part", Type::LinkActivation),
            State::Loaded, loadedAt, allowed() },
        { "link with empty fragment", action("https://activity.example/page?x=1#", Type::LinkActivation), State::Loaded,
            loadedAt, allowed() },
        { "anchor of another page", action("https://activity.example/other#part", Type::LinkActivation), State::Loaded,
            loadedAt, browser("https://activity.example/other#part") },
        { "anchor compared with the current address",
            action("https://activity.example/moved#top", Type::LinkActivation), State::Loaded,
            QUrl(QStringLiteral("https://activity.example/moved#part")), allowed() },
        { "same page without fragment leaves", action("https://activity.example/page?x=1", Type::LinkActivation),
            State::Loaded, loadedAt, browser("https://activity.example/page?x=1") },
        { "new-window link",
            with(action("https://activity.example/page?x=1#part", Type::LinkActivation),
                [](auto& a) { a.isNewWindow = true; }),
            State::Loaded, loadedAt, browser("https://activity.example/page?x=1#part") },
        { "download link",
            with(action("https://activity.example/file.zip", Type::LinkActivation),
                [](auto& a) { a.isDownload = true; }),
            State::Loaded, loadedAt, browser("https://activity.example/file.zip") },
        { "mailto link", action("mailto:someone@example.com", Type::LinkActivation), State::Loaded, loadedAt,
            cancelled(false) },
        { "http link", action("http://activity.example/other", Type::LinkActivation), State::Loaded, loadedAt,
            cancelled(false) },
        { "refused link while loading keeps loading", action("http://activity.example/", Type::LinkActivation),
            State::Loading, {}, cancelled(false) },
        { "file scheme redirect", action("file:///etc/passwd", Type::Redirect), State::Loading, {}, cancelled(true) },
    };
    for (const ActionCase& c : cases) {
        // The context carries the page that was requested, the address shown now and the state.
        // Anchor links are judged by the second: in the "moved" row #top is allowed although kPage
        // has another path.
        const Policy::ActionDecision decision
            = Policy::decideAction(c.action, Policy::Context { kPage, c.current, c.state });
        // The three fields are compared one by one, so a failure shows which part of the decision
        // is wrong as well as which row.
        EXPECT_EQ(decision.allow, c.expected.allow) << c.name;
        EXPECT_EQ(decision.failPage, c.expected.failPage) << c.name;
        EXPECT_EQ(decision.openInBrowser, c.expected.openInBrowser) << c.name;
    }
}

TEST(SidebarActivityNavigationPolicyTest, ResponseRuleTable)
{
    struct Case {
        const char* name;
        Policy::Response response;
        Policy::ResponseDecision expected;
    };
    // Only address and status are filled in. The "200" row expects success from that alone, so the
    // defaults must stand for a main-frame HTTP response of a showable type.
    const auto response = [](const char* url, int status) {
        Policy::Response r;
        r.url = QUrl(QString::fromLatin1(url));
        r.statusCode = status;
        return r;
    };
    // Works on a copy, as the action helper does, so a row can alter one field of an otherwise
    // good response.
    const auto changed = [](Policy::Response r, auto change) {
        change(r);
        return r;
    };
    // A refused main-frame response fails the page. The sub-frame row needs a third outcome,
    // neither allowed nor failing, which is why it spells out its decision.
    const Policy::ResponseDecision ok { true, false };
    const Policy::ResponseDecision fail { false, true };
    // The status rows sit on both sides of the accepted range: 199 and 300 fail, 200 and 299 pass.
    // Port 443 written out equals the https default, while 444 is another origin.
    const Case cases[] = {
        { "200", response("https://activity.example/page", 200), ok },
        { "299", response("https://activity.example/page", 299), ok },
        { "199", response("https://activity.example/page", 199), fail },
        { "300", response("https://activity.example/page", 300), fail },
        { "404", response("https://activity.example/page", 404), fail },
        { "explicit 443", response("https://activity.example:443/page", 200), ok },
        { "other port", response("https://activity.example:444/page", 200), fail },
        { "other host", response("https://other.example/page", 200), fail },
        { "http", response("http://activity.example/page", 200), fail },
        { "no address", response("", 200), fail },
        { "not http", changed(response("https://activity.example/page", 200), [](auto& r) { r.isHTTP = false; }),
            fail },
        { "unshowable type",
            changed(response("https://activity.example/page", 200), [](auto& r) { r.canShowMIMEType = false; }), fail },
        { "ATTACHMENT",
            changed(response("https://activity.example/page", 200),
                [](auto& r) { r.contentDisposition = QByteArray("ATTACHMENT; filename=a.bin"); }),
            fail },
        { "inline disposition",
            changed(response("https://activity.example/page", 200),
                [](auto& r) { r.contentDisposition = QByteArray("inline"); }),
            ok },
        { "sub-frame never changes the state",
            changed(response("https://other.example/page", 404), [](auto& r) { r.isMainFrame = false; }),
            Policy::ResponseDecision { false, false } },
    };
    // Here the decision is compared as a whole, which relies on ResponseDecision having an
    // equality operator.
    for (const Case& c : cases)
        EXPECT_EQ(Policy::decideResponse(c.response, QUrl(QStringLiteral("https://activity.example/page"))), c.expected)
            << c.name;
}

TEST(SidebarActivityNavigationPolicyTest, OriginAndPageComparisons)
{
    // Host case and a spelled-out default port make no difference, and neither does the path.
    EXPECT_TRUE(Policy::isSameOrigin(
        QUrl(QStringLiteral("https://A.example/x")), QUrl(QStringLiteral("https://a.example:443/y"))));
    EXPECT_FALSE(Policy::isSameOrigin(QUrl(QStringLiteral("https://a.example/x")), QUrl(QStringLiteral("/relative"))));
    // Two relative addresses lack scheme, host and port alike, so they compare equal. A true
    // result therefore does not show that either address is a complete https one.
    EXPECT_TRUE(Policy::isSameOrigin(QUrl(QStringLiteral("/one")), QUrl(QStringLiteral("/two"))));
    // Hosts are compared as text and not resolved, so a loopback number and localhost stay
    // different origins even on the same port.
    EXPECT_FALSE(Policy::isSameOrigin(
        QUrl(QStringLiteral("https://127.0.0.1:5000/")), QUrl(QStringLiteral("https://localhost:5000/"))));
    // The fragment is ignored when comparing pages, but the query is not: ?q and ?r are different
    // pages.
    EXPECT_TRUE(Policy::isSamePage(
        QUrl(QStringLiteral("https://a.example/p?q#x")), QUrl(QStringLiteral("https://a.example/p?q"))));
    EXPECT_FALSE(Policy::isSamePage(
        QUrl(QStringLiteral("https://a.example/p?q#x")), QUrl(QStringLiteral("https://a.example/p?r#x"))));
}

// The outcome that counts is the one after the start that followed the
// newest load; an abandoned load's late outcome and anything after the
// decision are ignored.
TEST(SidebarActivityNavigationPolicyTest, AttemptTrackerTakesOnlyTheCurrentOutcome)
{
    using Event = SidebarActivityAttemptTracker::Event;
    // An attempt goes from begin, through Started, to one accepted Finished. Only that last accept
    // returns true; the steps below depend on the state left by the ones before.
    SidebarActivityAttemptTracker tracker;
    EXPECT_FALSE(tracker.accept(Event::Finished)) << "nothing begun";
    EXPECT_FALSE(tracker.isPending());

    tracker.begin();
    EXPECT_TRUE(tracker.isPending());
    EXPECT_FALSE(tracker.accept(Event::Finished)) << "the stopped earlier load reports before our start";
    // Started is taken in but is not an outcome, so the result is false. It is what makes the
    // following Finished count.
    EXPECT_FALSE(tracker.accept(Event::Started));
    EXPECT_TRUE(tracker.accept(Event::Finished));
    EXPECT_FALSE(tracker.isPending());
    EXPECT_FALSE(tracker.accept(Event::Started)) << "a jump within the page after the decision";
    EXPECT_FALSE(tracker.accept(Event::Finished));

    // A second attempt on the same tracker shows that a decided one can be followed by another.
    // The result of Started is left unchecked because the first round covered it.
    tracker.begin();
    tracker.accept(Event::Started);
    tracker.abandon(); // refused redirect, time-out
    EXPECT_FALSE(tracker.isPending());
    EXPECT_FALSE(tracker.accept(Event::Finished)) << "the abandoned load's outcome";

    // The number returned by begin grows with a new attempt, so a value kept from an earlier one
    // can be told apart from the current one.
    const int before = tracker.generation();
    EXPECT_GT(tracker.begin(), before);
}

// The executable never links Qt WebEngine (it would cost every start); only
// the module beside it does.
TEST(SidebarActivityNavigationPolicyTest, ExecutableDoesNotLinkWebEngine)
{
    // Returns the dynamic section as text, waiting up to 60 seconds for readelf. The checks inside
    // are EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    const auto dynamicSection = [](const QString& file) {
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), { QStringLiteral("-d"), file });
        EXPECT_TRUE(readelf.waitForFinished(60'000));
        EXPECT_EQ(readelf.exitCode(), 0) << readelf.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(readelf.readAllStandardOutput());
    };
    const QString executable = dynamicSection(QStringLiteral(VX_APP_EXECUTABLE));
    // Stops here if the listing is empty or unreadable; otherwise the WebEngine check below would
    // pass simply because there was no text to search. The Qt Widgets check likewise shows that Qt
    // is linked dynamically and would be listed.
    ASSERT_TRUE(executable.contains(QLatin1String("NEEDED"))) << executable.toStdString();
    EXPECT_TRUE(executable.contains(QLatin1String("libQt6Widgets")));
    // NEEDED entries name direct dependencies only, so this covers what the executable itself
    // links, not what its libraries pull in.
    EXPECT_FALSE(executable.contains(QLatin1String("WebEngine"), Qt::CaseInsensitive)) << executable.toStdString();
    // The counterpart: the module must carry the dependency that the executable avoids.
    const QString module = dynamicSection(QStringLiteral(VX_WEBVIEW_MODULE));
    EXPECT_TRUE(module.contains(QLatin1String("libQt6WebEngineWidgets"))) << module.toStdString();
}
