#pragma once

#include "Features/Sidebar/Application/SidebarActivityService.h"
#include "Features/Sidebar/Views/SidebarSelection.h"
#include "Features/Torrents/Model/SidebarItem.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace vx {

class AnalyticsService;
class SettingsWindowPresenter;
class SidebarActivityViewModel;
class SidebarAdViewModel;
class SidebarImageLoader;
class SidebarRowView;
class SidebarSettingsRow;
class TorrentStore;
class UpdateSettingsStore;

// The sidebar column of the main window: the five task filters with their
// counts, at most one card (the image card or the activity card) above the
// settings row. It follows the main window's filter selection, reports its
// changes to analytics and carries out what the cards' buttons ask for.
//
// The counts are recomputed at every publication of the store's tasks; the
// selection is the main window's, handed in as a SidebarSelection: a row press
// hands the item to its owner, and every selection it publishes other than the
// last one seen is reported (never the one the sidebar starts with). Main
// thread only.
class SidebarView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumSidebarWidth = 220;
    static constexpr int idealSidebarWidth = 288;
    static constexpr int maximumSidebarWidth = 300;

    struct Dependencies {
        TorrentStore* store = nullptr; // required
        // The main window's filter selection; none: no row is selected and a
        // press changes nothing.
        SidebarSelection* selection = nullptr;
        AnalyticsService* analytics = nullptr; // none: no usage events
        // The activity card's update action; none: the action does nothing.
        UpdateSettingsStore* updateStore = nullptr;
        // The settings row's window; none: the settings button does nothing.
        SettingsWindowPresenter* settingsPresenter = nullptr;
        // The card models; the sidebar takes them over. None: made here, over
        // the process-wide experiment service and settings store.
        SidebarAdViewModel* adViewModel = nullptr;
        SidebarActivityViewModel* activityViewModel = nullptr;
        // Where the image card's pictures come from; none: the application's one loader.
        SidebarImageLoader* imageLoader = nullptr;
        // The activity details window; none: the application's one presenter.
        std::function<void(const QString& title, const QUrl& url)> presentActivityDetails;
    };

    explicit SidebarView(Dependencies dependencies, QWidget* parent = nullptr);
    ~SidebarView() override;

    // --- the filter list -------------------------------------------------------------
    SidebarRowView* row(SidebarItem item) const { return rows_[std::size_t(item)]; }
    qint64 count(SidebarItem item) const { return counts_[std::size_t(item)]; }

    // --- the card slot ---------------------------------------------------------------
    enum class Card { None, Ad, Activity };
    // True when the ad placement succeeded without an ad, or the ad was closed.
    bool prefersActivityCard() const;
    // The card the models' state asks for.
    Card wantedCard() const;
    Card shownCard() const { return shownCard_; }
    // The shown card (a SidebarAdCard or a SidebarActivityCard); null while the slot is empty.
    QWidget* cardWidget() const { return card_; }
    SidebarAdViewModel& adViewModel() const { return *adViewModel_; }
    SidebarActivityViewModel& activityViewModel() const { return *activityViewModel_; }
    SidebarSettingsRow* settingsRow() const { return settingsRow_; }

    // The image card's click: "sidebar_ad_click", then the link in the browser.
    void handleAdClick();
    // The image card's close: "sidebar_ad_close", then the model forgets the ad.
    void handleAdClose();
    // One button of the activity card; `position` is "primary" or "secondary".
    void performActivityAction(SidebarActivityAction action, const std::optional<QUrl>& url,
        const QString& activityTitle, const QString& position);

    // Whether the browser may be given `url`: only http and https addresses.
    static bool isBrowserURL(const QUrl& url);

    // The ideal width, which the main window's splitter starts the column at.
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void recount();
    void followSelection();
    void reportSelection(SidebarItem item);
    void updateCardSlot();
    QWidget* makeAdCard(QWidget* parent);
    QWidget* makeActivityCard(QWidget* parent);
    bool openInBrowser(const std::optional<QUrl>& url);

    Dependencies dependencies_;
    TorrentStore& store_;
    QPointer<SidebarSelection> selection_;
    SidebarAdViewModel* adViewModel_ = nullptr;
    SidebarActivityViewModel* activityViewModel_ = nullptr;

    std::array<SidebarRowView*, 5> rows_ {};
    std::array<qint64, 5> counts_ {};
    std::optional<SidebarItem> lastSelection_;

    QVBoxLayout* cardSlot_ = nullptr;
    QWidget* cardPadding_ = nullptr; // the card's insets
    QWidget* card_ = nullptr;
    Card shownCard_ = Card::None;
    // What the shown card was built for: the image address or the activity id.
    QString shownCardIdentity_;
    SidebarSettingsRow* settingsRow_ = nullptr;
};

} // namespace vx
