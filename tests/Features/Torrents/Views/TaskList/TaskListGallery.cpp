// Renders the empty task list, light and dark, idle and with a link typed into
// its focused field, into PNG files so it can be looked at against its
// measures (not a test):
//   task_list_gallery [output folder, default <build>/screenshots/tasklist]
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include "Features/Torrents/Views/TaskList/TorrentEmptyView.h"
#include "Features/Torrents/Views/TaskList/TorrentListSelectionGestureDriver.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The main window's task area behind the view.
class TaskArea : public QWidget {
public:
    explicit TaskArea(QWidget* content)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), vx::assetColor(vx::ColorResource::Background));
    }
};

bool save(QWidget* widget, const QString& folder, const QString& name)
{
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + ".png");
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

bool renderEmptyView(const QString& folder, const QString& appearance)
{
    auto* view = new vx::TorrentEmptyView({ [] {}, [](const QString&) {} });
    TaskArea area(view);
    area.resize(760, 560);
    area.show();
    area.activateWindow();
    QApplication::processEvents();
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    bool ok = save(&area, folder, "empty_view_idle_" + appearance);
    auto* field = view->findChild<QLineEdit*>("magnetField");
    field->setFocus();
    view->setMagnetLink("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567");
    ok &= save(&area, folder, "empty_view_link_" + appearance);
    return ok;
}

// Plain cards at the list's spacing with a marquee dragged across two and a
// half of them: the marquee's fill and inner border against the cards.
class MarqueeSample : public QWidget {
public:
    MarqueeSample(bool dark)
        : dark_(dark)
    {
        resize(640, 420);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), vx::assetColor(vx::ColorResource::Background));
        for (int i = 0; i < 4; ++i) {
            QPainterPath card;
            card.addRoundedRect(QRectF(16.5, 12.5 + 96 * i, width() - 33, 79), 20, 20);
            painter.fillPath(card, vx::assetColor(vx::ColorResource::Card));
            painter.setPen(QPen(vx::assetColor(vx::ColorResource::CardStroke), 1));
            painter.drawPath(card);
        }
        vx::TorrentListSelectionGestureDriver::paintMarquee(painter, QRectF(120, 60, 380, 230), dark_);
    }

private:
    bool dark_;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString folder = args.size() > 1 ? args.at(1) : QStringLiteral(VX_GALLERY_OUTPUT_DIR);
    QDir().mkpath(folder);
    bool ok = true;
    for (const char* appearance : { "light", "dark" }) {
        vx::AppearanceManager::apply(QString::fromLatin1(appearance));
        ok &= renderEmptyView(folder, QString::fromLatin1(appearance));
        MarqueeSample marquee(vx::AppearanceManager::isDark());
        marquee.show();
        ok &= save(&marquee, folder, QStringLiteral("marquee_") + QString::fromLatin1(appearance));
    }
    return ok ? 0 : 1;
}
