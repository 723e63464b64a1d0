#pragma once

namespace vx {

// The state of an activity page in the details window.
enum class SidebarActivityPageState { Loading, Loaded, Failed };

} // namespace vx
