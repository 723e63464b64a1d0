// The Downloads card's folder: the panel that chooses it and what the choice
// stores and reports.

#include "Features/Settings/Views/SettingsView.h"

#include "Shared/Analytics/AnalyticsEvent.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Files/DownloadPathManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/ApplicationModalDialog.h"
#include "Shared/UI/Windows/FileDialogAnswer.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace vx {

namespace {

    // Category given to both breadcrumbs of the panel, the one when it appears and the one when it
    // completes.
    const QString kLifecycle = QStringLiteral("ui.lifecycle");

    // The user's Downloads folder (the desktop's, through XDG user dirs, as the
    // manager has it): the "default" choice.
    QString downloadsFolder(const DownloadPathManager* manager)
    {
        // Cleaned here because handleDownloadFolderSelection() compares this result with a cleaned
        // path. Without a manager the folder is "Downloads" under the home folder.
        return QDir::cleanPath(
            manager ? manager->defaultDownloadPath() : QDir::homePath() + QStringLiteral("/Downloads"));
    }

    // The folder the panel opens in: the setting, or the nearest folder above it that exists.
    QString panelStartFolder(const QString& path)
    {
        QString folder = QDir::cleanPath(path);
        // Climbs one level at a time: for "/a/b/c" where only "/a" exists, it tests "/a/b/c", then
        // "/a/b", and returns "/a". A path that names a file is not a directory either, so its
        // parent is tried next.
        while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
            const QString parent = QFileInfo(folder).path();
            // A path that is its own parent, such as the root, would keep the loop running
            // forever. The empty result tells the caller to leave the panel's starting directory
            // alone.
            if (parent == folder)
                return {};
            folder = parent;
        }
        return folder;
    }

    // Empty when the panel was dismissed, when nothing was selected or when the first URL is not a
    // local file. The caller passes on separately whether there was an answer, so a confirmed but
    // unusable choice still counts as confirmed.
    std::optional<QString> chosenFolder(const FileDialogAnswer& answer)
    {
        if (!answer || answer->isEmpty() || !answer->first().isLocalFile())
            return std::nullopt;
        return answer->first().toLocalFile();
    }

} // namespace

QString SettingsView::abbreviatedPath(const QString& path, const QString& home)
{
    const QString cleanHome = QDir::cleanPath(home);
    // With an empty home the prefix below would be just "/", and "/etc" would be shown as "~/etc".
    // With "/" as home the root itself would be shown as "~".
    if (cleanHome.isEmpty() || cleanHome == QStringLiteral("/"))
        return path;
    if (path == cleanHome)
        return QStringLiteral("~");
    // The added slash keeps neighbours apart: with home "/home/me", "/home/me/x" becomes "~/x"
    // while "/home/media" stays as it is.
    if (path.startsWith(cleanHome + u'/'))
        return u'~' + path.mid(cleanHome.size());
    return path;
}

QString SettingsView::displayedDownloadPath() const
{
    const QString stored = storedString(downloadPathKey, downloadsFolder(deps_.downloadPaths));
    const QString normalized = deps_.downloadPaths ? deps_.downloadPaths->normalizedDownloadPath(stored) : stored;
    return abbreviatedPath(normalized, QDir::homePath());
}

void SettingsView::chooseDownloadFolder()
{
    const QString stored = storedString(downloadPathKey, downloadsFolder(deps_.downloadPaths));
    const QString start = deps_.downloadPaths ? deps_.downloadPaths->normalizedDownloadPath(stored) : stored;

    // The active window decides the route: with one, the panel opens over it and answers through a
    // callback; without one, the call blocks in a modal run until the panel ends.
    QWidget* keyWindow = QApplication::activeWindow();
    auto* panel = new QFileDialog(keyWindow);
    panel->setObjectName(QStringLiteral("settingsDownloadFolderPanel"));
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setLabelText(QFileDialog::Accept, localizedText(QStringLiteral("Choose"), chosenLocale()));
    if (const QString folder = panelStartFolder(start); !folder.isEmpty())
        panel->setDirectory(folder);

    // The view may be destroyed while the panel is open, so both routes check this pointer before
    // they call back into it.
    QPointer<SettingsView> self(this);
    if (keyWindow) {
        breadcrumb(QStringLiteral("settings_download_folder_panel_presented"), kLifecycle,
            { { QStringLiteral("mode"), QStringLiteral("sheet") } });
        // Set on this route only. The modal route still reads the selection from the panel after
        // it has ended, and so deletes it itself.
        panel->setAttribute(Qt::WA_DeleteOnClose);
        openFileDialog(panel, [self](const FileDialogAnswer& answer) {
            if (self)
                self->handleDownloadFolderSelection(answer.has_value(), chosenFolder(answer));
        });
        return;
    }

    breadcrumb(QStringLiteral("settings_download_folder_panel_presented"), kLifecycle,
        { { QStringLiteral("mode"), QStringLiteral("modal") } });
    // Becomes null if the panel is destroyed during the modal run. `confirmed` is then false,
    // which also keeps the code below from touching the dead panel.
    QPointer<QFileDialog> guard(panel);
    const int result = runApplicationModal(
        *panel, QStringLiteral("settings_download_folder_panel_modal"), {}, deps_.runModalFolderPanel);
    const bool confirmed = guard && result == QDialog::Accepted;
    std::optional<QString> folder;
    if (confirmed && !panel->selectedUrls().isEmpty() && panel->selectedUrls().first().isLocalFile())
        folder = panel->selectedUrls().first().toLocalFile();
    // The panel has no parent here, as there was no active window, so nothing else would free it.
    // The chosen folder has been copied out by now, and deleting null does nothing.
    delete guard.data();
    if (self)
        handleDownloadFolderSelection(confirmed, folder);
}

// Both routes end here. The completion breadcrumb is left for a cancelled panel too, but nothing
// is stored or announced without a confirmation, a local folder and a path manager.
void SettingsView::handleDownloadFolderSelection(bool confirmed, const std::optional<QString>& folder)
{
    breadcrumb(QStringLiteral("settings_download_folder_panel_completed"), kLifecycle,
        { { QStringLiteral("confirmed"), confirmed } });
    if (!confirmed || !folder || !deps_.downloadPaths)
        return;
    // From here on the path returned by the manager counts, not the folder as it was picked: it is
    // stored, compared and emitted.
    const QString path = deps_.downloadPaths->storeSelectedDirectory(*folder);
    store(downloadPathKey, path);
    refreshControls();
    if (deps_.analytics)
        deps_.analytics->logEvent(AnalyticsEvent::DownloadPathChanged);
    // The report carries only the word "default" or "custom", not the path itself.
    reportChange(QStringLiteral("download_path"),
        QDir::cleanPath(path) == downloadsFolder(deps_.downloadPaths) ? QStringLiteral("default")
                                                                      : QStringLiteral("custom"));
    // Emitted last, so a directly connected slot runs after the setting was stored and the
    // controls were refreshed.
    Q_EMIT downloadPathChanged(path);
}

} // namespace vx
