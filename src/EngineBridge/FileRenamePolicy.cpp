#include "EngineBridge/FileRenamePolicy.h"

namespace vx {

bool isSafeFileRenameTarget(std::string_view target)
{
    if (target.empty() || target.front() == '/')
        return false;
    if (target.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= target.size()) {
        const std::size_t slash = target.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? target.size() : slash;
        if (target.substr(start, end - start) == "..")
            return false;
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return true;
}

} // namespace vx
