#include "EngineBridge/Private/PendingOperations.h"

namespace vx::bridge_detail {

// The points where the session's end and a torrent's removal answer every
// request still waiting for libtorrent.

void WrapperState::failAllPendingOperations()
{
    failAllPendingOperationsOf(*this);
}

void WrapperState::cancelPendingOperationsForInfoHash(const std::string& infoHash)
{
    cancelPendingOperationsOf(*this, infoHash);
}

} // namespace vx::bridge_detail
