#include "App/MainWindowComposition.h"

#include "MainViewFixture.h"

#include "Features/Torrents/Views/TaskList/TorrentListModel.h"
#include "Features/Torrents/Views/TaskList/TorrentListView.h"
#include "Features/Torrents/Views/TaskList/TorrentRowDelegate.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadWindow.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadWindowPresenter.h"
#include "Features/Torrents/Views/TaskWindows/ShareTorrentWindowPresenter.h"
#include "Features/Torrents/Views/TaskWindows/TaskInfoWindowPresenter.h"
#include "Shared/Platform/Appearance/DesktopMotionPreference.h"
#include "Shared/UI/Toasts/ToastPresenter.h"
#include "support/PrivateBus.h"
#include "support/PrivateDataRoot.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QMenu>
#include <QTest>

namespace vx::test {

// The process-wide services the composition reaches for keep their settings here.
inline const PrivateDataRoot privateDataRoot;

namespace {

    // The desktop portal's settings interface, answering the animations switch.
    class FakeMotionPortal : public QObject {
        Q_OBJECT
        Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
    public:
        bool enableAnimations = true;

    public Q_SLOTS:
        QDBusVariant Read(const QString& nameSpace, const QString& key)
        {
            if (nameSpace != QStringLiteral("org.gnome.desktop.interface")
                || key != QStringLiteral("enable-animations"))
                return QDBusVariant(QVariant());
            // Read() answers a variant inside a variant.
            return QDBusVariant(QVariant::fromValue(QDBusVariant(enableAnimations)));
        }
    };

    class MainWindowCompositionTest : public MainViewFixture {
    protected:
        // A composition over the fixture's store that reaches nothing outside.
        MainWindowComposition quietComposition()
        {
            MainWindowComposition composition;
            composition.store = store.get();
            composition.downloadPath = sandbox.makeDir(QStringLiteral("Downloads"));
            composition.dataRootPath = sandbox.makeDir(QStringLiteral("DataRoot"));
            composition.disablesExternalServices = true;
            composition.disablesTorrentSession = true;
            return composition;
        }
        // Shows the composition's content in a main window; null when it made
        // no main view.
        MainView* showComposed(const MainWindowComposition& composition)
        {
            window = std::make_unique<QMainWindow>();
            auto* content = qobject_cast<MainView*>(makeMainWindowContent(composition)(window.get()));
            if (!content)
                return nullptr;
            window->setCentralWidget(content);
            window->resize(1000, 700);
            window->show();
            return content;
        }
    };

    TEST_F(MainWindowCompositionTest, TheWindowFollowsTheDesktopsReduceMotionChoice)
    {
        PrivateBus bus;
        if (!bus.isRunning())
            GTEST_SKIP() << "dbus-daemon could not be started";
        FakeMotionPortal portal;
        portal.enableAnimations = false;
        QDBusConnection portalConnection = bus.connect(QStringLiteral("vx-fake-motion-portal"));
        ASSERT_TRUE(portalConnection.registerObject(
            QStringLiteral("/org/freedesktop/portal/desktop"), &portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portalConnection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        auto announce = [&](bool enableAnimations) {
            QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
            signal << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations")
                   << QVariant::fromValue(QDBusVariant(enableAnimations));
            ASSERT_TRUE(portalConnection.send(signal));
        };

        // The desktop already asks for less motion when the window is made.
        DesktopMotionPreference preference(bus.connect(QStringLiteral("vx-motion-client")));
        preference.start();
        ASSERT_TRUE(waitUntil([&] { return preference.reduceMotion(); }));

        MainWindowComposition composition = quietComposition();
        composition.motionPreference = &preference;
        MainView* content = showComposed(composition);
        ASSERT_NE(content, nullptr);
        EXPECT_TRUE(content->reduceMotion()) << "the window was made without the desktop's choice";
        EXPECT_TRUE(content->listView()->reduceMotion()) << "the list's checking sweep did not get the choice";

        // The desktop's switch changes both ways while the window is up.
        announce(true);
        ASSERT_TRUE(waitUntil([&] { return !content->reduceMotion(); })) << "motion allowed again was not followed";
        EXPECT_FALSE(content->listView()->reduceMotion());
        announce(false);
        ASSERT_TRUE(waitUntil([&] { return content->reduceMotion(); })) << "less motion was not followed";
        EXPECT_TRUE(content->listView()->reduceMotion());

        portalConnection.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    }

    // The list that makeMainWindowContent builds reaches the edit-download
    // window, and the window's results come back as the list's toasts.
    TEST_F(MainWindowCompositionTest, EditDownloadFromTheListOpensItsWindow)
    {
        MainWindowComposition composition = quietComposition();
        MainView* content = showComposed(composition);
        ASSERT_NE(content, nullptr);
        publishEveryState();

        const std::unique_ptr<QMenu> menu(content->listView()->makeContextMenu(hashOf('a')));
        ASSERT_TRUE(menu);
        QAction* edit = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Edit Download"))
                edit = action;
        ASSERT_NE(edit, nullptr);
        edit->trigger();

        EditDownloadWindowPresenter& presenter = EditDownloadWindowPresenter::shared();
        ASSERT_TRUE(waitUntil([&] {
            const auto& draft = presenter.model()->draft();
            return presenter.window() && presenter.window()->isVisible() && draft && draft->id.rawValue == hashOf('a');
        })) << "Edit Download opened no window";
        EXPECT_EQ(presenter.model()->draft()->name, QStringLiteral("Alpha Movie"));
        EXPECT_EQ(presenter.model()->store(), store.get());

        // The opener shows the outcome in the main window.
        ASSERT_TRUE(presenter.model()->onCompletion());
        presenter.model()->onCompletion()(TorrentEditDownloadApplyResult::Failed);
        ASSERT_TRUE(content->toastPresenter().currentToast());
        EXPECT_EQ(content->toastPresenter().currentToast()->message, QStringLiteral("Couldn’t update download."));
        presenter.model()->onCompletion()(TorrentEditDownloadApplyResult::Updated);
        EXPECT_EQ(content->toastPresenter().currentToast()->message, QStringLiteral("Download task updated"));
        presenter.close();
        EXPECT_FALSE(presenter.window()->isVisible());
    }

    // The rows' Show Task Info entry and share control open the shared
    // windows over the composition's store.
    TEST_F(MainWindowCompositionTest, TheRowsOpenTheTaskInfoAndShareWindows)
    {
        publishEveryState();
        MainWindowComposition composition = quietComposition();
        MainView* content = showComposed(composition);
        ASSERT_NE(content, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        TorrentListView* list = content->listView();
        const QString alpha = hashOf('a');
        const QString charlie = hashOf('c');
        ASSERT_GE(list->listModel().rowOf(alpha), 0);

        // Show Task Info, from the row's menu.
        std::unique_ptr<QMenu> menu(list->makeContextMenu(alpha));
        ASSERT_NE(menu, nullptr);
        QAction* info = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Show Task Info"))
                info = action;
        ASSERT_NE(info, nullptr);
        info->trigger();
        TaskInfoWindowPresenter& infoPresenter = TaskInfoWindowPresenter::shared();
        ASSERT_NE(infoPresenter.window(), nullptr);
        EXPECT_TRUE(infoPresenter.window()->isVisible());
        EXPECT_EQ(infoPresenter.model().torrentID(), alpha);
        EXPECT_EQ(infoPresenter.model().store(), store.get());
        EXPECT_EQ(infoPresenter.panel()->taskName(), QStringLiteral("Alpha Movie"));

        // The share control, pressed on the row.
        const QRectF card = list->cardRect(charlie);
        const TorrentTaskViewState task = list->tasks()[list->listModel().rowOf(charlie)];
        TorrentRowPaintState state = list->paintState(task);
        state.hovered = true;
        const TorrentRowLayout layout = list->rowDelegate().layout(card, task, state);
        const QPoint share = layout.shareButton().center().toPoint();
        QTest::mouseMove(window->windowHandle(), list->viewport()->mapTo(window.get(), share));
        ASSERT_EQ(list->elementAt(share), TorrentRowElement::ShareButton);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, list->viewport()->mapTo(window.get(), share));
        QApplication::processEvents();
        ShareTorrentWindowPresenter& sharePresenter = ShareTorrentWindowPresenter::shared();
        ASSERT_NE(sharePresenter.window(), nullptr);
        EXPECT_TRUE(sharePresenter.window()->isVisible());
        EXPECT_EQ(sharePresenter.model().torrentID(), charlie);
        EXPECT_EQ(
            sharePresenter.model().shareLink(), store->shareURL(TorrentTaskID(charlie))->toString(QUrl::FullyEncoded));

        infoPresenter.window()->close();
        sharePresenter.window()->close();
    }

} // namespace
} // namespace vx::test

#include "MainWindowCompositionTest.moc"
