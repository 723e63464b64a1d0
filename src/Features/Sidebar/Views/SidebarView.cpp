/*
 * Builds the sidebar column and keeps it in step with its sources through signals. A change of the
 * store's tasks leads to recount, a possible change of selection to followSelection, and a change
 * in either card model to updateCardSlot. Row presses only pass the item to the selection's owner;
 * the highlight changes when the owner signals back. The card slot is rebuilt only when the wanted
 * card or its identity string differs from what is shown. The card models are asked to load when
 * the view is shown, not when it is built.
 */
#include "Features/Sidebar/Views/SidebarView.h"

#include "Features/Sidebar/Application/SidebarActivityViewModel.h"
#include "Features/Sidebar/Application/SidebarAdViewModel.h"
#include "Features/Sidebar/Views/SidebarActivityDetailsContent.h"
#include "Features/Sidebar/Views/SidebarActivityDetailsWindowPresenter.h"
#include "Features/Sidebar/Views/SidebarActivityCard.h"
#include "Features/Sidebar/Views/SidebarAdCard.h"
#include "Features/Sidebar/Views/SidebarRowView.h"
#include "Features/Sidebar/Views/SidebarHelpMenu.h"
#include "Features/Sidebar/Views/SidebarHelpMenuDismissal.h"
#include "Features/Sidebar/Views/SidebarSettingsRow.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"
#include "Shared/UI/ExternalUrlOpening.h"
#include "Shared/Updates/UpdateSettingsStore.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vx {

namespace {

    constexpr int cardSideInset = 20;
    constexpr int cardBottomInset = 10;
    constexpr int rowInset = 2;

    // Read anew at each call, so a language change is picked up without any cached value to
    // refresh.
    AppLocale currentLocale()
    {
        return AppLanguagePreference::current().locale();
    }

} // namespace

// The store is dereferenced here, so it must not be null. store_ and selection_ read the
// moved-into member, which works because dependencies_ is declared before them in the class.
SidebarView::SidebarView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , dependencies_(std::move(dependencies))
    , store_(*dependencies_.store)
    , selection_(dependencies_.selection)
{
    setObjectName(QStringLiteral("sidebarView"));
    setMinimumWidth(minimumSidebarWidth);
    setMaximumWidth(maximumSidebarWidth);

    // Models passed in are reparented just like the ones made here, so they are destroyed with the
    // view and the caller must not delete them.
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
    const std::optional<SidebarItem> selected = selection_ ? selection_->selection() : std::nullopt;
    for (SidebarItem item : allSidebarItems()) {
        auto* row = new SidebarRowView(item, 0, selected == item, list);
        // The item's enum value is the index into rows_ and counts_, both of five slots. A new
        // filter needs a value that fits, or larger arrays.
        rows_[std::size_t(item)] = row;
        auto* inset = new QVBoxLayout;
        // 2 px above and below each row make a 4 px gap between neighbours, as the list's own
        // spacing is 0.
        inset->setContentsMargins(0, rowInset, 0, rowInset);
        inset->addWidget(row);
        rows->addLayout(inset);
        connect(row, &QAbstractButton::clicked, this, [this, item] {
            // The selection belongs to someone else and may be gone by now; the QPointer is then
            // null and the press does nothing.
            if (selection_)
                selection_->choose(item);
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

    settingsRow_ = new SidebarSettingsRow(dependencies_.settingsPresenter, this);
    column->addWidget(settingsRow_);

    // Remembering the starting selection keeps the first signal from reporting it as a change.
    lastSelection_ = selected;
    if (selection_)
        connect(selection_, &SidebarSelection::selectionMayHaveChanged, this, &SidebarView::followSelection);
    connect(&store_, &TorrentStore::tasksChanged, this, &SidebarView::recount);
    connect(adViewModel_, &SidebarAdViewModel::configurationChanged, this, &SidebarView::updateCardSlot);
    connect(adViewModel_, &SidebarAdViewModel::placementRequestSucceededChanged, this, &SidebarView::updateCardSlot);
    connect(adViewModel_, &SidebarAdViewModel::wasDismissedChanged, this, &SidebarView::updateCardSlot);
    connect(activityViewModel_, &SidebarActivityViewModel::configurationChanged, this, &SidebarView::updateCardSlot);
    // The signals tell of later changes only, so the state that already exists is taken in once
    // here.
    recount();
    updateCardSlot();
}

SidebarView::~SidebarView() = default;

// Each task is tested against every filter with no early exit, so one that matches two filters
// counts in both, and the badges need not add up to the number of tasks.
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
    if (!selection_)
        return;
    const std::optional<SidebarItem> selection = selection_->selection();
    // The signal says only that something may have changed; without this test a repeated signal
    // would send the same analytics event twice.
    if (selection == lastSelection_)
        return;
    // Stored before the rows and analytics are touched, so a nested signal with the same selection
    // stops at the test above.
    lastSelection_ = selection;
    for (SidebarItem item : allSidebarItems())
        rows_[std::size_t(item)]->setSelected(selection == item);
    // A cleared selection still updates the rows and becomes the last one seen, but there is no
    // item to report. Choosing the former item again is then reported as a change.
    if (selection)
        reportSelection(*selection);
}

void SidebarView::reportSelection(SidebarItem item)
{
    AnalyticsService* analytics = dependencies_.analytics;
    if (!analytics)
        return;
    analytics->logEvent(AnalyticsEvent::SidebarFilterChanged, { { QStringLiteral("filter"), toString(item) } });
    // The scheduled filter sends a second event, with its task count taken from the store at this
    // moment.
    if (item != SidebarItem::Scheduled)
        return;
    qint64 scheduled = 0;
    for (const TorrentTaskViewState& task : store_.tasks()) {
        if (sidebarItemIncludes(SidebarItem::Scheduled, task))
            ++scheduled;
    }
    analytics->logEvent(AnalyticsEvent::ScheduledViewOpened, { { QStringLiteral("scheduled_count"), scheduled } });
}

// While the ad request is still unanswered, or after it failed, this is false unless the ad was
// closed, so the activity card doesn't step in early.
bool SidebarView::prefersActivityCard() const
{
    return (adViewModel_->placementRequestSucceeded() && !adViewModel_->configuration())
        || adViewModel_->wasDismissed();
}

// Being preferred is not enough: the activity card also needs a configuration. If the request
// succeeded without an ad, the result is Activity when an activity is configured and None when it
// isn't.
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
        // The separator keeps neighbouring fields apart: without it, title "ab" with summary "c"
        // would equal "a" with "bc". Absent addresses and actions become empty strings, so the
        // other fields keep their places.
        identity = QStringList { activity.activityID, activity.title, activity.summary,
            toString(activity.primaryAction), activity.primaryURL.value_or(QUrl()).toString(),
            activity.secondaryAction ? toString(*activity.secondaryAction) : QString(),
            activity.secondaryURL.value_or(QUrl()).toString() }
                       .join(QChar(0x1f));
    } else if (wanted == Card::Ad) {
        // An ad with the same picture but a new link keeps its card. The click still opens the new
        // link, because handleAdClick reads it from the model.
        identity = adViewModel_->configuration()->imageURL.toString(QUrl::FullyEncoded);
    }
    // Signals that change nothing visible end here, which also avoids another recordViewed for the
    // same card.
    if (wanted == shownCard_ && identity == shownCardIdentity_)
        return;
    // This can run inside a click on the card's own button, so the card is hidden now and deleted
    // later. It is a child of the padding and goes with it, hence both pointers are cleared.
    if (cardPadding_) {
        cardPadding_->hide();
        cardPadding_->deleteLater();
        cardPadding_ = nullptr;
        card_ = nullptr;
    }
    shownCard_ = wanted;
    shownCardIdentity_ = identity;
    if (wanted == Card::None)
        return;
    cardPadding_ = new QWidget(this);
    cardPadding_->setObjectName(QStringLiteral("sidebarCardSlot"));
    auto* padding = new QVBoxLayout(cardPadding_);
    padding->setContentsMargins(cardSideInset, 0, cardSideInset, cardBottomInset);
    card_ = wanted == Card::Ad ? makeAdCard(cardPadding_) : makeActivityCard(cardPadding_);
    padding->addWidget(card_);
    cardSlot_->addWidget(cardPadding_);
    if (wanted == Card::Activity)
        activityViewModel_->recordViewed();
}

// Requires an ad configuration; updateCardSlot calls it only when wantedCard has found one.
QWidget* SidebarView::makeAdCard(QWidget* parent)
{
    return new SidebarAdCard(
        *adViewModel_->configuration(), [this] { handleAdClick(); }, [this] { handleAdClose(); },
        dependencies_.imageLoader, parent);
}

QWidget* SidebarView::makeActivityCard(QWidget* parent)
{
    // A copy, captured by the button callbacks: they act on the activity the card was built for,
    // even if the model has moved on to another.
    const SidebarActivityConfiguration configuration = *activityViewModel_->configuration();
    // Stays empty when there is no second action, and the card receives it that way.
    std::function<void()> secondary;
    if (configuration.secondaryAction) {
        secondary = [this, configuration] {
            performActivityAction(*configuration.secondaryAction, configuration.secondaryURL, configuration.title,
                QStringLiteral("secondary"));
        };
    }
    return new SidebarActivityCard(
        configuration, currentLocale(),
        [this, configuration] {
            performActivityAction(configuration.primaryAction, configuration.primaryURL, configuration.title,
                QStringLiteral("primary"));
        },
        std::move(secondary), [this] { activityViewModel_->dismiss(); }, parent);
}

void SidebarView::handleAdClick()
{
    const std::optional<SidebarAdConfiguration> configuration = adViewModel_->configuration();
    if (dependencies_.analytics)
        dependencies_.analytics->logEvent(AnalyticsEvent::SidebarAdClick);
    LogManager::info(QStringLiteral("[Sidebar] Sidebar ad clicked"), LogCategory::Ui);
    // A missing configuration, a refused address and a failed opening all end in the same warning.
    if (!configuration || !openInBrowser(configuration->linkURL))
        LogManager::warning(QStringLiteral("[Sidebar] Sidebar ad link open failed"), LogCategory::Ui);
}

void SidebarView::handleAdClose()
{
    if (dependencies_.analytics)
        dependencies_.analytics->logEvent(AnalyticsEvent::SidebarAdClose);
    // The model's signals then bring updateCardSlot round to replace or remove the card.
    adViewModel_->dismiss();
}

void SidebarView::performActivityAction(SidebarActivityAction action, const std::optional<QUrl>& url,
    const QString& activityTitle, const QString& position)
{
    // Recorded before the action is tried, so a click counts even when its address is missing or
    // fails to open.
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
        // A presenter handed in through the dependencies takes precedence over the shared one.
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
    // The host is required as well: a file or mailto address fails on its scheme, and "https:"
    // with nothing after it fails for lack of a host.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

// The checks run left to right: the address must exist before it is read and pass the filter
// before it is opened. False therefore covers an absent, a refused and an unopened address alike.
bool SidebarView::openInBrowser(const std::optional<QUrl>& url)
{
    // Addresses come from the remote configuration: only web pages reach the desktop.
    return url && isBrowserURL(*url) && openExternalUrl(*url);
}

QSize SidebarView::sizeHint() const
{
    // 288 lies within the 220 to 300 limits set in the constructor; the height is left to the
    // layout.
    return { idealSidebarWidth, QWidget::sizeHint().height() };
}

void SidebarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Both calls are repeated at every show, not just the first.
    adViewModel_->load();
    activityViewModel_->activate(currentLocale());
}

void SidebarView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        const AppLocale locale = currentLocale();
        // Language changes that leave the locale as it was don't reapply the configuration.
        if (!(locale == activityViewModel_->locale())) {
            // The locale has to be set first, so that the configuration is applied for the new
            // language. Applying it may replace the card through updateCardSlot, which is why
            // card_ is read only afterwards; the cast gives null for an empty slot or an image
            // card.
            activityViewModel_->setLocale(locale);
            activityViewModel_->applyConfiguration();
        }
        // A card kept through the change takes the new language for its buttons.
        if (auto* activityCard = qobject_cast<SidebarActivityCard*>(card_))
            activityCard->setLocale(locale);
    }
    QWidget::changeEvent(event);
}

} // namespace vx
