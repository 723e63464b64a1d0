#pragma once

namespace vx::AnalyticsKeys {

// Bookkeeping of the analytics service in the settings store. Each key has one
// writer; "firstLaunchDate" is also read by the sidebar's activity card.
inline constexpr const char* kFirstLaunchDate = "analytics.firstLaunchDate"; // date, written once
inline constexpr const char* kAppExitPending = "analytics.appExitPending"; // true while the app runs
inline constexpr const char* kDownloadActivityDay = "analytics.downloadActivityDay"; // activity day
inline constexpr const char* kTaskHistory = "analytics.qiv.taskHistory"; // JSON bytes
inline constexpr const char* kSeedingReceipt = "analytics.qiv.seedingReceipt"; // {"day", "task_ids"}
inline constexpr const char* kDownloadID = "analytics.qiv.downloadID"; // lower-case UUID, written once
inline constexpr const char* kFirstObservedPayloadAt = "analytics.qiv.firstObservedPayloadAt"; // date, written once
inline constexpr const char* kActivityPingInstallationID = "analytics.cfu.installationID"; // lower-case UUID

} // namespace vx::AnalyticsKeys
