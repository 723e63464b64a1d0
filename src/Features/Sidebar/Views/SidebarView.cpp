#include "Features/Sidebar/Views/SidebarView.h"

#include "App/MainView.h"
#include "Features/Settings/Views/SettingsWindowPresenter.h"
#include "Features/Sidebar/Application/SidebarActivityViewModel.h"
#include "Features/Sidebar/Application/SidebarAdViewModel.h"
#include "Features/Sidebar/Views/SidebarActivityDetailsContent.h"
#include "Features/Sidebar/Views/SidebarActivityDetailsWindowPresenter.h"
#include "Features/Sidebar/Views/SidebarRowView.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/Updates/UpdateSettingsStore.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

    constexpr int cardSideInset = 20;
    constexpr int cardBottomInset = 10;
    constexpr int rowInset = 2;

    AppLocale currentLocale()
    {
        return AppLanguagePreference::current().locale();
    }

    QLabel* plainLabel(const QString& text, QWidget* parent)
    {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setText(text);
        return label;
    }

    QToolButton* closeButton(QWidget* parent)
    {
        auto* button = new QToolButton(parent);
        button->setObjectName(QStringLiteral("sidebarCardClose"));
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        button->setText(QStringLiteral("\u2715"));
        return button;
    }

} // namespace

SidebarView::SidebarView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , dependencies_(std::move(dependencies))
    , store_(*dependencies_.store)
    , mainView_(dependencies_.mainView)
{
    setObjectName(QStringLiteral("sidebarView"));
    setMinimumWidth(minimumSidebarWidth);
    setMaximumWidth(maximumSidebarWidth);

    adViewModel_ = dependencies_.adViewModel ? dependencies_.adViewModel : new SidebarAdViewModel();
    adViewModel_->setParent(this);
    activityViewModel_ = dependencies_.activityViewModel
        ? dependencies_.activityViewModel
        : new SidebarActivityViewModel(std::nullopt, nullptr, {}, std::nullopt, {}, dependencies_.analytics);
    activityViewModel_->setParent(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The filter list; it scrolls when the window is too short for it and the cards.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sidebarList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(10, 10, 10, 10);
    rows->setSpacing(0);
    const std::optional<SidebarItem> selected = mainView_ ? mainView_->selection() : std::nullopt;
    for (SidebarItem item : allSidebarItems()) {
        auto* row = new SidebarRowView(item, 0, selected == item, list);
        rows_[std::size_t(item)] = row;
        auto* inset = new QVBoxLayout;
        inset->setContentsMargins(0, rowInset, 0, rowInset);
        inset->addWidget(row);
        rows->addLayout(inset);
        connect(row, &QAbstractButton::clicked, this, [this, item] {
            if (mainView_)
                mainView_->handleSidebarSelectionChanged(item);
        });
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    // Pinned beneath the list: the card slot over the settings row.
    cardSlot_ = new QVBoxLayout;
    cardSlot_->setContentsMargins(0, 0, 0, 0);
    cardSlot_->setSpacing(0);
    column->addLayout(cardSlot_);

    // Stand-in settings row until the settings row widget lands: the settings button alone.
    settingsRow_ = new QWidget(this);
    settingsRow_->setObjectName(QStringLiteral("sidebarSettingsRow"));
    auto* settingsLayout = new QHBoxLayout(settingsRow_);
    settingsLayout->setContentsMargins(20, 8, 20, 12);
    auto* settingsButton = new QPushButton(localizedText(QStringLiteral("Settings")), settingsRow_);
    settingsButton->setObjectName(QStringLiteral("sidebarSettingsButton"));
    settingsButton->setFocusPolicy(Qt::NoFocus);
    settingsButton->setFlat(true);
    settingsLayout->addWidget(settingsButton);
    settingsLayout->addStretch(1);
    connect(settingsButton, &QPushButton::clicked, this, [this] {
        if (dependencies_.settingsPresenter)
            dependencies_.settingsPresenter->present();
    });
    column->addWidget(settingsRow_);

    lastSelection_ = selected;
    if (mainView_)
        connect(mainView_, &MainView::stateChanged, this, &SidebarView::followSelection);
    connect(&store_, &TorrentStore::tasksChanged, this, &SidebarView::recount);
    connect(adViewModel_, &SidebarAdViewModel::configurationChanged, this, &SidebarView::updateCardSlot);
    connect(adViewModel_, &SidebarAdViewModel::placementRequestSucceededChanged, this, &SidebarView::updateCardSlot);
    connect(adViewModel_, &SidebarAdViewModel::wasDismissedChanged, this, &SidebarView::updateCardSlot);
    connect(activityViewModel_, &SidebarActivityViewModel::configurationChanged, this, &SidebarView::updateCardSlot);
    recount();
    updateCardSlot();
}

SidebarView::~SidebarView() = default;

void SidebarView::recount()
{
    // One pass over the published list, read in place.
    std::array<qint64, 5> counts {};
    for (const TorrentTaskViewState& task : store_.tasks()) {
        for (SidebarItem item : allSidebarItems()) {
            if (sidebarItemIncludes(item, task))
                ++counts[std::size_t(item)];
        }
    }
    counts_ = counts;
    for (SidebarItem item : allSidebarItems())
        rows_[std::size_t(item)]->setCount(counts_[std::size_t(item)]);
}

void SidebarView::followSelection()
{
    if (!mainView_)
        return;
    const std::optional<SidebarItem> selection = mainView_->selection();
    if (selection == lastSelection_)
        return;
    lastSelection_ = selection;
    for (SidebarItem item : allSidebarItems())
        rows_[std::size_t(item)]->setSelected(selection == item);
    if (selection)
        reportSelection(*selection);
}

void SidebarView::reportSelection(SidebarItem item)
{
    AnalyticsService* analytics = dependencies_.analytics;
    if (!analytics)
        return;
    analytics->logEvent(AnalyticsEvent::SidebarFilterChanged, { { QStringLiteral("filter"), toString(item) } });
    if (item != SidebarItem::Scheduled)
        return;
    qint64 scheduled = 0;
    for (const TorrentTaskViewState& task : store_.tasks()) {
        if (sidebarItemIncludes(SidebarItem::Scheduled, task))
            ++scheduled;
    }
    analytics->logEvent(AnalyticsEvent::ScheduledViewOpened, { { QStringLiteral("scheduled_count"), scheduled } });
}

bool SidebarView::prefersActivityCard() const
{
    return (adViewModel_->placementRequestSucceeded() && !adViewModel_->configuration())
        || adViewModel_->wasDismissed();
}

SidebarView::Card SidebarView::wantedCard() const
{
    if (prefersActivityCard() && activityViewModel_->configuration())
        return Card::Activity;
    if (adViewModel_->configuration())
        return Card::Ad;
    return Card::None;
}

void SidebarView::updateCardSlot()
{
    const Card wanted = wantedCard();
    // The image card's identity is its picture's address; the activity card is
    // rebuilt for any change of its configuration.
    QString identity;
    if (wanted == Card::Activity) {
        const SidebarActivityConfiguration& activity = *activityViewModel_->configuration();
        identity = QStringList { activity.activityID, activity.title, activity.summary,
            toString(activity.primaryAction), activity.primaryURL.value_or(QUrl()).toString(),
            activity.secondaryAction ? toString(*activity.secondaryAction) : QString(),
            activity.secondaryURL.value_or(QUrl()).toString() }
                       .join(QChar(0x1f));
    } else if (wanted == Card::Ad) {
        identity = adViewModel_->configuration()->imageURL.toString(QUrl::FullyEncoded);
    }
    if (wanted == shownCard_ && identity == shownCardIdentity_)
        return;
    if (card_) {
        card_->hide();
        card_->deleteLater();
        card_ = nullptr;
    }
    shownCard_ = wanted;
    shownCardIdentity_ = identity;
    if (wanted == Card::None)
        return;
    QWidget* inner = wanted == Card::Ad ? makeAdCard() : makeActivityCard();
    card_ = new QWidget(this);
    card_->setObjectName(
        wanted == Card::Ad ? QStringLiteral("sidebarAdCardSlot") : QStringLiteral("sidebarActivityCardSlot"));
    auto* padding = new QVBoxLayout(card_);
    padding->setContentsMargins(cardSideInset, 0, cardSideInset, cardBottomInset);
    inner->setParent(card_);
    padding->addWidget(inner);
    cardSlot_->addWidget(card_);
    if (wanted == Card::Activity)
        activityViewModel_->recordViewed();
}

// Stand-in image card until the card widgets land: the link as a button and a close button.
QWidget* SidebarView::makeAdCard()
{
    const SidebarAdConfiguration configuration = *adViewModel_->configuration();
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("sidebarAdCard"));
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* open = new QPushButton(card);
    open->setObjectName(QStringLiteral("sidebarAdCardOpen"));
    open->setFocusPolicy(Qt::NoFocus);
    open->setText(configuration.imageURL.fileName());
    layout->addWidget(open, 1);
    auto* close = closeButton(card);
    layout->addWidget(close);
    connect(open, &QPushButton::clicked, this, &SidebarView::handleAdClick);
    connect(close, &QToolButton::clicked, this, &SidebarView::handleAdClose);
    return card;
}

// Stand-in activity card until the card widgets land: title, summary, the buttons and close.
QWidget* SidebarView::makeActivityCard()
{
    const SidebarActivityConfiguration configuration = *activityViewModel_->configuration();
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("sidebarActivityCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    head->addWidget(plainLabel(configuration.title, card), 1);
    auto* close = closeButton(card);
    head->addWidget(close);
    layout->addLayout(head);
    layout->addWidget(plainLabel(configuration.summary, card));
    auto* primary = new QPushButton(toString(configuration.primaryAction), card);
    primary->setObjectName(QStringLiteral("sidebarActivityPrimary"));
    primary->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(primary);
    connect(primary, &QPushButton::clicked, this, [this, configuration] {
        performActivityAction(configuration.primaryAction, configuration.primaryURL, configuration.title,
            QStringLiteral("primary"));
    });
    if (configuration.secondaryAction) {
        auto* secondary = new QPushButton(toString(*configuration.secondaryAction), card);
        secondary->setObjectName(QStringLiteral("sidebarActivitySecondary"));
        secondary->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(secondary);
        connect(secondary, &QPushButton::clicked, this, [this, configuration] {
            performActivityAction(*configuration.secondaryAction, configuration.secondaryURL, configuration.title,
                QStringLiteral("secondary"));
        });
    }
    connect(close, &QToolButton::clicked, this, [this] { activityViewModel_->dismiss(); });
    return card;
}

void SidebarView::handleAdClick()
{
    const std::optional<SidebarAdConfiguration> configuration = adViewModel_->configuration();
    if (dependencies_.analytics)
        dependencies_.analytics->logEvent(AnalyticsEvent::SidebarAdClick);
    LogManager::info(QStringLiteral("[Sidebar] Sidebar ad clicked"), LogCategory::Ui);
    if (!configuration || !openInBrowser(configuration->linkURL))
        LogManager::warning(QStringLiteral("[Sidebar] Sidebar ad link open failed"), LogCategory::Ui);
}

void SidebarView::handleAdClose()
{
    if (dependencies_.analytics)
        dependencies_.analytics->logEvent(AnalyticsEvent::SidebarAdClose);
    adViewModel_->dismiss();
}

void SidebarView::performActivityAction(SidebarActivityAction action, const std::optional<QUrl>& url,
    const QString& activityTitle, const QString& position)
{
    activityViewModel_->recordClick(action, position);
    switch (action) {
    case SidebarActivityAction::CheckForUpdates:
        if (dependencies_.updateStore)
            dependencies_.updateStore->checkForUpdates(false);
        return;
    case SidebarActivityAction::OpenClientDetails:
        if (!url) {
            LogManager::warning(QStringLiteral("[Sidebar] Sidebar activity details URL missing"), LogCategory::Ui);
            return;
        }
        if (dependencies_.presentActivityDetails)
            dependencies_.presentActivityDetails(activityTitle, *url);
        else
            SidebarActivityDetailsWindowPresenter::shared().present(activityTitle, *url);
        return;
    case SidebarActivityAction::OpenExternalWeb:
        if (!openInBrowser(url)) {
            LogManager::warning(
                QStringLiteral("[Sidebar] Sidebar activity link open failed action=external_web"), LogCategory::Ui);
        }
        return;
    }
}

bool SidebarView::isBrowserURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool SidebarView::openInBrowser(const std::optional<QUrl>& url)
{
    // Addresses come from the remote configuration: only web pages reach the desktop.
    return url && isBrowserURL(*url) && QDesktopServices::openUrl(*url);
}

QSize SidebarView::sizeHint() const
{
    return { idealSidebarWidth, QWidget::sizeHint().height() };
}

void SidebarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    adViewModel_->load();
    activityViewModel_->activate(currentLocale());
}

void SidebarView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        const AppLocale locale = currentLocale();
        if (!(locale == activityViewModel_->locale())) {
            activityViewModel_->setLocale(locale);
            activityViewModel_->applyConfiguration();
        }
    }
    QWidget::changeEvent(event);
}

} // namespace vx
