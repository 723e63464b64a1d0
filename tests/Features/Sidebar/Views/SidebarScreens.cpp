// Shows the sidebar's two cards over the real card models, which fetch their
// placements from an experiment service on a loopback server, with the
// picture from a second loopback server, and photographs them (not a test):
// the image card, its failure view, the activity card with one and with two
// buttons; and the activity details window over a loopback https page; light,
// dark and in German.
//   sidebar_screens <output folder>
// Meant for an X server of its own, where it takes each picture with
// `import -window root`; scripts/sidebar-screenshots.sh starts Xvfb and runs
// it. Without a display (or without `import`) it grabs the window instead.
// The details window needs the web-view module beside the tool's build and,
// as root, QTWEBENGINE_DISABLE_SANDBOX=1, which only the script sets.

#include "Features/Sidebar/Application/SidebarActivityViewModel.h"
#include "Features/Sidebar/Application/SidebarAdViewModel.h"
#include "Features/Sidebar/Views/SidebarActivityCard.h"
#include "Features/Sidebar/Views/SidebarActivityDetailsContent.h"
#include "Features/Sidebar/Views/SidebarActivityDetailsWindowPresenter.h"
#include "Features/Sidebar/Views/SidebarActivityWebView.h"
#include "Features/Sidebar/Views/SidebarAdCard.h"
#include "Features/Sidebar/Views/SidebarImageLoader.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/UI/AppLanguageSwitching.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/WebView/WebViewModuleLoader.h"

#include "../SidebarCardTestSupport.h"
#include "support/TestCertificate.h"

#include "support/WindowShot.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

namespace vx {
namespace {

    // The sidebar column behind the cards: the window colour.
    class Column : public QWidget {
    public:
        // These margins and the spacing are counted again in the window height that main() sets,
        // so a change here needs the same change there.
        Column()
        {
            auto* layout = new QVBoxLayout(this);
            layout->setContentsMargins(20, 20, 20, 10);
            layout->setSpacing(10);
        }
        // The cast holds because the constructor installs a QVBoxLayout. Adding a card makes it a
        // child of the column, which then deletes it, so callers pass cards made with new and do
        // not free them.
        void add(QWidget* card) { static_cast<QVBoxLayout*>(layout())->addWidget(card); }

    protected:
        // The colour is looked up at each paint, so the column follows the appearance in force
        // when it is drawn.
        void paintEvent(QPaintEvent*) override
        {
            QPainter(this).fillRect(rect(), assetColor(ColorResource::Background));
        }
    };

    // A banner-like picture, wider than the card so that it is cropped.
    QByteArray bannerPicture()
    {
        QImage image(1800, 800, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, 800);
        sky.setColorAt(0, QColor(255, 184, 108));
        sky.setColorAt(1, QColor(233, 92, 120));
        painter.fillRect(image.rect(), sky);
        painter.setBrush(QColor(255, 238, 170));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(900, 470), 170, 170);
        painter.setBrush(QColor(72, 52, 110));
        painter.drawPolygon(
            QPolygonF({ { 0, 800 }, { 420, 380 }, { 760, 640 }, { 1100, 330 }, { 1800, 720 }, { 1800, 800 } }));
        QFont font;
        font.setPixelSize(110);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 120, 1800, 160), Qt::AlignCenter, QStringLiteral("Spring Collection"));
        // Painting ends before the image is encoded, so no painter is still active on it while it
        // is read.
        painter.end();
        QByteArray bytes;
        // The buffer writes into bytes without owning it, so bytes is declared first and outlives
        // it.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "jpg", 90);
        return bytes;
    }

    // The picture's address is a parameter because the loopback server's URL is known only once
    // that server exists.
    QJsonObject adContext(const QUrl& image)
    {
        return test::assignmentContext(SidebarAdService::contextKey,
            QJsonObject { { "image_url", image.toString() }, { "link_url", "https://vendrel.example/offer" } }, 3600);
    }

    // The base texts are English and the localizations hold German alone, so one context serves
    // both passes of the language loop in main(). It names a single action; main() adds the second
    // one to a copy.
    QJsonObject activityContext()
    {
        QJsonObject parameters {
            { "activity_id", "spring-2026" },
            { "title", "Faster downloads with the spring update" },
            { "summary", "Smarter peer selection and a new statistics window. See what changed in this release." },
            { "primary_action", QJsonObject { { "type", "check_updates" } } },
            { "localizations",
                QJsonObject { { "de",
                    QJsonObject { { "title", "Schnellere Downloads mit dem Frühjahrs-Update" },
                        { "summary",
                            "Klügere Auswahl der Gegenstellen und ein neues Statistikfenster. Sieh dir an, was "
                            "sich geändert hat." } } } } },
        };
        return test::assignmentContext(SidebarActivityService::contextKey, parameters, 3600);
    }

    void settle() { test::settleForShot(); }

    bool shoot(QWidget& window, const QString& folder, const QString& name)
    {
        return test::shootWindow(window, folder, name);
    }

    // The activity's page, in the language asked for.
    QByteArray activityPage(bool german)
    {
        // These bytes have to be UTF-8, as both the page's meta tag and the Content-Type header
        // sent by main() declare; otherwise the umlauts come out garbled.
        const QByteArray title = german ? "Das Frühjahrs-Update" : "The spring update";
        const QByteArray text = german ? "Schnellere Downloads, klügere Auswahl der Gegenstellen und ein neues "
                                         "Statistikfenster."
                                       : "Faster downloads, smarter peer selection and a new statistics window.";
        return "<!doctype html><html><head><meta charset='utf-8'><title>" + title
            + "</title><style>body{font-family:sans-serif;margin:0;background:#f4f6ff;color:#1d1f2b}"
              "header{background:linear-gradient(135deg,#5b7cfa,#8e5bfa);color:#fff;padding:48px 40px}"
              "h1{margin:0;font-size:34px}p{padding:24px 40px;font-size:17px;line-height:1.5}</style></head>"
              "<body><header><h1>"
            + title + "</h1></header><p>" + text + "</p></body></html>";
    }

    // Long enough for any placement fetch on loopback.
    constexpr auto kFetchWait = std::chrono::seconds(15);

} // namespace
} // namespace vx

int main(int argc, char** argv)
{
    using namespace vx;
    // Set before any web engine code can start, and only when empty, so flags given by the caller
    // win.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
    // QApplication reads this variable in its constructor, so it has to be set earlier. With
    // DISPLAY=:99 the platform becomes xcb, without DISPLAY offscreen, and a value already present
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    test::useTelemetryTestEnvironment();
    QApplication app(argc, argv);
    // Counted after QApplication is built, because its constructor removes the options it
    // recognises: "-platform offscreen out" leaves only the program name and "out", so argc is 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: sidebar_screens <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    // Declared before everything that keeps files under its paths, so it is destroyed after them.
    test::TestSandbox sandbox;
    auto defaults = std::make_shared<UserDefaults>(sandbox.path("Preferences/suite.ini"));
    test::LoopbackExperiments experiments { defaults };
    const QByteArray banner = bannerPicture();
    // The handler holds banner by reference, so the picture has to outlive the server. Every path
    // but /banner.jpg gets a 404, which the failure card relies on.
    test::LoopbackHttpServer pictures([&](const test::LoopbackHttpServer::Request& request) {
        if (request.path == "/banner.jpg")
            return test::LoopbackHttpServer::reply(200, banner, { { "Content-Type", "image/jpeg" } });
        return test::LoopbackHttpServer::reply(404, "missing");
    });
    // The picture server has to exist by now, since its URL goes into the placement. The answer is
    // set once and serves the models of both languages.
    experiments.answer({ adContext(pictures.url("/banner.jpg")), activityContext() });
    // The cards receive this loader as a plain pointer, so it stays outside the loops and outlives
    // every column.
    SidebarImageLoader loader(sandbox.path("Caches/sidebar-ad-thumbnails"));
    const test::LoopbackHttpServer::TlsIdentity identity = test::makeLoopbackTlsIdentity();
    // Only /de gives the German page; any other path, /en included, gives the English one.
    test::LoopbackHttpServer pages(identity, [](const test::LoopbackHttpServer::Request& request) {
        return test::LoopbackHttpServer::reply(
            200, activityPage(request.path == "/de"), { { "Content-Type", "text/html; charset=utf-8" } });
    });
    WebViewModuleLoader::setModuleDirectoryForTesting(QStringLiteral(VX_WEBVIEW_MODULE_DIR));
    // When either condition fails, the cards are still photographed and the exit code is not
    // affected; only the details pictures are left out.
    const bool withDetails = SidebarActivityDetailsWindowPresenter::canRunWebEngine() && !identity.certificate.isNull();
    if (!withDetails)
        std::fprintf(
            stderr, "no details window: the web engine cannot run here (as root set QTWEBENGINE_DISABLE_SANDBOX=1)\n");

    bool ok = true;
    // Language is the outer loop because the models are made afresh for each locale, while light
    // and dark reuse the configurations already fetched.
    for (const char* language : { "en", "de" }) {
        if (auto preference = AppLanguagePreference::fromRawValue(QString::fromLatin1(language)))
            applyLanguagePreference(*preference);
        const AppLocale locale = AppLocale::fromIdentifier(QString::fromLatin1(language));

        // The real models, each fetching from the loopback experiment service.
        SidebarAdViewModel adModel(SidebarAdService { experiments.service() });
        adModel.load();
        SidebarActivityViewModel activityModel(
            SidebarActivityService { experiments.service() }, defaults, {}, SidebarAppVersion { { 2, 5, 1 } });
        activityModel.activate(locale);
        // The fetches finish while the event loop runs in this wait. Without both configurations
        // there is nothing to draw, so the run stops here, and the message shows 1 or 0 for each
        // placement that did or did not arrive.
        if (!test::waitUntil([&] { return adModel.configuration() && activityModel.configuration(); }, kFetchWait)) {
            std::fprintf(stderr, "the placements never arrived (ad %d, activity %d)\n",
                int(adModel.configuration().has_value()), int(activityModel.configuration().has_value()));
            return 1;
        }
        // A copy, so the model's own configuration keeps its single button for the other activity
        // card.
        SidebarActivityConfiguration twoButtons = *activityModel.configuration();
        twoButtons.secondaryAction = SidebarActivityAction::OpenClientDetails;
        twoButtons.secondaryURL = QUrl("https://vendrel.example/spring");
        SidebarAdConfiguration missingPicture = *adModel.configuration();
        // The picture server answers this path with 404, which brings up the failure view.
        missingPicture.imageURL = pictures.url("/gone.jpg");

        for (const char* mode : { "light", "dark" }) {
            AppearanceManager::apply(QString::fromLatin1(mode));
            Column window;
            // These two are kept in variables because they load pictures, and their state is
            // polled before the shot.
            auto* ad = new SidebarAdCard(*adModel.configuration(), {}, {}, &loader);
            auto* failed = new SidebarAdCard(missingPicture, {}, {}, &loader);
            window.add(ad);
            window.add(failed);
            window.add(new SidebarActivityCard(*activityModel.configuration(), locale, {}, {}, {}));
            window.add(new SidebarActivityCard(twoButtons, locale, {}, {}, {}));
            // The width leaves 288 - 2 * 20 = 248 for the cards. The height is the top margin,
            // four cards of 168, three gaps of 10 and the bottom margin: 20 + 672 + 30 + 10 = 732.
            window.setGeometry(0, 0, 288, 20 + 4 * 168 + 3 * 10 + 10);
            window.show();
            window.activateWindow();
            if (!QTest::qWaitForWindowExposed(&window)) {
                std::fprintf(stderr, "the window was never shown\n");
                return 1;
            }
            // Leaving Loading is enough, whether by success or failure, because one card ends with
            // the banner and the other with its failure view.
            test::waitUntil([&] {
                return ad->imageState() != SidebarAdCard::ImageState::Loading
                    && failed->imageState() != SidebarAdCard::ImageState::Loading;
            });
            // shoot() stands on the left of && so that it still runs after an earlier picture has
            // failed, while ok stays false. A file is named like cards-dark-de.
            ok = shoot(window, folder, QStringLiteral("cards-%1-%2").arg(QLatin1String(mode), QLatin1String(language)))
                && ok;
            // Hidden first because a picture of the whole root window would otherwise show the
            // cards behind the details window.
            window.hide();

            if (!withDetails)
                continue;
            SidebarActivityDetailsWindowPresenter presenter;
            // Set before present(), so the view already accepts the loopback certificate when it
            // requests the page.
            presenter.setWebViewConfigurator(
                [&](SidebarActivityWebView& view) { view.setAcceptedTestCertificate(identity.certificate); });
            // The path is /en or /de, which the page server's handler tells apart.
            presenter.present(
                activityModel.configuration()->title, pages.url(QStringLiteral("/%1").arg(QLatin1String(language))));
            const bool loaded = test::waitUntil(
                [&] { return presenter.content() && presenter.content()->state() == SidebarActivityPageState::Loaded; },
                std::chrono::seconds(60));
            // A page that fails to load costs this picture and the exit code, but the remaining
            // modes and languages still run.
            if (!loaded || !presenter.window()) {
                std::fprintf(stderr, "the details page never loaded\n");
                ok = false;
                continue;
            }
            QWidget* details = presenter.window();
            QTest::qWaitForWindowExposed(details);
            // The Loaded state does not promise that the page's pixels have reached the screen, so
            // the event loop runs a while longer before the shot.
            test::spinEventLoop(std::chrono::milliseconds(1500));
            ok = shoot(*details, folder,
                     QStringLiteral("details-%1-%2").arg(QLatin1String(mode), QLatin1String(language)))
                && ok;
            // The window is closed and the loop settled so that the next cards picture does not
            // catch it.
            details->close();
            settle();
        }
    }
    // 0 means that no requested picture failed, 1 that something failed on the way; 2 is kept for
    // a missing argument.
    return ok ? 0 : 1;
}
