/*
 * Shows a task's details in one reusable window. Data flows one way: present() puts the task id
 * and store into the model, makes the window if there is none, and showModel() passes both to the
 * panel. The model holds the store weakly and signals when it is replaced or destroyed, which runs
 * showModel() again, so the panel never keeps showing a store that is gone.
 */
#include "Features/Torrents/Views/TaskWindows/TaskInfoWindowPresenter.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Toasts/ToastHost.h"
#include "Shared/UI/Windows/AppWindowHosting.h"
#include "Shared/UI/Windows/ApplicationOwnedInstance.h"
#include "Shared/UI/Windows/EscapeClosableWindow.h"

#include <QEvent>
#include <QVBoxLayout>

namespace vx {

void TaskInfoWindowModel::setTorrentID(const QString& value)
{
    torrentID_ = value;
    Q_EMIT torrentIDChanged();
}

void TaskInfoWindowModel::setStore(TorrentStore* store)
{
    // Setting the same store again emits nothing, so a caller that changed only the id must
    // refresh the panel itself.
    if (store_ == store)
        return;
    // Without this, the old store's destruction would still announce a change after a new store
    // had taken its place.
    if (store_)
        disconnect(store_, &QObject::destroyed, this, nullptr);
    store_ = store;
    // Announced once the store is gone for good (the weak reference is empty by then).
    if (store)
        connect(store, &QObject::destroyed, this, &TaskInfoWindowModel::storeChanged, Qt::QueuedConnection);
    Q_EMIT storeChanged();
}

TaskInfoWindowPresenter& TaskInfoWindowPresenter::shared()
{
    return applicationOwnedInstance<TaskInfoWindowPresenter>();
}

TaskInfoWindowPresenter::TaskInfoWindowPresenter(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
    // The weak store going away leaves an empty window.
    connect(&model_, &TaskInfoWindowModel::storeChanged, this, &TaskInfoWindowPresenter::showModel);
}

TaskInfoWindowPresenter::~TaskInfoWindowPresenter()
{
    // The window sends events to this filter while it is being destroyed.
    if (window_)
        window_->removeEventFilter(this);
    delete window_;
}

QString TaskInfoWindowPresenter::localizedTitle()
{
    return localizedText(QStringLiteral("Task Info"));
}

void TaskInfoWindowPresenter::setPresentEditDownload(TaskInfoPanelContent::PresentEditDownload present)
{
    // Kept for a panel that is made later; a panel that already exists does not read services_
    // again, so it gets the function directly.
    services_.presentEditDownload = present;
    if (panel_)
        panel_->setPresentEditDownload(std::move(present));
}

void TaskInfoWindowPresenter::present(const QString& torrentID, TorrentStore& store)
{
    // The id goes first: setStore() may run showModel() at once, which would otherwise pair the
    // new store with the old id.
    model_.setTorrentID(torrentID);
    model_.setStore(&store);
    EscapeClosableWindow* window = makeWindowIfNeeded();
    window->setWindowTitle(localizedTitle());
    // Needed besides the signal: on the first call the panel did not exist when the store was set,
    // and an unchanged store sends no signal.
    showModel();

    const QSize fallback(contentWidth, contentHeight);
    AppWindowHosting::presentCentered(window, fallback);
}

void TaskInfoWindowPresenter::showModel()
{
    if (!panel_)
        return;
    TorrentStore* store = model_.store();
    // With no store the panel is hidden, which leaves the window open but empty.
    panel_->setVisible(store != nullptr);
    panel_->setTask(store, model_.torrentID());
}

EscapeClosableWindow* TaskInfoWindowPresenter::makeWindowIfNeeded()
{
    if (window_)
        return window_;
    // Floating, with the window manager's usual buttons; resizable.
    window_ = new EscapeClosableWindow(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    window_->setObjectName(QStringLiteral("TaskInfoWindow"));
    // Closing must only hide the window, so that the next presentation finds the same panel and
    // its state.
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->setWindowTitle(localizedTitle());
    // The title is a translated string set once, so eventFilter() has to renew it when the
    // language changes.
    window_->installEventFilter(this);
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("TaskInfoWindowRootView"));
    root->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    panel_ = new TaskInfoPanelContent(services_, root);
    layout->addWidget(panel_);
    AppWindowHosting::hostContent(window_, root, QSize(contentWidth, contentHeight));
    window_->setMinimumSize(minimumContentWidth, minimumContentHeight);
    ToastHost::install(root);
    return window_;
}

bool TaskInfoWindowPresenter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && watched == window_)
        window_->setWindowTitle(localizedTitle());
    // The event is passed on, so the window still handles the language change itself.
    return QObject::eventFilter(watched, event);
}

} // namespace vx
