// Shows the shared widgets in one secondary window so they can be looked at
// (and screenshotted) under a real display: shared_ui_gallery light|dark [seconds]

#include "Shared/UI/AppLanguageSwitching.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Indicators/ActivityIndicators.h"
#include "Shared/UI/Indicators/InsufficientDiskSpaceBanner.h"
#include "Shared/UI/Toasts/ToastHost.h"
#include "Shared/UI/Windows/AppWindowHosting.h"
#include "Shared/UI/Windows/EscapeClosableWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A dark tile like the player's video area, where the white spinner sits.
class DarkTile : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Without this the default pen would draw an outline around the tile.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x20, 0x22, 0x28));
        p.drawRoundedRect(rect(), 10, 10);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Only the exact word "dark" selects the dark appearance; any other value, or none, gives the
    // light one.
    const bool dark = args.size() > 1 && args.at(1) == "dark";
    // Without a second argument the window stays for 30 seconds. Text that is not a number
    // converts to 0, which ends the program as soon as the event loop gets to the quit timer.
    const int seconds = args.size() > 2 ? args.at(2).toInt() : 30;
    // Set before any widget is built, so that all of them are created under the chosen appearance.
    vx::AppearanceManager::apply(dark ? "dark" : "light");

    vx::EscapeClosableWindow window;
    window.setWindowTitle(dark ? "Shared widgets (dark)" : "Shared widgets (light)");
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    layout->addWidget(new vx::InsufficientDiskSpaceBanner);

    auto* row = new QHBoxLayout;
    auto* tile = new DarkTile;
    tile->setFixedSize(120, 90);
    auto* tileLayout = new QVBoxLayout(tile);
    auto* loading = new vx::VXLoadingIndicator(36);
    // With the animation off and the phase fixed, each run shows the same frame, which keeps
    // screenshots comparable. The playing bars below are frozen the same way.
    loading->setAnimated(false);
    loading->setPhase(0.3);
    tileLayout->addWidget(loading, 0, Qt::AlignCenter);
    row->addWidget(tile);
    auto* playing = new vx::VXPlayingIndicator(32);
    playing->setAnimated(false);
    playing->setPhase(0.2);
    row->addWidget(playing);
    row->addWidget(new vx::TorrentDropBadge(56));
    row->addWidget(new QLabel("loading-circle, playing-bars,\ndrop badge"));
    row->addStretch();
    layout->addLayout(row);
    layout->addWidget(new QPushButton("A button beneath the toast"));
    layout->addStretch();

    vx::AppWindowHosting::hostContent(&window, content, QSize(560, 420));
    vx::ToastPresenter* presenter = vx::ToastHost::install(&window);
    vx::AppWindowHosting::center(&window, nullptr, QSize(560, 420));
    window.show();
    vx::AppWindowHosting::scheduleCentering(&window, QSize(560, 420));
    // Three deleted, none failed, files included: the toast reads "Tasks and files moved to Trash:
    // 3" with the trash icon. Its 3600 seconds far outlast the default run, so it does not hide
    // before a screenshot is taken. The 200 ms delay lets the window come up first.
    QTimer::singleShot(200, [presenter] { presenter->show(vx::ToastConfiguration::deletionResult(3, 0, true, 3600)); });
    // The timer counts milliseconds, so the default 30 becomes 30000. Quitting ends exec() below.
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
