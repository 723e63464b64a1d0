#include "EngineBridge/BridgeLog.h"
#include "EngineBridge/Private/WrapperState.h"

#include <libtorrent/alert.hpp>

namespace vx::bridge_detail {

void WrapperState::drainAlerts()
{
    if (!session)
        return;
    // Everything queued is taken in one call, so one notification drains any
    // number of alerts and the queue never fills up to the point of dropping.
    std::vector<lt::alert*> alerts;
    session->pop_alerts(&alerts);
    for (lt::alert* alert : alerts)
        handleAlert(alert);
}

void WrapperState::handleAlert(lt::alert* /*alert*/)
{
    // Alerts answer alert-backed requests (storage moves, save-path resets,
    // file priorities, resume data); none of those is issued yet, so the
    // remaining alerts are informational and dropped here.
}

} // namespace vx::bridge_detail
