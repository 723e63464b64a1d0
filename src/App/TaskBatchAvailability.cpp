/*
 * Looks through the tasks for one that a batch start or stop would act on, ending at the first
 * match.
 */
#include "App/TaskBatchAvailability.h"

#include <algorithm>

namespace vx {

bool canStartAllTasks(const TorrentTaskViewStates& tasks)
{
    return std::any_of(tasks.begin(), tasks.end(), [](const TorrentTaskViewState& task) {
        // Completed alone does not tell whether a task is paused, so its flag decides.
        return task.state == TorrentState::Paused || (task.state == TorrentState::Completed && task.isPaused);
    });
}

bool canStopAllTasks(const TorrentTaskViewStates& tasks)
{
    return std::any_of(tasks.begin(), tasks.end(), [](const TorrentTaskViewState& task) {
        return !task.isScheduled() && (task.state == TorrentState::Downloading || task.state == TorrentState::Seeding);
    });
}

} // namespace vx
