/*
 * Hashes a resume-data key by id and instant, with an invalid date as 0.
 */
#include "Features/Torrents/Model/TorrentTaskCheckpoint.h"

namespace vx {

size_t qHash(const TorrentTaskResumeDataKey& key, size_t seed) noexcept
{
    const qint64 instant = key.addedDate.isValid() ? key.addedDate.toMSecsSinceEpoch() : 0;
    return qHashMulti(seed, key.id.rawValue, instant);
}

} // namespace vx
