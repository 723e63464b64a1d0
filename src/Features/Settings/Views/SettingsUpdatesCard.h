#pragma once

#include "Features/Settings/Views/SettingsCard.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <optional>

namespace vx {

class SettingsFilledButton;
class SettingsRowTitle;
class SettingsToggleRow;
class UpdateSettingsState;
class UpdateSettingsStore;

// The status tag in the Updates card's header: the state's status text shown
// verbatim in 11 px medium in the state colour, 8 in from the sides and 4 from
// top and bottom, on a rounded rectangle (radius 8) of the state colour at 0.12.
class SettingsUpdateStatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit SettingsUpdateStatusBadge(QWidget* parent = nullptr);

    QString text() const { return text_; }
    ColorResource color() const { return color_; }
    void setStatus(const QString& text, ColorResource color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    ColorResource color_ = ColorResource::PaletteSystemBlue;
};

// The Updates card of the settings window. It keeps no state: it shows the
// store's update state (a status badge in the header, none while idle), its
// automatic-check and automatic-download settings as two switches (the second
// disabled while checks are off; both off and disabled while update checks
// are turned off for the run) and the update button, and hands the user's
// flips and presses back to the store. The header stays 41 high with or
// without the badge, so the rows below never move.
//
// Texts of the state (badge, button title) come in `locale`, or in the
// language chosen in the settings while none is given; the card's own texts
// follow the language in effect.
class SettingsUpdatesCard : public SettingsCard {
    Q_OBJECT
public:
    explicit SettingsUpdatesCard(
        UpdateSettingsStore& store, std::optional<AppLocale> locale = std::nullopt, QWidget* parent = nullptr);

    void setLocale(std::optional<AppLocale> locale);

    // The badge's colour for a state: green when ready to install, red when
    // unable, blue for every other state that has a status text.
    static ColorResource stateColor(const UpdateSettingsState& state);
    // The button's style for a state: "Gray-30" while checking, else "Primary-400".
    static ColorResource buttonFillColor(const UpdateSettingsState& state);
    // What a press passes as showingProgress: true while downloading or verifying.
    static bool pressShowsProgress(const UpdateSettingsState& state);

    SettingsUpdateStatusBadge* statusBadge() const { return badge_; }
    SettingsToggleRow* automaticChecksRow() const { return checksRow_; }
    SettingsToggleRow* automaticDownloadsRow() const { return downloadsRow_; }
    SettingsFilledButton* updateButton() const { return button_; }
    QWidget* header() const { return header_; }

    static constexpr int headerHeight = 41;
    static constexpr int headerRowHeight = 22;

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void pressUpdateButton();

    UpdateSettingsStore& store_;
    std::optional<AppLocale> locale_;
    QWidget* header_;
    QWidget* headerTitle_;
    SettingsUpdateStatusBadge* badge_;
    SettingsToggleRow* checksRow_;
    SettingsToggleRow* downloadsRow_;
    SettingsRowTitle* actionTitle_;
    SettingsFilledButton* button_;
};

} // namespace vx
