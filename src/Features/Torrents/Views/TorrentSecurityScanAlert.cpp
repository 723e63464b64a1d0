/*
 * Maps a scan result to an alert: its text, its ordered actions and the message box that offers
 * them. fromLevel() chooses the kind, and everything else follows from that kind: actions() lists
 * the choices, role() classifies them, and defaultAction() combines the two. makeMessageBox() puts
 * these together and hands back a map from button to action, with which the caller finds out what
 * was chosen.
 */
#include "Features/Torrents/Views/TorrentSecurityScanAlert.h"

#include "Shared/Config/AppBrand.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/PlainTextMessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace vx {

std::optional<TorrentSecurityScanAlert> TorrentSecurityScanAlert::fromLevel(TorrentSecurityRiskLevel level)
{
    switch (level) {
    case TorrentSecurityRiskLevel::Safe:
        return std::nullopt;
    case TorrentSecurityRiskLevel::LowRisk:
        return TorrentSecurityScanAlert(Kind::LowRisk);
    case TorrentSecurityRiskLevel::MediumRisk:
        return TorrentSecurityScanAlert(Kind::MediumRisk);
    case TorrentSecurityRiskLevel::HighRisk:
        return TorrentSecurityScanAlert(Kind::HighRisk);
    case TorrentSecurityRiskLevel::Unknown:
        return TorrentSecurityScanAlert(Kind::Unknown);
    case TorrentSecurityRiskLevel::ScanFailed:
        return TorrentSecurityScanAlert(Kind::ScanFailed);
    }
    // Reached only by a value outside the enum, which then opens no alert, just like a safe
    // result.
    return std::nullopt;
}

QString TorrentSecurityScanAlert::id() const
{
    switch (kind_) {
    case Kind::LowRisk:
        return QStringLiteral("lowRisk");
    case Kind::MediumRisk:
        return QStringLiteral("mediumRisk");
    case Kind::HighRisk:
        return QStringLiteral("highRisk");
    case Kind::Unknown:
        return QStringLiteral("unknown");
    case Kind::ScanFailed:
        return QStringLiteral("scanFailed");
    }
    return {};
}

// The list order is the button order. HighRisk offers ContinueAnyway in place of ContinueDownload,
// and only Unknown and ScanFailed offer a new scan. An action appears at most once in a list,
// which makeMessageBox() relies on to mark a single default button.
QList<TorrentSecurityScanAlert::Action> TorrentSecurityScanAlert::actions() const
{
    switch (kind_) {
    case Kind::LowRisk:
        return { Action::DeleteTaskAndFiles, Action::ContinueDownload };
    case Kind::MediumRisk:
        return { Action::DeleteTaskAndFiles, Action::ContinueDownload, Action::PauseDownload };
    case Kind::HighRisk:
        return { Action::DeleteTaskAndFiles, Action::ContinueAnyway, Action::PauseDownload };
    case Kind::Unknown:
        return { Action::RetryScan, Action::ContinueDownload, Action::DeleteTaskAndFiles };
    case Kind::ScanFailed:
        return { Action::ContinueDownload, Action::RetryScan };
    }
    return {};
}

TorrentSecurityScanAlert::Action TorrentSecurityScanAlert::defaultAction() const
{
    // For MediumRisk the deletion is passed over and ContinueDownload, with its cancel role, is
    // returned. For Unknown, RetryScan comes first but has no cancel role, so ContinueDownload
    // wins there too.
    const QList<Action> all = actions();
    for (const Action action : all)
        if (role(action) == Role::Cancel)
            return action;
    // A list without a cancel-role action falls back to its first action that deletes nothing.
    for (const Action action : all)
        if (role(action) != Role::Destructive)
            return action;
    return Action::ContinueDownload;
}

QString TorrentSecurityScanAlert::message(const QString& torrentName, const std::optional<AppLocale>& locale) const
{
    // The name is passed as an argument, so the lookup key stays the fixed text with its
    // placeholder.
    const QString first = localizedFormat(QStringLiteral("Torrent: %@"), { torrentName }, locale);
    QString sentence;
    switch (kind_) {
    case Kind::LowRisk:
        sentence = localizedText(
            QStringLiteral("This torrent has minor trust signals. Review the source before opening downloaded files."),
            locale);
        break;
    case Kind::MediumRisk:
        sentence = localizedText(
            QStringLiteral("This torrent has multiple suspicious trust signals. Pausing the download is recommended."),
            locale);
        break;
    case Kind::HighRisk:
        sentence
            = localizedText(QStringLiteral("This torrent is likely unsafe. Deleting the task is recommended."), locale);
        break;
    case Kind::Unknown:
        sentence = localizedFormat(
            QStringLiteral("%@ could not verify this torrent yet. Continue only if you trust the source."),
            { AppBrand::displayName() }, locale);
        break;
    case Kind::ScanFailed:
        sentence = localizedText(QStringLiteral("Scan failed."), locale);
        break;
    }
    return first + QStringLiteral("\n\n") + sentence;
}

QString TorrentSecurityScanAlert::title(const std::optional<AppLocale>& locale)
{
    return localizedText(QStringLiteral("Security Scan Result"), locale);
}

QString TorrentSecurityScanAlert::title(Action action, const std::optional<AppLocale>& locale)
{
    switch (action) {
    case Action::DeleteTaskAndFiles:
        return localizedText(QStringLiteral("Delete Task and Files"), locale);
    case Action::PauseDownload:
        return localizedText(QStringLiteral("Pause Download"), locale);
    case Action::ContinueDownload:
        return localizedText(QStringLiteral("Continue Download"), locale);
    case Action::ContinueAnyway:
        return localizedText(QStringLiteral("Continue Anyway"), locale);
    case Action::RetryScan:
        return localizedText(QStringLiteral("Retry Scan"), locale);
    }
    return {};
}

// Cancel marks the actions that let the download go on. The role steers defaultAction() only;
// makeMessageBox() gives every button the same Qt role.
TorrentSecurityScanAlert::Role TorrentSecurityScanAlert::role(Action action)
{
    switch (action) {
    case Action::DeleteTaskAndFiles:
        return Role::Destructive;
    case Action::ContinueDownload:
    case Action::ContinueAnyway:
        return Role::Cancel;
    case Action::PauseDownload:
    case Action::RetryScan:
        return Role::None;
    }
    return Role::None;
}

// Fixed identifiers that, unlike title(), do not change with the language, so reports from all
// locales can be counted together.
QString TorrentSecurityScanAlert::analyticsValue(Action action)
{
    switch (action) {
    case Action::DeleteTaskAndFiles:
        return QStringLiteral("delete_task_and_files");
    case Action::PauseDownload:
        return QStringLiteral("pause_download");
    case Action::ContinueDownload:
        return QStringLiteral("continue_download");
    case Action::ContinueAnyway:
        return QStringLiteral("continue_anyway");
    case Action::RetryScan:
        return QStringLiteral("retry_scan");
    }
    return {};
}

// The box is returned unshown and belongs to the parent; with a null parent the caller must delete
// it. The keys in the map are the box's own buttons, so they are valid only while the box lives.
QMessageBox* TorrentSecurityScanAlert::makeMessageBox(QWidget* parent, const QString& torrentName,
    QHash<QAbstractButton*, Action>& buttons, const std::optional<AppLocale>& locale) const
{
    auto* box = new QMessageBox(parent);
    box->setIcon(kind_ == Kind::HighRisk ? QMessageBox::Warning : QMessageBox::Information);
    box->setWindowTitle(title(locale));
    // Task names come from outside: the message is never read as rich text.
    setPlainMessageBoxText(*box, message(torrentName, locale));
    // Drops entries of an earlier box, whose buttons may be gone.
    buttons.clear();
    const Action fallback = defaultAction();
    for (const Action action : actions()) {
        // One role for all keeps the order; the destructive one is only styled.
        QPushButton* button = box->addButton(title(action, locale), QMessageBox::ActionRole);
        // An auto-default button would take over Return when focused, and Return could then
        // trigger the deletion.
        button->setAutoDefault(false);
        buttons.insert(button, action);
        if (action == fallback) {
            box->setDefaultButton(button);
            // With several buttons, all in the action role, QMessageBox finds no escape button by
            // itself, and Escape would do nothing.
            box->setEscapeButton(button);
        }
    }
    return box;
}

} // namespace vx
