// The cards of SettingsView and how they show the stored settings.

#include "Features/Settings/Views/SettingsView.h"

#include <QMenu>

#include "Features/Settings/Views/SettingsCard.h"
#include "Features/Settings/Views/SettingsDefaultTorrentClientRow.h"
#include "Features/Settings/Views/SettingsDownloadFolderField.h"
#include "Features/Settings/Views/SettingsFilledButton.h"
#include "Features/Settings/Views/SettingsKitPainting.h"
#include "Features/Settings/Views/SettingsRowTitle.h"
#include "Features/Settings/Views/SettingsSelectionField.h"
#include "Features/Settings/Views/SettingsToggleRow.h"
#include "Features/Settings/Views/SettingsUpdatesCard.h"
#include "Features/Settings/Views/SettingsViewControls.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/AppearanceManager.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vx {

namespace {

    // One width for the language and the appearance field, so the two line up in the General card.
    constexpr int kSelectionFieldWidth = 180;

    // A row of a card: its parts side by side, centred vertically, `spacing` apart.
    QHBoxLayout* makeRow(int spacing)
    {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(spacing);
        return row;
    }

    // The stored language choice; a value that names none counts as follow-system.
    AppLanguagePreference storedLanguage(const UserDefaults& defaults)
    {
        return AppLanguagePreference::current(defaults);
    }

    // The stored appearance; only "light" and "dark" name a mode of their own.
    AppAppearanceMode storedAppearance(const UserDefaults& defaults)
    {
        // The value is compared exactly, so "Dark" or an empty string matches neither name and
        // ends at SystemTheme below.
        const QString raw = defaults.value(QString::fromLatin1(SettingsView::appearanceModeKey)).toString();
        if (raw == QStringLiteral("light"))
            return AppAppearanceMode::Light;
        if (raw == QStringLiteral("dark"))
            return AppAppearanceMode::Dark;
        return AppAppearanceMode::SystemTheme;
    }

} // namespace

// ---- Building ----------------------------------------------------------------------

QWidget* SettingsView::makeSystemCard()
{
    // The card and its rows are created without a parent here, so the caller has to place the
    // returned card in the view. Each control that changes later is also recorded in `controls_`,
    // because retranslate() and refreshControls() reach the controls only through those pointers.
    auto* card = new SettingsCard;
    card->setObjectName(QStringLiteral("settingsSystemCard"));
    card->addRow(new SettingsCardHeader(QStringLiteral("System")));

    // `controls_` is dereferenced without a check, so it must be allocated before a card is built.
    Controls& c = *controls_;
    c.defaultClient = new SettingsDefaultTorrentClientRow;
    c.defaultClient->setObjectName(QStringLiteral("settingsDefaultClientRow"));
    // The row only passes the request on. What it shows comes from the value under
    // makeDefaultTorrentClientKey, which refreshControls() puts into it.
    connect(c.defaultClient, &SettingsDefaultTorrentClientRow::makeDefaultRequested, this,
        &SettingsView::requestDefaultTorrentClient);
    card->addRow(c.defaultClient);

    // The title is handed over as the untranslated key with its %@ placeholder, and the name that
    // fills it follows separately. retranslate() does not set the titles of toggle rows, so a row
    // added here must not count on it.
    c.clipboard = new SettingsToggleRow(QStringLiteral("Allow %@ to access your clipboard to start the download task"));
    c.clipboard->setObjectName(QStringLiteral("settingsClipboardRow"));
    c.clipboard->setTitleArguments({ deps_.displayName });
    // The reaction hangs on userToggled, while refreshControls() writes through setOn(). Keeping
    // the two paths apart is what lets a refresh show a stored value without running the reaction.
    connect(c.clipboard, &SettingsToggleRow::userToggled, this, &SettingsView::changeClipboardMagnetMonitoring);
    card->addRow(c.clipboard);

    c.notifications = new SettingsToggleRow(QStringLiteral("Allow system notification"));
    c.notifications->setObjectName(QStringLiteral("settingsNotificationsRow"));
    connect(c.notifications, &SettingsToggleRow::userToggled, this, &SettingsView::changeNotificationsEnabled);
    card->addRow(c.notifications);

    c.launchAtLogin = new SettingsToggleRow(QStringLiteral("Start %@ when you log in"));
    c.launchAtLogin->setObjectName(QStringLiteral("settingsLaunchAtLoginRow"));
    c.launchAtLogin->setTitleArguments({ deps_.displayName });
    connect(c.launchAtLogin, &SettingsToggleRow::userToggled, this, &SettingsView::changeLaunchAtLogin);
    card->addRow(c.launchAtLogin);
    return card;
}

QWidget* SettingsView::makeUpdatesCard()
{
    // The store is dereferenced, so this may be called only when `deps_.updateStore` is set.
    // Without the call `controls_->updates` stays null, which retranslate() checks for. The locale
    // given here is just the initial one; later choices arrive through setLocale().
    controls_->updates = new SettingsUpdatesCard(*deps_.updateStore, chosenLocale());
    controls_->updates->setObjectName(QStringLiteral("settingsUpdatesCard"));
    return controls_->updates;
}

QWidget* SettingsView::makeGeneralCard()
{
    auto* card = new SettingsCard;
    card->setObjectName(QStringLiteral("settingsGeneralCard"));
    card->addRow(new SettingsCardHeader(QStringLiteral("General")));
    Controls& c = *controls_;

    QHBoxLayout* language = makeRow(8);
    c.languageTitle = new SettingsRowTitle;
    c.language = new SettingsSelectionField(kSelectionFieldWidth);
    c.language->setObjectName(QStringLiteral("settingsLanguageField"));
    // The field reports a position, not a language. It is looked up in allCases(), the same
    // sequence from which refreshControls() fills the field, so position 1 means the second case
    // in both places. Filtering or sorting the list in one place only would store the wrong
    // language.
    connect(c.language, &SettingsSelectionField::userSelected, this, [this](int index) {
        const auto& choices = AppLanguagePreference::allCases();
        // Rejects -1, the index refreshControls() uses for "none current", as well as positions
        // past the end, before the cast to size_t would turn a negative index into a huge one.
        if (index >= 0 && index < int(choices.size()))
            changeLanguagePreference(choices[size_t(index)]);
    });
    // Stretch 1 gives the title all the spare width, which keeps the field at the far end of the
    // row.
    language->addWidget(c.languageTitle, 1);
    // The row's own spacing of 8 plus this 4 makes a gap of 12 between title and field. A change
    // to the makeRow() argument has to be matched here.
    language->addSpacing(12 - 8);
    language->addWidget(c.language);
    card->addRowLayout(language);

    QHBoxLayout* appearance = makeRow(8);
    c.appearanceTitle = new SettingsRowTitle;
    c.appearance = new SettingsSelectionField(kSelectionFieldWidth);
    c.appearance->setObjectName(QStringLiteral("settingsAppearanceField"));
    // Works like the language field: the position is looked up in allAppAppearanceModes(), whose
    // order refreshControls() also uses for the names.
    connect(c.appearance, &SettingsSelectionField::userSelected, this, [this](int index) {
        const auto& modes = allAppAppearanceModes();
        if (index >= 0 && index < int(modes.size()))
            changeAppearanceMode(modes[size_t(index)]);
    });
    appearance->addWidget(c.appearanceTitle, 1);
    appearance->addSpacing(12 - 8);
    appearance->addWidget(c.appearance);
    card->addRowLayout(appearance);
    return card;
}

QWidget* SettingsView::makeDownloadsCard()
{
    auto* card = new SettingsCard;
    card->setObjectName(QStringLiteral("settingsDownloadsCard"));
    card->addRow(new SettingsCardHeader(QStringLiteral("Downloads")));
    Controls& c = *controls_;

    QHBoxLayout* folder = makeRow(8);
    c.downloadPathTitle = new SettingsRowTitle;
    c.downloadFolder = new SettingsDownloadFolderField;
    connect(c.downloadFolder, &QAbstractButton::clicked, this, &SettingsView::chooseDownloadFolder);
    folder->addWidget(c.downloadPathTitle);
    folder->addSpacing(12 - 8);
    // Here the field has the stretch instead of the title, so a long path gets the spare width.
    folder->addWidget(c.downloadFolder, 1);
    card->addRowLayout(folder);

    c.seedAfterDownload = new SettingsToggleRow(QStringLiteral("Seeding after download"));
    c.seedAfterDownload->setObjectName(QStringLiteral("settingsSeedAfterDownloadRow"));
    connect(c.seedAfterDownload, &SettingsToggleRow::userToggled, this, &SettingsView::changeSeedAfterDownload);
    card->addRow(c.seedAfterDownload);
    return card;
}

QWidget* SettingsView::makeLegalCard()
{
    auto* card = new SettingsCard;
    card->setObjectName(QStringLiteral("settingsLegalCard"));
    card->addRow(new SettingsCardHeader(QStringLiteral("Legal")));
    Controls& c = *controls_;

    QHBoxLayout* row = makeRow(16);
    c.legalText = new QLabel;
    c.legalText->setObjectName(QStringLiteral("settingsLegalText"));
    // Keeps a translation that contains markup characters from being interpreted as rich text.
    c.legalText->setTextFormat(Qt::PlainText);
    c.legalText->setWordWrap(true);
    c.legalText->setFont(settingsFont(11, QFont::Medium));
    // Created with an empty title; retranslate() supplies the text, so it has to run before the
    // card is shown.
    c.licensesButton = new SettingsFilledButton(
        QString(), SettingsFilledButtonStyle { ColorResource::Primary400, ColorResource::White100 });
    c.licensesButton->setObjectName(QStringLiteral("settingsLicensesButton"));
    // The text wraps; the button keeps its whole title.
    c.licensesButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The callback is tested at the click, since calling an empty std::function throws. Without
    // one the button does nothing.
    connect(c.licensesButton, &QAbstractButton::clicked, this, [this] {
        if (deps_.openLicenses)
            deps_.openLicenses();
    });
    // "Gray-50" in the appearance in force, also after the desktop switches it.
    const auto colorLegalText = [label = c.legalText] {
        // Starts from the label's current palette so that only the text role changes.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, settingsColor(ColorResource::Gray50));
        label->setPalette(palette);
    };
    // The signal below reports later changes only, so the first colour is set by hand.
    colorLegalText();
    // The label is the connection's context object: Qt drops the connection when the label is
    // destroyed, so the captured pointer is not used after that.
    connect(&AppearanceManager::instance(), &AppearanceManager::appearanceChanged, c.legalText, colorLegalText);
    row->addWidget(c.legalText, 1);
    row->addWidget(c.licensesButton, 0, Qt::AlignVCenter);
    card->addRowLayout(row);
    return card;
}

// ---- Texts and values ----------------------------------------------------------------

void SettingsView::retranslate()
{
    // Needs all cards except Updates to be built. The locale is derived from the stored
    // preference, so a new language must be stored before this runs. The names inside the two
    // selection fields are not touched here; they change with refreshControls(), so a language
    // change needs both.
    Controls& c = *controls_;
    const AppLocale locale = chosenLocale();
    c.defaultClient->setTitle(
        localizedFormat(QStringLiteral("Make %@ your default torrent client"), { deps_.displayName }, locale));
    c.languageTitle->setText(localizedText(QStringLiteral("Language preference"), chosenLocale()));
    c.appearanceTitle->setText(localizedText(QStringLiteral("Appearance mode"), chosenLocale()));
    c.downloadPathTitle->setText(localizedText(QStringLiteral("Default Path"), chosenLocale()));
    c.legalText->setText(
        localizedText(QStringLiteral("View licenses and source code for open-source software."), chosenLocale()));
    c.licensesButton->setText(localizedText(QStringLiteral("Open Source Licenses"), chosenLocale()));

    if (c.updates)
        c.updates->setLocale(locale);
}

void SettingsView::refreshControls()
{
    // Copies the stored state into the controls and writes nothing back. Like retranslate(), it
    // needs all cards except Updates to exist.
    Controls& c = *controls_;
    const UserDefaults& defaults = *deps_.defaults;
    const AppLocale locale = chosenLocale();
    c.defaultClient->setDefault(storedBool(makeDefaultTorrentClientKey, false));
    c.clipboard->setOn(storedBool(clipboardMonitoringKey, false));
    // The second argument is what shows when nothing is stored: notifications and seeding start
    // on, the other switches off. The same fallbacks must be used wherever a change is compared
    // with the stored value.
    c.notifications->setOn(storedBool(notificationsEnabledKey, true));
    c.launchAtLogin->setOn(storedBool(launchAtLoginKey, false));
    // Every choice in the language chosen now, the stored one current.
    QStringList languages;
    // Stays -1 if no case equals the stored preference, leaving the field without a current
    // choice.
    int currentLanguage = -1;
    const AppLanguagePreference language = storedLanguage(defaults);
    // The index is taken before the name is appended, so it equals the position the name is about
    // to get: if the third case matches, the list holds two names and the index is 2.
    for (const AppLanguagePreference preference : AppLanguagePreference::allCases()) {
        if (preference == language)
            currentLanguage = int(languages.size());
        languages.append(preference.displayName(locale));
    }
    // The whole list is replaced because the names themselves depend on the chosen language.
    c.language->setChoices(languages, currentLanguage);
    QStringList modes;
    int currentMode = -1;
    const AppAppearanceMode appearance = storedAppearance(defaults);
    for (const AppAppearanceMode mode : allAppAppearanceModes()) {
        if (mode == appearance)
            currentMode = int(modes.size());
        modes.append(displayName(mode, locale));
    }
    c.appearance->setChoices(modes, currentMode);
    // This is the shortened display form with "~" for the home folder, not a path to open files
    // with.
    c.downloadFolder->setPath(displayedDownloadPath());
    c.seedAfterDownload->setOn(storedBool(seedAfterDownloadKey, true));
}

} // namespace vx
