/*
 * Drives the download folder chooser of the settings view from opening to answer and compares what
 * was stored, shown and reported. The tests open a real QFileDialog, find it among the
 * application's widgets and answer it with key presses or a direct reject. With an active settings
 * window the panel is a sheet and the answer is awaited in the event loop; without one, a
 * replaceable runner answers it before the call returns. The fixture's defaults, analytics client
 * and breadcrumbs are shared by the steps of a test, so loops reset what they compare exactly. The
 * last test checks how paths are abbreviated and shortened.
 */
#include "SettingsWindowTestSupport.h"

#include "Features/Settings/Views/SettingsDownloadFolderField.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace vx::test {
namespace {

    using FolderPanel = SettingsWindowFixture;

    // The visible folder panel, wherever it hangs; null when none is open.
    QFileDialog* shownPanel()
    {
        // Searching all widgets finds the panel with or without a parent. The visibility test
        // skips a panel that an earlier case closed but whose object still exists.
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible())
                return panel;
        }
        return nullptr;
    }

    // As a user does: types the folder into the name field and presses Return.
    void typeAndConfirm(QFileDialog* panel, const QString& folder)
    {
        // This is the object name inside Qt's own file dialog; a native platform dialog has no
        // such child. A failed ASSERT leaves only this helper, not the calling test.
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(folder);
        QTest::keyClick(name, Qt::Key_Return);
    }

    // Flattens each crumb to its message followed by " key=value" pairs, so message, data and
    // order can be compared as one list: a "mode" entry of "sheet" becomes "... mode=sheet".
    QStringList lifecycle(const RecordingBreadcrumbs& breadcrumbs)
    {
        QStringList out;
        for (const auto& crumb : breadcrumbs.inCategory(QStringLiteral("ui.lifecycle"))) {
            QString line = crumb.message;
            for (auto it = crumb.data.begin(); it != crumb.data.end(); ++it)
                line += u' ' + it.key() + u'=' + it.value().toString();
            out.append(line);
        }
        return out;
    }

    SettingsDownloadFolderField* field(SettingsView& view)
    {
        return view.findChild<SettingsDownloadFolderField*>(QStringLiteral("settingsDownloadFolderField"));
    }

    // On the active settings window the panel is a sheet: another folder is
    // "custom", Downloads "default"; the field and the presenter's listeners follow.
    TEST_F(FolderPanel, ASheetOnTheWindowStoresTheFolderAndReportsDefaultOrCustom)
    {
        // Both folders must exist before they are typed, because a dialog in directory mode does
        // not accept a missing one.
        const QString elsewhere = sandbox.makeDir(QStringLiteral("Elsewhere"));
        const QString inHome = userFolders.home() + QStringLiteral("/Media/Films");
        QDir().mkpath(inHome);
        SettingsView& settings = openWindow();
        // Attached after the window is open, so signals sent while opening are not recorded.
        QSignalSpy changes(presenter.get(), &SettingsWindowPresenter::downloadPathChanged);
        EXPECT_EQ(field(settings)->path(), QStringLiteral("~/Downloads"));

        struct Case {
            QString folder;
            QString reported;
            QString shown;
        };
        // Each case picks a folder other than the one in force, so every pass is a real change;
        // the last returns to Downloads after a custom folder.
        const Case cases[] = {
            { inHome, QStringLiteral("custom"), QStringLiteral("~/Media/Films") },
            { elsewhere, QStringLiteral("custom"), elsewhere },
            { downloadsPath(), QStringLiteral("default"), QStringLiteral("~/Downloads") },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.folder.toStdString());
            analyticsClient->events.clear();
            breadcrumbs.clear();
            // Read before the click, since confirming replaces the stored value. In the second
            // pass this is the first pass's folder, where the panel must then open.
            const QString before
                = downloadPaths->normalizedDownloadPath(defaults->value(QStringLiteral("downloadPath")).toString());
            QTest::mouseClick(field(settings), Qt::LeftButton);
            QFileDialog* panel = nullptr;
            // The lambda assigns the panel as well as testing it, so the pointer is set once the
            // wait succeeds.
            ASSERT_TRUE(waitUntil([&] { return (panel = shownPanel()) != nullptr; }));
            EXPECT_EQ(panel->parentWidget(), presenter->window());
            EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
            EXPECT_EQ(panel->labelText(QFileDialog::Accept), QStringLiteral("Choose"));
            EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
            EXPECT_EQ(QDir::cleanPath(panel->directory().absolutePath()), QDir::cleanPath(before));
            typeAndConfirm(panel, c.folder);
            ASSERT_TRUE(waitUntil([&] { return !analyticsClient->named(QStringLiteral("settings_changed")).empty(); }));

            // The full path is stored, while the field may show a short form: "<home>/Media/Films"
            // is stored and "~/Media/Films" shown.
            EXPECT_EQ(defaults->value(QStringLiteral("downloadPath")).toString(), c.folder);
            EXPECT_EQ(settingsChanges(), QStringList { QStringLiteral("download_path=") + c.reported });
            EXPECT_EQ(analyticsClient->named(QStringLiteral("download_path_changed")).size(), 1u);
            EXPECT_EQ(field(settings)->path(), c.shown);
            EXPECT_EQ(lifecycle(breadcrumbs),
                (QStringList { "settings_download_folder_panel_presented mode=sheet",
                    "settings_download_folder_panel_completed confirmed=true" }));
            // takeLast needs a non-empty list. Only the newest signal is compared.
            ASSERT_FALSE(changes.isEmpty());
            EXPECT_EQ(changes.takeLast().at(0).toString(), c.folder);
        }
    }

    // Cancelling stores and reports nothing beyond the completion breadcrumb.
    TEST_F(FolderPanel, CancellingGivesOnlyTheCompletionBreadcrumb)
    {
        SettingsView& settings = openWindow();
        analyticsClient->events.clear();
        QSignalSpy changes(presenter.get(), &SettingsWindowPresenter::downloadPathChanged);
        // The call has to return while the sheet is still open, or the Escape below would never be
        // sent.
        settings.chooseDownloadFolder();
        QFileDialog* panel = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (panel = shownPanel()) != nullptr; }));
        QTest::keyClick(panel, Qt::Key_Escape);
        // Cancelling sends no analytics event to wait for, so the second breadcrumb marks the end.
        ASSERT_TRUE(waitUntil([&] { return lifecycle(breadcrumbs).size() == 2; }));

        EXPECT_EQ(lifecycle(breadcrumbs),
            (QStringList { "settings_download_folder_panel_presented mode=sheet",
                "settings_download_folder_panel_completed confirmed=false" }));
        EXPECT_TRUE(analyticsClient->events.empty());
        // Checks for the key itself, which also rules out storing an empty or unchanged path.
        EXPECT_FALSE(defaults->contains(QStringLiteral("downloadPath")));
        EXPECT_TRUE(changes.isEmpty());
    }

    // With no active window the panel runs application-modal, between the modal
    // breadcrumbs, confirmed or cancelled.
    TEST_F(FolderPanel, WithoutAnActiveWindowThePanelRunsApplicationModal)
    {
        const QString elsewhere = sandbox.makeDir(QStringLiteral("Modal"));
        struct Case {
            bool confirm;
            QStringList crumbs;
        };
        const Case cases[] = {
            { true,
                { "settings_download_folder_panel_presented mode=modal",
                    "modal_presented reason=settings_download_folder_panel_modal",
                    "modal_dismissed reason=settings_download_folder_panel_modal",
                    "settings_download_folder_panel_completed confirmed=true" } },
            { false,
                { "settings_download_folder_panel_presented mode=modal",
                    "modal_presented reason=settings_download_folder_panel_modal",
                    "modal_dismissed reason=settings_download_folder_panel_modal",
                    "settings_download_folder_panel_completed confirmed=false" } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.confirm);
            // Clears the folder stored by the confirmed case; otherwise the cancelled one would
            // find it.
            defaults->remove(QStringLiteral("downloadPath"));
            breadcrumbs.clear();
            SettingsView::Dependencies d = dependencies();
            QString panelButton;
            // Stands in for the blocking modal run: the panel is answered before this returns, so
            // the checks below need no waiting. It captures locals by reference, which are
            // declared before the view and so outlive it.
            d.runModalFolderPanel = [&](QDialog& dialog) {
                auto& panel = static_cast<QFileDialog&>(dialog);
                panel.show();
                panelButton = panel.labelText(QFileDialog::Accept);
                if (c.confirm)
                    typeAndConfirm(&panel, elsewhere);
                else
                    panel.reject();
            };
            SettingsView settings(std::move(d));
            QApplication::setActiveWindow(nullptr);
            ASSERT_EQ(QApplication::activeWindow(), nullptr);
            settings.chooseDownloadFolder();

            EXPECT_EQ(lifecycle(breadcrumbs), c.crumbs);
            EXPECT_EQ(panelButton, QStringLiteral("Choose"));
            EXPECT_EQ(defaults->value(QStringLiteral("downloadPath")).toString(), c.confirm ? elsewhere : QString());
        }
    }

    // A folder in the home folder starts with "~"; a long one loses its middle
    // so that its start and end stay visible.
    TEST_F(FolderPanel, TheFieldShowsTheHomeAsATildeAndShortensLongPathsInTheMiddle)
    {
        struct Case {
            QString path;
            QString home;
            QString shown;
        };
        // Only a whole leading folder counts as home: "/home/anabel" shares the letters of
        // "/home/ana" but stays as it is. A home of "/" is not replaced, though every absolute
        // path begins with it.
        const Case cases[] = {
            { "/home/ana/Downloads", "/home/ana", "~/Downloads" },
            { "/home/ana", "/home/ana", "~" },
            { "/home/anabel/Downloads", "/home/ana", "/home/anabel/Downloads" },
            { "/srv/media", "/home/ana", "/srv/media" },
            { "/home/ana/x", "/", "/home/ana/x" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(SettingsView::abbreviatedPath(c.path, c.home), c.shown) << c.path.toStdString();

        SettingsView settings(dependencies());
        SettingsDownloadFolderField* folder = field(settings);
        folder->resize(260, SettingsDownloadFolderField::height);
        // 11 + 20 + 1 + 30 + 6 = 68 characters, which would have under 4 pixels each in a field
        // 260 wide.
        const QString longPath
            = QStringLiteral("~/Projects/") + QString(20, u'a') + QStringLiteral("/") + QString(30, u'b') + "/Final";
        folder->setPath(longPath);
        // Where the cut falls depends on the font, so only both ends, the shorter length and the
        // ellipsis (U+2026) are checked.
        const QString shown = folder->shownPath();
        EXPECT_LT(shown.size(), longPath.size());
        EXPECT_TRUE(shown.startsWith(QStringLiteral("~/Pro"))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("/Final"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    }

} // namespace
} // namespace vx::test
