#include "EngineBridge/Private/WrapperState.h"

#include <array>
#include <utility>

namespace vx::bridge_detail {

StorageErrorKind classifyStorageError(const lt::error_code& error)
{
    if (!error)
        return StorageErrorKind::none;
    namespace errc = boost::system::errc;
    // Compared as generic conditions, so a system error with the same number
    // matches whatever category libtorrent reported it in. First match wins.
    static const std::array<std::pair<errc::errc_t, StorageErrorKind>, 6> conditions = { {
        { errc::no_such_file_or_directory, StorageErrorKind::missingFile },
        { errc::permission_denied, StorageErrorKind::permissionDenied },
        { errc::no_space_on_device, StorageErrorKind::diskFull },
        { errc::read_only_file_system, StorageErrorKind::readOnlyVolume },
        { errc::no_such_device, StorageErrorKind::volumeUnavailable },
        { errc::io_error, StorageErrorKind::ioFailure },
    } };
    for (const auto& [condition, kind] : conditions) {
        if (error == errc::make_error_condition(condition))
            return kind;
    }
    return StorageErrorKind::unknown;
}

} // namespace vx::bridge_detail
