#pragma once

// The presentation probe of a GUI process. Header-only on purpose: the crash
// reporting layer links no GUI module, so only the application (which does)
// compiles this. Install it before crash reporting is configured:
//
//   vx::AppPresentationState::shared().setProbe(std::make_shared<vx::AppPresentationQtProbe>());

#include "Shared/CrashReporting/AppPresentationState.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace vx {

class AppPresentationQtProbe final : public AppPresentationProbe {
public:
    AppPresentationSnapshot read() const override
    {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return {};
        std::vector<AppPresentationWindow> windows;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            const Qt::WindowType type = window->type();
            const bool framed = !(window->flags() & Qt::FramelessWindowHint);
            windows.push_back({
                window->isVisible(), (window->windowStates() & Qt::WindowMinimized) != 0,
                (type == Qt::Window || type == Qt::Dialog) && framed, // a title bar
                type == Qt::Window, // could be the main window; tools, pop-ups and tips cannot
            });
        }
        const Qt::ApplicationState state = QGuiApplication::applicationState();
        return { state == Qt::ApplicationActive, state == Qt::ApplicationHidden, hasVisibleWindow(windows) };
    }

    void observe(std::function<void()> changed) override
    {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!app)
            return;
        QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [changed] { changed(); });
        app->installEventFilter(new WindowEventWatcher(app, std::move(changed)));
    }

private:
    // Sees every event of the application and reports the window events that
    // can change the picture; it never consumes one.
    class WindowEventWatcher final : public QObject {
    public:
        WindowEventWatcher(QObject* parent, std::function<void()> changed)
            : QObject(parent)
            , changed_(std::move(changed))
        {
        }

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched->isWindowType()) {
                switch (event->type()) {
                case QEvent::Show:
                case QEvent::Hide:
                case QEvent::Close:
                case QEvent::WindowStateChange:
                    changed_();
                    break;
                default:
                    break;
                }
            }
            return false;
        }

    private:
        std::function<void()> changed_;
    };
};

} // namespace vx
