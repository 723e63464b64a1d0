#include "Features/Settings/Views/SettingsUpdatesCard.h"

#include "Features/Settings/Views/SettingsFilledButton.h"
#include "Features/Settings/Views/SettingsKitPainting.h"
#include "Features/Settings/Views/SettingsRowTitle.h"
#include "Features/Settings/Views/SettingsToggleRow.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/Updates/UpdateSettingsStore.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace vx {

namespace {
    using Kind = UpdateSettingsState::Kind;

    constexpr int kBadgeHorizontalPadding = 8;
    constexpr int kBadgeVerticalPadding = 4;
    constexpr int kBadgeRadius = 8;

    QFont badgeFont()
    {
        return settingsFont(11, QFont::Medium);
    }

    // "Updates" over the header row: 13 px semibold in the text colour.
    class CardTitle final : public QWidget {
    public:
        explicit CardTitle(QWidget* parent)
            : QWidget(parent)
        {
            setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            setAccessibleName(text());
        }
        static QString text() { return localizedText(QStringLiteral("Updates")); }
        static QFont font() { return settingsFont(13, QFont::DemiBold); }
        QSize sizeHint() const override
        {
            const QFontMetrics metrics(font());
            return { metrics.horizontalAdvance(text()), metrics.height() };
        }
        // The title keeps its whole width; the badge beside it gives way.
        QSize minimumSizeHint() const override { return sizeHint(); }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setFont(font());
            painter.setPen(settingsTextColor());
            painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                QFontMetrics(font()).elidedText(text(), Qt::ElideRight, width()));
        }
        void changeEvent(QEvent* event) override
        {
            QWidget::changeEvent(event);
            if (event->type() == QEvent::LanguageChange) {
                setAccessibleName(text());
                updateGeometry();
                update();
            }
        }
    };
} // namespace

SettingsUpdateStatusBadge::SettingsUpdateStatusBadge(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingsUpdateStatusBadge::setStatus(const QString& text, ColorResource color)
{
    if (text == text_ && color == color_)
        return;
    text_ = text;
    color_ = color;
    setAccessibleName(text_);
    setToolTip(text_);
    updateGeometry();
    update();
}

QSize SettingsUpdateStatusBadge::sizeHint() const
{
    const QFontMetricsF metrics(badgeFont());
    return { int(std::ceil(metrics.horizontalAdvance(text_))) + 2 * kBadgeHorizontalPadding,
        int(std::ceil(metrics.height())) + 2 * kBadgeVerticalPadding };
}

// A long status (some languages' "checks are off") shortens with an
// ellipsis rather than squeezing the card's title; the whole text stays in
// the tool tip and the accessible name.
QSize SettingsUpdateStatusBadge::minimumSizeHint() const
{
    const QFontMetricsF metrics(badgeFont());
    return { int(std::ceil(metrics.horizontalAdvance(QStringLiteral("\u2026")))) + 2 * kBadgeHorizontalPadding,
        sizeHint().height() };
}

void SettingsUpdateStatusBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kBadgeRadius, kBadgeRadius);
    painter.fillPath(shape, settingsColor(color_, 0.12));
    painter.setFont(badgeFont());
    painter.setPen(assetColor(color_));
    const QRect textArea = rect().adjusted(kBadgeHorizontalPadding, 0, -kBadgeHorizontalPadding, 0);
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine,
        QFontMetrics(badgeFont()).elidedText(text_, Qt::ElideRight, textArea.width()));
}

SettingsUpdatesCard::SettingsUpdatesCard(UpdateSettingsStore& store, std::optional<AppLocale> locale, QWidget* parent)
    : SettingsCard(parent)
    , store_(store)
    , locale_(std::move(locale))
    , header_(new QWidget(this))
    , headerTitle_(new CardTitle(header_))
    , badge_(new SettingsUpdateStatusBadge(header_))
    , checksRow_(new SettingsToggleRow(QStringLiteral("Automatically check for updates"), this))
    , downloadsRow_(new SettingsToggleRow(QStringLiteral("Automatically download updates"), this))
    , actionTitle_(new SettingsRowTitle({}, this))
    , button_(new SettingsFilledButton({}, {}, this))
{
    // Header: the title row (22 high) and the separator, 8 apart, in a fixed 41.
    header_->setFixedHeight(headerHeight);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* headerColumn = new QVBoxLayout(header_);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(8);
    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    headerRow->addWidget(headerTitle_, 0, Qt::AlignVCenter);
    headerRow->addSpacing(8 + 8);
    headerRow->addStretch(1);
    headerRow->addWidget(badge_, 0, Qt::AlignVCenter);
    auto* headerRowHolder = new QWidget(header_);
    headerRowHolder->setFixedHeight(headerRowHeight);
    headerRowHolder->setLayout(headerRow);
    headerColumn->addWidget(headerRowHolder);
    headerColumn->addWidget(new SettingsCardSeparator(header_));
    headerColumn->addStretch(1);
    addRow(header_);

    addRow(checksRow_);
    addRow(downloadsRow_);

    auto* actionRow = new QHBoxLayout;
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    actionRow->addWidget(actionTitle_, 1, Qt::AlignVCenter);
    // A flexible space of at least 12 with the spacing on both sides (a layout
    // puts its spacing only once between two widgets).
    actionRow->addSpacing(8 + 12);
    actionRow->addWidget(button_, 0, Qt::AlignVCenter);
    addRowLayout(actionRow);

    connect(checksRow_, &SettingsToggleRow::userToggled, this,
        [this](bool on) { store_.setAutomaticallyChecksForUpdates(on); });
    connect(downloadsRow_, &SettingsToggleRow::userToggled, this,
        [this](bool on) { store_.setAutomaticallyDownloadsUpdates(on); });
    connect(button_, &QAbstractButton::clicked, this, &SettingsUpdatesCard::pressUpdateButton);

    connect(&store_, &UpdateSettingsStore::updateStateChanged, this, &SettingsUpdatesCard::render);
    connect(&store_, &UpdateSettingsStore::automaticallyChecksForUpdatesChanged, this, &SettingsUpdatesCard::render);
    connect(&store_, &UpdateSettingsStore::automaticallyDownloadsUpdatesChanged, this, &SettingsUpdatesCard::render);
    connect(&store_, &UpdateSettingsStore::canCheckForUpdatesChanged, this, &SettingsUpdatesCard::render);
    connect(&store_, &UpdateSettingsStore::updateActionEnabledChanged, this, &SettingsUpdatesCard::render);
    connect(&store_, &UpdateSettingsStore::checksTurnedOff, this, &SettingsUpdatesCard::render);
    render();
}

void SettingsUpdatesCard::setLocale(std::optional<AppLocale> locale)
{
    locale_ = std::move(locale);
    render();
}

ColorResource SettingsUpdatesCard::stateColor(const UpdateSettingsState& state)
{
    switch (state.kind()) {
    case Kind::ReadyToInstall:
        return ColorResource::PaletteSystemGreen;
    case Kind::Unable:
        return ColorResource::PaletteSystemRed;
    default:
        return ColorResource::PaletteSystemBlue;
    }
}

ColorResource SettingsUpdatesCard::buttonFillColor(const UpdateSettingsState& state)
{
    return state.is(Kind::Checking) ? ColorResource::Gray30 : ColorResource::Primary400;
}

bool SettingsUpdatesCard::pressShowsProgress(const UpdateSettingsState& state)
{
    return state.is(Kind::Downloading) || state.is(Kind::Verifying);
}

void SettingsUpdatesCard::render()
{
    const UpdateSettingsState state = store_.updateState();
    const bool off = store_.areChecksTurnedOff();
    // Checks turned off for this run: the badge and the button say so, rather
    // than a button that looks like it could check.
    const std::optional<QString> status = off
        ? std::optional<QString>(localizedText(QStringLiteral("Update checks are off"), locale_))
        : state.statusText(locale_);
    badge_->setVisible(status.has_value());
    badge_->setStatus(status.value_or(QString()), off ? ColorResource::Gray60 : stateColor(state));

    // With checks off for the run nothing is checked or downloaded whatever
    // the switches say: they show that, off and disabled, while the stored
    // choices stay as the user set them for a run with checks.
    checksRow_->setOn(!off && store_.automaticallyChecksForUpdates());
    checksRow_->setEnabled(!off);
    downloadsRow_->setOn(!off && store_.automaticallyDownloadsUpdates());
    downloadsRow_->setEnabled(!off && store_.automaticallyChecksForUpdates());

    actionTitle_->setText(localizedText(QStringLiteral("Check for Updates")));
    button_->setText(off ? localizedText(QStringLiteral("Turned Off"), locale_) : state.actionTitle(locale_));
    // Turned off reads as unavailable in light and dark alike: a faint fill
    // with muted text (white on Gray-30 looks like a live button in dark).
    button_->setButtonStyle(off ? SettingsFilledButtonStyle { ColorResource::Gray20, ColorResource::Gray50 }
                                : SettingsFilledButtonStyle { buttonFillColor(state), ColorResource::White100 });
    button_->setEnabled(store_.isUpdateActionEnabled());
}

void SettingsUpdatesCard::pressUpdateButton()
{
    // The state at the moment of the press decides, not the one rendered.
    store_.checkForUpdates(pressShowsProgress(store_.updateState()));
}

void SettingsUpdatesCard::changeEvent(QEvent* event)
{
    SettingsCard::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        render();
}

} // namespace vx
