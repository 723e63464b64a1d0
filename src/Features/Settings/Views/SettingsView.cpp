/*
 * Builds the settings page as a scrolling column of cards and carries the plumbing they share:
 * reading and storing settings, logging, reporting and one reusable alert. A change method
 * compares the new value with the stored one, returns if they are equal, and otherwise stores it
 * before applying it and refreshing the controls. Showing the page first reads back the settings
 * the desktop owns. A language change comes back through changeEvent(), which renews the texts,
 * the controls and the window title.
 */
#include "Features/Settings/Views/SettingsView.h"

#include "Features/Settings/Views/SettingsViewControls.h"
#include "Shared/Analytics/AnalyticsEvent.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/AppLanguageSwitching.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Windows/MessageBoxTitleWidth.h"
#include "Shared/UI/Windows/PlainTextMessageBox.h"

#include <QEvent>
#include <QFrame>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vx {

SettingsView::SettingsView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , deps_(std::move(dependencies))
    , controls_(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("settingsView"));
    // Both apply callbacks get a default here, so the change methods can call them without a
    // check. This one holds its own shared pointer to the defaults instead of reaching through the
    // view.
    if (!deps_.applyLanguage) {
        std::shared_ptr<UserDefaults> defaults = deps_.defaults;
        deps_.applyLanguage
            = [defaults](AppLanguagePreference preference) { applyLanguagePreference(preference, *defaults); };
    }
    if (!deps_.applyAppearance)
        deps_.applyAppearance = [](const QString& rawValue) { AppearanceManager::apply(rawValue); };
    buildContent();
    retranslate();
    refreshControls();
}

// Defined here, where Controls is a complete type, because the unique_ptr needs that to delete it.
SettingsView::~SettingsView() = default;

void SettingsView::buildContent()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The column takes the viewport's width, and with both scroll bars hidden a column taller than
    // the window is still scrolled by the wheel.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* column = new QWidget(scroll);
    column->setObjectName(QStringLiteral("settingsColumn"));
    auto* cards = new QVBoxLayout(column);
    cards->setContentsMargins(20, 20, 20, 20);
    cards->setSpacing(16);
    cards->addWidget(makeSystemCard());
    // Without an update store there is no Updates card at all, so code that touches it must allow
    // for its absence.
    if (deps_.updateStore)
        cards->addWidget(makeUpdatesCard());
    cards->addWidget(makeGeneralCard());
    cards->addWidget(makeDownloadsCard());
    cards->addWidget(makeLegalCard());
    // The stretch takes the spare height, which keeps the cards at their own height at the top of
    // a tall window.
    cards->addStretch(1);
    scroll->setWidget(column);
}

// ---- Texts ---------------------------------------------------------------------------

AppLocale SettingsView::chosenLocale() const
{
    // Read from the stored preference on each call, so a language just stored counts at once, even
    // before the application has switched to it.
    return AppLanguagePreference::current(*deps_.defaults).locale();
}

QString SettingsView::windowTitleText() const
{
    return localizedText(QStringLiteral("Settings"), chosenLocale());
}

void SettingsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        refreshControls();
        Q_EMIT windowTitleTextChanged(windowTitleText());
    }
}

// ---- Stored settings -----------------------------------------------------------------

bool SettingsView::storedBool(const char* key, bool fallback) const
{
    // The fallback stands in for a setting not stored yet, so callers must use the same one for a
    // key wherever they read it.
    return deps_.defaults->value(QString::fromLatin1(key), fallback).toBool();
}

QString SettingsView::storedString(const char* key, const QString& fallback) const
{
    return deps_.defaults->value(QString::fromLatin1(key), fallback).toString();
}

void SettingsView::store(const char* key, const QVariant& value)
{
    deps_.defaults->setValue(QString::fromLatin1(key), value);
}

// Callers pass their own __LINE__, since taking it in here would give the same line for each
// change.
void SettingsView::logChange(const QString& message, int line)
{
    // The line names the view's body as the place of the change, as every settings line does.
    LogManager::shared().log(LogLevel::Info, message, LogCategory::Ui, __FILE__, "body", line);
}

void SettingsView::reportChange(const QString& settingKey, const QString& value)
{
    if (deps_.analytics) {
        deps_.analytics->logEvent(AnalyticsEvent::SettingsChanged,
            { { QStringLiteral("setting_key"), settingKey }, { QStringLiteral("value"), value } });
    }
}

void SettingsView::breadcrumb(const QString& message, const QString& category, const QVariantMap& data)
{
    CrashReporting::breadcrumbs().addBreadcrumb(message, category, data, CrashReportLevel::Info);
}

// ---- On appear -----------------------------------------------------------------------

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. They do not count as opening the settings again.
    if (!event->spontaneous())
        handleAppear();
}

void SettingsView::handleAppear()
{
    if (deps_.analytics)
        deps_.analytics->logEvent(AnalyticsEvent::SettingsOpen);
    syncDefaultTorrentClientState();
    syncLaunchAtLoginState();
    // Each sync returns before its own refresh when its manager is absent, so the controls are
    // refreshed here regardless.
    refreshControls();
}

// ---- Change reactions of the General and Downloads cards --------------------------------

void SettingsView::changeSeedAfterDownload(bool enabled)
{
    // With nothing stored the setting counts as true: a call with true returns here and stores
    // nothing, while a call with false is stored, logged and reported.
    if (storedBool(seedAfterDownloadKey, true) == enabled)
        return;
    store(seedAfterDownloadKey, enabled);
    logChange(QStringLiteral("[App] Updated settings seedAfterDownload=") + trueOrFalse(enabled), __LINE__);
    reportChange(QStringLiteral("seed_after_download"), enabledOrDisabled(enabled));
    refreshControls();
}

void SettingsView::changeLanguagePreference(AppLanguagePreference preference)
{
    const QString rawValue = preference.rawValue();
    if (storedString(languagePreferenceKey, QStringLiteral("follow_system")) == rawValue)
        return;
    // The store must come before applyLanguage(): the retranslation that follows asks
    // chosenLocale(), which reads this key and would otherwise still give the old language.
    store(languagePreferenceKey, rawValue);
    logChange(QStringLiteral("[App] Updated settings languagePreference=") + rawValue, __LINE__);
    reportChange(QStringLiteral("language_preference"), rawValue);
    // Every window, this one included, retranslates from here.
    deps_.applyLanguage(preference);
    refreshControls();
}

void SettingsView::changeAppearanceMode(AppAppearanceMode mode)
{
    const QString rawValue = toString(mode);
    // An absent value counts as system_theme, so choosing that on a fresh profile neither stores
    // nor reports anything.
    if (storedString(appearanceModeKey, QStringLiteral("system_theme")) == rawValue)
        return;
    store(appearanceModeKey, rawValue);
    reportChange(QStringLiteral("appearance_mode"), rawValue);
    deps_.applyAppearance(rawValue);
    refreshControls();
}

// ---- The settings alert --------------------------------------------------------------

void SettingsView::presentSettingsAlert(const QString& title, const QString& message)
{
    breadcrumb(QStringLiteral("settings_alert_presented"), QStringLiteral("ui.alert"));
    settingsAlertTitle_ = title;
    settingsAlertMessage_ = message;
    // A second alert while one shows takes over its texts.
    QMessageBox* box = alert_.data();
    if (!box) {
        box = new QMessageBox(window());
        box->setObjectName(QStringLiteral("settingsAlert"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setIcon(QMessageBox::Warning);
        // Inside a larger window only that window is blocked. When the view is itself the
        // top-level window, the alert blocks the whole application.
        box->setWindowModality(window() && window() != this ? Qt::WindowModal : Qt::ApplicationModal);
        QPushButton* ok = box->addButton(localizedText(QStringLiteral("OK"), chosenLocale()), QMessageBox::RejectRole);
        ok->setObjectName(QStringLiteral("settingsAlertOK"));
        box->setDefaultButton(ok);
        // As the escape button too, OK is what the Escape key or closing the box stands for, so
        // these endings also arrive through finished().
        box->setEscapeButton(ok);
        connect(box, &QMessageBox::finished, this, &SettingsView::handleAlertFinished);
        alert_ = box;
    }
    box->setWindowTitle(title);
    fitMessageBoxToTitle(*box);
    setPlainMessageBoxText(*box, title, message);
    // show() returns at once, unlike exec(), so the caller carries on while the alert is open and
    // the dismissal is handled in handleAlertFinished().
    box->show();
}

void SettingsView::handleAlertFinished()
{
    breadcrumb(QStringLiteral("settings_alert_dismissed"), QStringLiteral("ui.alert"));
    settingsAlertMessage_.reset();
    // Cleared by hand because a box that deletes itself on close lives on until the event loop
    // gets to it. An alert raised in between must build a new box, not write into the closing one.
    alert_ = nullptr;
}

} // namespace vx
