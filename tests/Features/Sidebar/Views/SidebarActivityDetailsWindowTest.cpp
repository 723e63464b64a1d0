#include "Features/Sidebar/Views/SidebarActivityDetailsContent.h"
#include "Features/Sidebar/Views/SidebarActivityDetailsWindowPresenter.h"
#include "Features/Sidebar/Views/SidebarActivityWebView.h"
#include "Shared/UI/WebView/WebViewModuleLoader.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/ProbeProcess.h"
#include "support/TestCertificate.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QOpenGLContext>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include <csignal>
#include <iostream>
#include <unistd.h>

using namespace std::chrono_literals;
using vx::SidebarActivityDetailsContent;
using vx::SidebarActivityDetailsWindowPresenter;
using vx::SidebarActivityPageState;
using vx::test::LoopbackHttpServer;
using vx::test::waitUntil;

namespace {

constexpr auto kRootChildVariable = "VX_SIDEBAR_ROOT_CHILD_RESULT";

// A load time-out the tests wait out: short, yet long enough for the first
// request of a page to reach the server, which takes several seconds in the
// instrumented build.
#ifdef __SANITIZE_ADDRESS__
constexpr std::chrono::milliseconds kShortLoadTimeout = std::chrono::seconds(12);
#else
constexpr std::chrono::milliseconds kShortLoadTimeout = std::chrono::seconds(2);
#endif

// Settled before the test main makes the application object. As root the
// engine exits the process unless its sandbox is off; the test process turns
// it off, the root child below does not. Like the application, the test sets
// no shared graphics contexts up front: the module's loader makes them.
const bool kEngineEnvironment = [] {
    if (qEnvironmentVariableIsEmpty(kRootChildVariable) && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
    return true;
}();

// The system browser as the tests see it: every address handed to it.
class RecordingBrowser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

QByteArray linksPage(quint16 plainPort)
{
    const QByteArray plain = QByteArray::number(plainPort);
    return "<!doctype html><html><head><title>Activity</title><style>"
           "body{margin:0;font:20px sans-serif}"
           ".box{position:absolute;left:0;width:320px;height:40px;display:block;background:#ddf}"
           "</style></head><body>"
           "<a class=box style='top:0' href='/other'>other page</a>"
           "<a class=box style='top:50px' href='/new' target='_blank'>new window</a>"
           "<a class=box style='top:100px' href='mailto:someone@example.com'>mail</a>"
           "<a class=box style='top:150px' href='http://127.0.0.1:"
        + plain
        + "/plain'>plain</a>"
          "<form method='post' action='/submit'><input type='hidden' name='a' value='b'>"
          "<input class=box style='top:200px' type='submit' value='send'></form>"
          "<a class=box style='top:250px' href='#part'>jump</a>"
          "<iframe src='/frame' style='position:absolute;top:300px;left:0;width:300px;height:80px'></iframe>"
          "<img src='http://127.0.0.1:"
        + plain
        + "/image.png' style='position:absolute;top:400px;left:0;width:20px;height:20px'>"
          "<div id='part' style='position:absolute;top:3000px'>part</div>"
          "</body></html>";
}

LoopbackHttpServer::Reply html(const QByteArray& body, QList<std::pair<QByteArray, QByteArray>> headers = {})
{
    headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/html; charset=utf-8"));
    return LoopbackHttpServer::reply(200, body, std::move(headers));
}

class SidebarActivityDetailsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        identity_ = new LoopbackHttpServer::TlsIdentity(vx::test::makeLoopbackTlsIdentity());
        vx::WebViewModuleLoader::setModuleDirectoryForTesting(QStringLiteral(VX_WEBVIEW_MODULE_DIR));
    }
    static void TearDownTestSuite()
    {
        delete identity_;
        identity_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(identity_->certificate.isNull()) << "openssl made no certificate";
        server_ = std::make_unique<LoopbackHttpServer>(*identity_);
        otherPort_ = std::make_unique<LoopbackHttpServer>(*identity_);
        plain_ = std::make_unique<LoopbackHttpServer>();
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser_, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser_, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &browser_, "open");
        presenter_ = std::make_unique<SidebarActivityDetailsWindowPresenter>();
        presenter_->setWebViewConfigurator([this](vx::SidebarActivityWebView& view) {
            view.setAcceptedTestCertificate(identity_->certificate);
            view.setLoadTimeout(loadTimeout_);
        });
    }

    void TearDown() override
    {
        presenter_.reset();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        vx::test::spinEventLoop(100ms);
    }

    SidebarActivityDetailsContent* content() const { return presenter_->content(); }
    SidebarActivityPageState state() const { return content() ? content()->state() : SidebarActivityPageState::Failed; }
    bool waitForState(SidebarActivityPageState wanted, std::chrono::milliseconds timeout = 30s)
    {
        return waitUntil([&] { return content() && content()->state() == wanted; }, timeout);
    }
    // The page's own input widget (the engine's render view).
    QWidget* pageInput() const
    {
        QWidget* view = content()->webViewWidget();
        return view->focusProxy() ? view->focusProxy() : view;
    }
    void click(QPoint point) { QTest::mouseClick(pageInput(), Qt::LeftButton, Qt::NoModifier, point); }
    void screenshot(const QString& name)
    {
        QWidget* window = presenter_->window();
        ASSERT_NE(window, nullptr);
        vx::test::spinEventLoop(1500ms);
        const QString dir = QStringLiteral(VX_TEST_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        QPixmap shot = window->screen()->grabWindow(window->winId());
        if (shot.isNull())
            shot = window->grab();
        const QString path = dir + QStringLiteral("/sidebar-activity-details-") + name + QStringLiteral(".png");
        ASSERT_TRUE(shot.save(path)) << path.toStdString();
        std::cout << "screenshot: " << path.toStdString() << "\n";
    }

    static inline LoopbackHttpServer::TlsIdentity* identity_ = nullptr;
    std::unique_ptr<LoopbackHttpServer> server_;
    std::unique_ptr<LoopbackHttpServer> otherPort_;
    std::unique_ptr<LoopbackHttpServer> plain_;
    RecordingBrowser browser_;
    std::unique_ptr<SidebarActivityDetailsWindowPresenter> presenter_;
    std::chrono::milliseconds loadTimeout_ = vx::SidebarActivityWebView::defaultLoadTimeout;
};

TEST_F(SidebarActivityDetailsWindowTest, LoadsThePageInOneWindowAndReusesItForTheSameAddress)
{
    server_->setHandler([](const LoopbackHttpServer::Request&) { return html("<h1>Activity</h1>"); });
    const QUrl url = server_->url(QStringLiteral("/page"));

    const bool loadedBefore = vx::WebViewModuleLoader::isLoaded();
    presenter_->present(QStringLiteral("Summer activity"), url);
    if (!loadedBefore) {
        ASSERT_TRUE(vx::WebViewModuleLoader::isLoaded());
        EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr) << "the engine's pages share no graphics context";
        std::cout << "web-view module loaded on first present in " << vx::WebViewModuleLoader::loadMilliseconds()
                  << " ms\n";
    }
    QWidget* window = presenter_->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Summer activity"));
    EXPECT_EQ(window->size(), SidebarActivityDetailsWindowPresenter::contentSize);
    EXPECT_EQ(window->minimumSize(), SidebarActivityDetailsWindowPresenter::minimumContentSize);
    EXPECT_EQ(presenter_->presentedURL(), url);
    EXPECT_EQ(state(), SidebarActivityPageState::Loading);
    EXPECT_FALSE(content()->webViewWidget()->isEnabled()) << "no input before the page loaded";
    ASSERT_TRUE(waitForState(SidebarActivityPageState::Loaded));
    EXPECT_TRUE(content()->webViewWidget()->isEnabled());
    EXPECT_EQ(server_->requestsTo("/page").size(), 1);
    EXPECT_FALSE(server_->requestsTo("/page").value(0).hasHeader("cookie"));

    // The same address: the window takes the new title, nothing is requested again.
    presenter_->present(QStringLiteral("Autumn activity"), url);
    EXPECT_EQ(presenter_->window(), window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Autumn activity"));
    vx::test::spinEventLoop(1s);
    EXPECT_EQ(server_->requests().size(), 1);
    EXPECT_EQ(state(), SidebarActivityPageState::Loaded);

    // Another address: the first window goes, a new one loads.
    QPointer<QWidget> first = window;
    presenter_->present(QStringLiteral("Winter activity"), server_->url(QStringLiteral("/second")));
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    ASSERT_NE(presenter_->window(), nullptr);
    EXPECT_NE(presenter_->window(), first.data());
    EXPECT_EQ(state(), SidebarActivityPageState::Loading);
    ASSERT_TRUE(waitForState(SidebarActivityPageState::Loaded));
    EXPECT_EQ(server_->requestsTo("/second").size(), 1);
}

TEST_F(SidebarActivityDetailsWindowTest, RefusedAddressesFailWithoutARequestAndRetryFailsAgain)
{
    const QString port = QString::number(server_->port());
    const QUrl refused[] = {
        plain_->url(QStringLiteral("/page")),
        QUrl(server_->url(QStringLiteral("/page"))
                 .toString()
                 .replace(QStringLiteral("https:"), QStringLiteral("http:"))),
        QUrl(QStringLiteral("https://user:secret@127.0.0.1:") + port + QStringLiteral("/page")),
        QUrl(QStringLiteral("https://user@127.0.0.1:") + port + QStringLiteral("/page")),
        QUrl(QStringLiteral("https:///page")),
    };
    for (const QUrl& url : refused) {
        SCOPED_TRACE(url.toString().toStdString());
        presenter_->present(QStringLiteral("Activity"), url);
        ASSERT_NE(content(), nullptr);
        EXPECT_EQ(state(), SidebarActivityPageState::Loading);
        ASSERT_TRUE(waitForState(SidebarActivityPageState::Failed, 10s));
        content()->retryButton()->click();
        EXPECT_EQ(content()->attempt(), 1);
        ASSERT_TRUE(waitForState(SidebarActivityPageState::Failed, 10s));
    }
    vx::test::spinEventLoop(500ms);
    EXPECT_EQ(server_->connectionCount(), 0);
    EXPECT_EQ(plain_->connectionCount(), 0);
    EXPECT_TRUE(browser_.opened.isEmpty());
}

TEST_F(SidebarActivityDetailsWindowTest, RedirectsStayWithinTheHostAndPort)
{
    const QByteArray toLocalhost
        = server_->urlOnHost(QStringLiteral("localhost"), QStringLiteral("/landing")).toEncoded();
    const QByteArray toOtherPort = otherPort_->url(QStringLiteral("/landing")).toEncoded();
    const QByteArray toPlain = plain_->url(QStringLiteral("/landing")).toEncoded();
    server_->setHandler([&](const LoopbackHttpServer::Request& request) {
        if (request.path == "/same")
            return LoopbackHttpServer::redirect(302, "/landing");
        if (request.path == "/host")
            return LoopbackHttpServer::redirect(302, toLocalhost);
        if (request.path == "/port")
            return LoopbackHttpServer::redirect(307, toOtherPort);
        if (request.path == "/plain")
            return LoopbackHttpServer::redirect(301, toPlain);
        return html("<p>landing</p>");
    });
    otherPort_->setHandler([](const LoopbackHttpServer::Request&) { return html("<p>elsewhere</p>"); });
    plain_->setHandler([](const LoopbackHttpServer::Request&) { return html("<p>plain</p>"); });

    presenter_->present(QStringLiteral("Activity"), server_->url(QStringLiteral("/same")));
    ASSERT_TRUE(waitForState(SidebarActivityPageState::Loaded));
    EXPECT_EQ(server_->requestsTo("/landing").size(), 1);

    for (const char* path : { "/host", "/port", "/plain" }) {
        SCOPED_TRACE(path);
        server_->clearRequests();
        presenter_->present(QStringLiteral("Activity"), server_->url(QString::fromLatin1(path)));
        ASSERT_TRUE(waitForState(SidebarActivityPageState::Failed));
        vx::test::spinEventLoop(300ms);
        EXPECT_TRUE(server_->requestsTo("/landing").isEmpty());
    }
    EXPECT_EQ(otherPort_->connectionCount(), 0);
    EXPECT_EQ(plain_->connectionCount(), 0);
}

TEST_F(SidebarActivityDetailsWindowTest, ErrorsAttachmentsAndUnshowableTypesFailAndSaveNothing)
{
    // The download folder whole; of the temporary folder, which other suites
    // share, only what a saved page or body would be named.
    const auto listing = [] {
        QStringList entries = QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QStringList temporary = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                          .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const QString& name : temporary)
            if (name.endsWith(u".html") || name.endsWith(u".crdownload") || name.contains(u"page")
                || name.contains(u"binary") || name.contains(u"attachment") || name.contains(u"missing"))
                entries.append(name);
        return entries;
    };
    const QStringList before = listing();
    server_->setHandler([](const LoopbackHttpServer::Request& request) {
        if (request.path == "/missing")
            return LoopbackHttpServer::reply(404, "<p>gone</p>", { { "Content-Type", "text/html" } });
        if (request.path == "/attachment")
            return LoopbackHttpServer::reply(200, "<p>saved?</p>",
                { { "Content-Type", "text/html" }, { "Content-Disposition", "ATTACHMENT; filename=\"page.html\"" } });
        if (request.path == "/binary")
            return LoopbackHttpServer::reply(
                200, QByteArray(4096, 'x'), { { "Content-Type", "application/octet-stream" } });
        return LoopbackHttpServer::reply(500, "<p>error</p>", { { "Content-Type", "text/html" } });
    });
    for (const char* path : { "/missing", "/attachment", "/binary", "/error" }) {
        SCOPED_TRACE(path);
        presenter_->present(QStringLiteral("Activity"), server_->url(QString::fromLatin1(path)));
        ASSERT_TRUE(waitForState(SidebarActivityPageState::Failed));
        EXPECT_EQ(server_->requestsTo(path).size(), 1);
    }
    vx::test::spinEventLoop(1s);
    EXPECT_EQ(listing(), before);
    EXPECT_TRUE(browser_.opened.isEmpty());
}

// Link clicks: other pages and new windows go to the browser, a jump within
// the page stays; other schemes, a posted form, a frame and a plain-http image
// never reach anything.
TEST_F(SidebarActivityDetailsWindowTest, LinksGoToTheBrowserAndTheRestNeverLeaves)
{
    const QByteArray page = linksPage(plain_->port());
    server_->setHandler([&](const LoopbackHttpServer::Request&) { return html(page); });
    const QUrl url = server_->url(QStringLiteral("/page"));
    presenter_->present(QStringLiteral("Activity"), url);
    ASSERT_TRUE(waitForState(SidebarActivityPageState::Loaded));
    QWidget* window = presenter_->window();
    const int topLevels = QApplication::topLevelWidgets().size();
    vx::test::spinEventLoop(1s); // the frame and the image would have been asked for by now
    pageInput()->setFocus();

    click({ 100, 20 });
    ASSERT_TRUE(waitUntil([&] { return !browser_.opened.isEmpty(); }, 15s));
    EXPECT_EQ(browser_.opened.value(0), server_->url(QStringLiteral("/other")));

    click({ 100, 70 });
    ASSERT_TRUE(waitUntil([&] { return browser_.opened.size() >= 2; }, 15s));
    EXPECT_EQ(browser_.opened.value(1), server_->url(QStringLiteral("/new")));

    click({ 100, 120 }); // mailto:
    click({ 100, 170 }); // http://
    click({ 100, 220 }); // the form's POST
    vx::test::spinEventLoop(2s);
    EXPECT_EQ(browser_.opened.size(), 2);

    click({ 100, 270 }); // #part
    ASSERT_TRUE(waitUntil(
        [&] { return content()->webViewWidget()->property("url").toUrl().fragment() == QStringLiteral("part"); }, 15s))
        << content()->webViewWidget()->property("url").toUrl().toString().toStdString();
    vx::test::spinEventLoop(500ms);

    EXPECT_EQ(browser_.opened.size(), 2);
    EXPECT_EQ(state(), SidebarActivityPageState::Loaded);
    EXPECT_EQ(presenter_->window(), window);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevels) << "no window was opened";
    QStringList paths;
    for (const auto& request : server_->requests())
        paths << QString::fromLatin1(request.method + ' ' + request.path);
    EXPECT_EQ(paths, QStringList { QStringLiteral("GET /page") });
    EXPECT_EQ(plain_->connectionCount(), 0);
}

// A browser that cannot take the address: the failure is logged, the page stays.
TEST_F(SidebarActivityDetailsWindowTest, ALinkTheBrowserRefusesIsLogged)
{
    const QByteArray page = linksPage(plain_->port());
    server_->setHandler([&](const LoopbackHttpServer::Request&) { return html(page); });
    presenter_->present(QStringLiteral("Activity"), server_->url(QStringLiteral("/page")));
    ASSERT_TRUE(waitForState(SidebarActivityPageState::Loaded));
    // A handler without the named slot: opening reports failure.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser_, "missing");
    vx::test::LogCapture log;
    click({ 100, 20 });
    ASSERT_TRUE(waitUntil(
        [&] { return log.contains(QStringLiteral("[Sidebar] Sidebar activity details link open failed")); }, 15s))
        << log.joined().toStdString();
    EXPECT_TRUE(browser_.opened.isEmpty());
    EXPECT_EQ(state(), SidebarActivityPageState::Loaded);
    EXPECT_TRUE(server_->requestsTo("/other").isEmpty());
}

TEST_F(SidebarActivityDetailsWindowTest, RetryBypassesTheCacheAndTheAbandonedLoadIsIgnored)
{
    loadTimeout_ = kShortLoadTimeout;
    int answered = 0;
    server_->setHandler([&](const LoopbackHttpServer::Request&) {
        ++answered;
        if (answered == 1)
            return LoopbackHttpServer::stalled(); // ends in the time-out
        if (answered == 2)
            return LoopbackHttpServer::reply(503, "<p>busy</p>", { { "Content-Type", "text/html" } });
        return html("<p>third time</p>", { { "Cache-Control", "max-age=3600" } });
    });
    presenter_->present(QStringLiteral("Activity"), server_->url(QStringLiteral("/page")));
    ASSERT_TRUE(waitForState(SidebarActivityPageState::Failed));
    EXPECT_EQ(answered, 1);

    // Return presses "Retry".
    presenter_->window()->activateWindow();
    QTest::keyClick(presenter_->window(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return content()->attempt() == 1; }, 5s));
    ASSERT_TRUE(waitForState(SidebarActivityPageState::Failed));
    content()->retryButton()->click();
    EXPECT_EQ(state(), SidebarActivityPageState::Loading);
    ASSERT_TRUE(waitForState(SidebarActivityPageState::Loaded));
    vx::test::spinEventLoop(kShortLoadTimeout + 1s); // past the first load's time-out again
    EXPECT_EQ(state(), SidebarActivityPageState::Loaded);

    const auto requests = server_->requestsTo("/page");
    ASSERT_EQ(requests.size(), 3);
    EXPECT_NE(requests[0].header("cache-control"), "no-cache");
    EXPECT_EQ(requests[1].header("cache-control"), "no-cache");
    EXPECT_EQ(requests[2].header("cache-control"), "no-cache");
}

TEST_F(SidebarActivityDetailsWindowTest, EscapeClosesAndTheNextPresentOpensANewWindow)
{
    server_->setHandler([](const LoopbackHttpServer::Request&) { return html("<p>page</p>"); });
    const QUrl url = server_->url(QStringLiteral("/page"));
    presenter_->present(QStringLiteral("Activity"), url);
    ASSERT_TRUE(waitForState(SidebarActivityPageState::Loaded));
    QPointer<QWidget> first = presenter_->window();
    QTest::keyClick(first.data(), Qt::Key_Escape);
    EXPECT_EQ(presenter_->window(), nullptr);
    EXPECT_FALSE(presenter_->presentedURL().has_value());
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); }, 5s)) << "the closed window is released";

    presenter_->present(QStringLiteral("Activity"), url);
    ASSERT_NE(presenter_->window(), nullptr);
    ASSERT_TRUE(waitForState(SidebarActivityPageState::Loaded));
    EXPECT_EQ(server_->requestsTo("/page").size(), 2);
}

TEST_F(SidebarActivityDetailsWindowTest, NoCookieReachesASecondWindow)
{
    server_->setHandler([](const LoopbackHttpServer::Request& request) {
        if (request.path == "/first")
            return html("<p>first</p><img src='/pixel.png' width=1 height=1>",
                { { "Set-Cookie", "session=abc123; Path=/; Secure; Max-Age=3600" } });
        if (request.path == "/pixel.png")
            return LoopbackHttpServer::reply(404);
        return html("<p>second</p>");
    });
    presenter_->present(QStringLiteral("Activity"), server_->url(QStringLiteral("/first")));
    ASSERT_TRUE(waitForState(SidebarActivityPageState::Loaded));
    // Within the window the cookie is kept (the page's own image carries it)...
    ASSERT_TRUE(waitUntil([&] { return !server_->requestsTo("/pixel.png").isEmpty(); }, 15s));
    EXPECT_EQ(server_->requestsTo("/pixel.png").value(0).header("cookie"), "session=abc123");
    server_->clearRequests();
    // ...and no later window sees it.
    presenter_->present(QStringLiteral("Activity"), server_->url(QStringLiteral("/second")));
    ASSERT_TRUE(waitForState(SidebarActivityPageState::Loaded));
    QTest::keyClick(presenter_->window(), Qt::Key_Escape);
    presenter_->present(QStringLiteral("Activity"), server_->url(QStringLiteral("/first")));
    ASSERT_TRUE(waitForState(SidebarActivityPageState::Loaded));

    vx::test::spinEventLoop(500ms);
    ASSERT_EQ(server_->requestsTo("/second").size(), 1);
    ASSERT_EQ(server_->requestsTo("/first").size(), 1);
    // (The third window's own image carries the cookie its page just set.)
    for (const QByteArray& path : { QByteArray("/second"), QByteArray("/first") })
        EXPECT_FALSE(server_->requestsTo(path).value(0).hasHeader("cookie"))
            << path.toStdString() << ": " << server_->requestsTo(path).value(0).header("cookie").toStdString();
}

// The page may be cached for an hour; the retry still asks the server (with
// no-cache) instead of showing the stored answer.
TEST_F(SidebarActivityDetailsWindowTest, AnEndedContentProcessFailsThePageAndRetryRecovers)
{
    server_->setHandler([](const LoopbackHttpServer::Request&) {
        return html("<p>page</p>", { { "Cache-Control", "max-age=3600" } });
    });
    presenter_->present(QStringLiteral("Activity"), server_->url(QStringLiteral("/page")));
    ASSERT_TRUE(waitForState(SidebarActivityPageState::Loaded));
    QObject* page = nullptr;
    for (QObject* child : content()->webViewWidget()->findChildren<QObject*>()) {
        if (child->inherits("QWebEnginePage"))
            page = child;
    }
    ASSERT_NE(page, nullptr);
    const qint64 pid = page->property("renderProcessPid").toLongLong();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(waitForState(SidebarActivityPageState::Failed));
    content()->retryButton()->click();
    ASSERT_TRUE(waitForState(SidebarActivityPageState::Loaded));
    const auto requests = server_->requestsTo("/page");
    ASSERT_EQ(requests.size(), 2);
    EXPECT_FALSE(requests[0].hasHeader("cache-control"));
    EXPECT_EQ(requests[1].header("cache-control"), "no-cache");
}

TEST_F(SidebarActivityDetailsWindowTest, ScreenshotsOfTheThreeStates)
{
    loadTimeout_ = std::max(kShortLoadTimeout, std::chrono::milliseconds(6s));
    bool stall = true;
    server_->setHandler([&](const LoopbackHttpServer::Request&) {
        if (stall)
            return LoopbackHttpServer::stalled();
        return html("<html><body style='font:18px sans-serif;margin:32px'><h1>Summer activity</h1>"
                    "<p>Join in and collect your reward.</p></body></html>");
    });
    presenter_->present(QStringLiteral("Summer activity"), server_->url(QStringLiteral("/page")));
    ASSERT_EQ(state(), SidebarActivityPageState::Loading);
    screenshot(QStringLiteral("loading"));
    ASSERT_TRUE(waitForState(SidebarActivityPageState::Failed));
    screenshot(QStringLiteral("failed"));
    stall = false;
    content()->retryButton()->click();
    ASSERT_TRUE(waitForState(SidebarActivityPageState::Loaded));
    screenshot(QStringLiteral("loaded"));
}

// As root without the engine's sandbox switch the engine would end the
// process: present() hands the page to the browser instead. Run in a child
// without QTWEBENGINE_DISABLE_SANDBOX.
TEST_F(SidebarActivityDetailsWindowTest, RootWithoutSandboxSwitchOpensTheBrowserAndLivesOn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the engine's root check is what is tested";
    vx::test::TestSandbox sandbox;
    const QString resultPath = sandbox.path(QStringLiteral("child.json"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    environment.insert(QString::fromLatin1(kRootChildVariable), resultPath);
    const vx::test::ProbeResult result = vx::test::runProbeProcess(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=SidebarActivityDetailsRootChild.*") }, environment, 120'000);
    EXPECT_FALSE(result.crashed) << result.standardError.toStdString();
    EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    QFile file(resultPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << result.standardError.toStdString();
    const QJsonObject child = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(child.value(QStringLiteral("opened")).toString(), QStringLiteral("https://127.0.0.1:9/activity"));
    EXPECT_FALSE(child.value(QStringLiteral("windowOpened")).toBool());
    EXPECT_FALSE(child.value(QStringLiteral("moduleLoaded")).toBool());
    EXPECT_TRUE(child.value(QStringLiteral("alive")).toBool());
}

// The child of the test above (skipped unless run by it).
TEST(SidebarActivityDetailsRootChild, PresentsInTheBrowser)
{
    const QString resultPath = qEnvironmentVariable(kRootChildVariable);
    if (resultPath.isEmpty())
        GTEST_SKIP() << "run as the child of RootWithoutSandboxSwitchOpensTheBrowserAndLivesOn";
    ASSERT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    RecordingBrowser browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    vx::WebViewModuleLoader::setModuleDirectoryForTesting(QStringLiteral(VX_WEBVIEW_MODULE_DIR));
    SidebarActivityDetailsWindowPresenter presenter;
    presenter.present(QStringLiteral("Activity"), QUrl(QStringLiteral("https://127.0.0.1:9/activity")));
    vx::test::spinEventLoop(2s);
    QJsonObject out;
    out.insert(QStringLiteral("opened"), browser.opened.value(0).toString());
    out.insert(QStringLiteral("windowOpened"), presenter.window() != nullptr);
    out.insert(QStringLiteral("moduleLoaded"), vx::WebViewModuleLoader::isLoaded());
    out.insert(QStringLiteral("alive"), true);
    QFile file(resultPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(out).toJson());
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

} // namespace

#include "SidebarActivityDetailsWindowTest.moc"
