#pragma once

#include "Features/Torrents/Model/TorrentSecurityScanValues.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace vx {

// The alert that shows one security-scan result and what the user may do
// about it. The task row (its risk tag) and the main window (a finished scan)
// present it with the same title, message and buttons.
class TorrentSecurityScanAlert {
public:
    enum class Kind { LowRisk, MediumRisk, HighRisk, Unknown, ScanFailed };
    enum class Action { DeleteTaskAndFiles, PauseDownload, ContinueDownload, ContinueAnyway, RetryScan };
    enum class Role { None, Destructive, Cancel };

    explicit TorrentSecurityScanAlert(Kind kind)
        : kind_(kind)
    {
    }
    // None for a safe result: it never opens this alert.
    static std::optional<TorrentSecurityScanAlert> fromLevel(TorrentSecurityRiskLevel level);

    Kind kind() const { return kind_; }
    // "lowRisk", "mediumRisk", "highRisk", "unknown", "scanFailed": also the
    // value of "risk" and "scan_result" in breadcrumbs and analytics.
    QString id() const;
    // The buttons, in their order.
    QList<Action> actions() const;
    // The action Return and Escape choose: the case's cancel-role action, or
    // its first non-destructive one. Never the deletion.
    Action defaultAction() const;
    // "Torrent: <name>", a blank line, and the case's sentence.
    QString message(const QString& torrentName, const std::optional<AppLocale>& locale = std::nullopt) const;
    static QString title(const std::optional<AppLocale>& locale = std::nullopt); // "Security Scan Result"

    static QString title(Action action, const std::optional<AppLocale>& locale = std::nullopt);
    static Role role(Action action);
    static QString analyticsValue(Action action);

    // A message box with the alert's texts and buttons. The buttons keep the
    // order above (all in one button role, since QMessageBox sorts by role),
    // and Return and Escape both choose defaultAction(). `buttons` maps each
    // button to its action.
    QMessageBox* makeMessageBox(QWidget* parent, const QString& torrentName, QHash<QAbstractButton*, Action>& buttons,
        const std::optional<AppLocale>& locale = std::nullopt) const;

    friend bool operator==(const TorrentSecurityScanAlert&, const TorrentSecurityScanAlert&) = default;

private:
    Kind kind_;
};

} // namespace vx
