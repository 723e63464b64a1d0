#include "Features/Sidebar/Views/StatisticsWindowPresenter.h"

#include "Features/Sidebar/Views/StatisticsWindowContent.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/AppWindowHosting.h"
#include "Shared/UI/Windows/EscapeClosableWindow.h"

namespace vx {

StatisticsWindowPresenter& StatisticsWindowPresenter::shared()
{
    static auto* presenter = new StatisticsWindowPresenter;
    return *presenter;
}

StatisticsWindowPresenter::StatisticsWindowPresenter(QObject* parent)
    : QObject(parent)
{
}

StatisticsWindowPresenter::~StatisticsWindowPresenter()
{
    delete window_.data();
}

QWidget* StatisticsWindowPresenter::window() const
{
    return window_.data();
}

StatisticsWindowContent* StatisticsWindowPresenter::content() const
{
    return content_.data();
}

void StatisticsWindowPresenter::show(TorrentStore& store)
{
    // 1. The store records the current tasks and republishes the summary.
    store.refreshStatisticsSummary();

    // 2. The one window, made on first use; closing only hides it.
    if (!window_) {
        auto* window = new EscapeClosableWindow;
        window->setObjectName(QStringLiteral("statisticsWindow"));
        auto* content = new StatisticsWindowContent(window);
        AppWindowHosting::hostContent(window, content, contentSize);
        window->setMinimumSize(minimumContentSize);
        window_ = window;
        content_ = content;
    }

    // 3. Titled in the language chosen now, at every show.
    window_->setWindowTitle(localizedText(QStringLiteral("Statistics")));

    // 4. Bound to this store.
    content_->bind(store);

    // 5–7. Centred, in front, and centred once more after the first layout.
    AppWindowHosting::presentCentered(window_, contentSize);
}

} // namespace vx
