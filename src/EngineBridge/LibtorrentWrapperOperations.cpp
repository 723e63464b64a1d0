#include "EngineBridge/Private/WrapperState.h"

namespace vx::bridge_detail {

// Alert-backed requests register in `pendingOperations`; these two are the
// points where the session's end and a torrent's removal answer them. No
// request kind registers yet, so there is nobody to answer.

void WrapperState::failAllPendingOperations()
{
    pendingOperations.clear();
}

void WrapperState::cancelPendingOperationsForInfoHash(const std::string& /*infoHash*/) { }

} // namespace vx::bridge_detail
