#pragma once

#include "App/AppCommandCenter.h"
#include "Features/Onboarding/UserAgreementWindowPresenter.h"
#include "Shared/Config/UserDefaults.h"
#include "support/TestSandbox.h"

#include <QDialog>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace vx::test {

// The shared services this suite touches (logging, the delegate's start-up
// steps) keep their files in a temporary tree: a test data root and user
// folders of their own, never the real home.
inline const bool kOnboardingSandboxSet = [] {
    static QTemporaryDir root;
    qputenv("VENDREL_TEST_DATA_ROOT", (root.path() + QStringLiteral("/data")).toUtf8());
    qputenv("HOME", (root.path() + QStringLiteral("/home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + QStringLiteral("/home/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root.path() + QStringLiteral("/home/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root.path() + QStringLiteral("/home/.cache")).toUtf8());
    return true;
}();

// A presenter over a real settings file, waiting for the main window of a
// command center of its own; links open into `opened`.
struct AgreementFixture {
    TestSandbox sandbox;
    std::shared_ptr<UserDefaults> defaults
        = std::make_shared<UserDefaults>(sandbox.path(QStringLiteral("Preferences/agreement.ini")));
    AppCommandCenter center { [] {
        AppCommandCenter::Dependencies deps;
        deps.reportCommand = [](const QString&) {};
        deps.lifecycleBreadcrumb = [](const QString&, const QVariantMap&) {};
        deps.postNotification = [](const QString&) {};
        deps.activateApplication = [](QWidget*) {};
        return deps;
    }() };
    int providerCalls = 0;
    QList<QUrl> opened;
    bool browserOpens = true;
    AppLocale locale = AppLocale::fromIdentifier(QStringLiteral("en"));
    std::unique_ptr<UserAgreementWindowPresenter> presenter;
    std::unique_ptr<QMainWindow> mainWindow;

    AgreementFixture()
    {
        UserAgreementWindowPresenter::Dependencies deps;
        deps.defaults = defaults;
        deps.hostWindowProvider = [this](CancellationToken token) -> QCoro::Task<QWidget*> {
            ++providerCalls;
            co_return co_await center.waitForMainWindow(std::move(token));
        };
        deps.locale = [this] { return locale; };
        deps.openURL = [this](const QUrl& url) {
            opened.append(url);
            return browserOpens;
        };
        presenter = std::make_unique<UserAgreementWindowPresenter>(std::move(deps));
    }

    ~AgreementFixture()
    {
        presenter.reset();
        mainWindow.reset();
    }

    // Shows a main window and registers it, as the scene does.
    QMainWindow* registerMainWindow()
    {
        mainWindow = std::make_unique<QMainWindow>();
        mainWindow->resize(800, 600);
        mainWindow->show();
        center.registerMainWindow(mainWindow.get());
        return mainWindow.get();
    }
};

} // namespace vx::test
