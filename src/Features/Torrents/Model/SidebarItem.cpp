/*
 * Defines the sidebar's filters: their order, names, icons and titles, and which tasks each one
 * shows. titleKey() supplies the English text behind both toString() and localizedTitle(), so
 * changing a key changes the raw name and the translation lookup together. sidebarItemFromString()
 * reverses toString() by trying the entries of allSidebarItems(), and filterTasks() applies
 * sidebarItemIncludes() to a list.
 */
#include "Features/Torrents/Model/SidebarItem.h"

#include "Features/Torrents/Model/ModelSupport.h"

namespace vx {

const std::array<SidebarItem, 5>& allSidebarItems()
{
    // An item left out of this array could not be found by sidebarItemFromString().
    static const std::array<SidebarItem, 5> all { SidebarItem::All, SidebarItem::Downloading, SidebarItem::Seeding,
        SidebarItem::Scheduled, SidebarItem::Completed };
    return all;
}

namespace {
    const char* titleKey(SidebarItem item)
    {
        switch (item) {
        case SidebarItem::All:
            return QT_TRANSLATE_NOOP("Localizable", "All");
        case SidebarItem::Downloading:
            return QT_TRANSLATE_NOOP("Localizable", "In Progress");
        case SidebarItem::Seeding:
            return QT_TRANSLATE_NOOP("Localizable", "Seeding");
        case SidebarItem::Scheduled:
            return QT_TRANSLATE_NOOP("Localizable", "Scheduled");
        case SidebarItem::Completed:
            // Leaves the switch so that the function ends in a return for any value.
            break;
        }
        return QT_TRANSLATE_NOOP("Localizable", "Completed");
    }
} // namespace

QString toString(SidebarItem item)
{
    return QString::fromLatin1(titleKey(item));
}

// Matches the English key exactly, case included: "In Progress" gives Downloading, while
// "Downloading" gives none.
std::optional<SidebarItem> sidebarItemFromString(const QString& raw)
{
    for (SidebarItem item : allSidebarItems())
        if (raw == toString(item))
            return item;
    return std::nullopt;
}

QString iconName(SidebarItem item)
{
    switch (item) {
    case SidebarItem::All:
        return QStringLiteral("all_icon");
    case SidebarItem::Downloading:
        return QStringLiteral("downloading_icon");
    case SidebarItem::Seeding:
        return QStringLiteral("seeding_icon");
    case SidebarItem::Scheduled:
        return QStringLiteral("scheduled_icon");
    case SidebarItem::Completed:
        break;
    }
    return QStringLiteral("completed_icon");
}

QString localizedTitle(SidebarItem item)
{
    return model::localizedText(titleKey(item));
}

bool sidebarItemIncludes(SidebarItem item, const TorrentTaskViewState& task)
{
    switch (item) {
    case SidebarItem::All:
        return true;
    case SidebarItem::Downloading:
        // A start date moves a task from here to Scheduled, whatever its state. The Seeding and
        // Completed filters ignore the date, so such a task can appear under two of them.
        return !task.scheduledStartDate
            && (task.state == TorrentState::Downloading || task.state == TorrentState::Checking
                || task.state == TorrentState::Paused);
    case SidebarItem::Seeding:
        return task.state == TorrentState::Seeding;
    case SidebarItem::Scheduled:
        return task.scheduledStartDate.has_value();
    case SidebarItem::Completed:
        return task.state == TorrentState::Completed;
    }
    return false;
}

TorrentTaskViewStates filterTasks(SidebarItem item, const TorrentTaskViewStates& tasks)
{
    // All accepts each task, so the list is returned without testing them.
    if (item == SidebarItem::All)
        return tasks;
    TorrentTaskViewStates shown;
    for (const TorrentTaskViewState& task : tasks)
        if (sidebarItemIncludes(item, task))
            shown.append(task);
    return shown;
}

} // namespace vx
