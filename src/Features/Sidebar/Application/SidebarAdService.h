#pragma once

#include "Shared/ABTest/ABTestService.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <optional>

namespace vx {

// What the sidebar's image card shows: a picture that opens a page when clicked.
struct SidebarAdConfiguration {
    QUrl imageURL; // http or https
    QUrl linkURL; // http or https
    qint64 ttlSeconds = 0; // the assignment's time to live as fetched

    friend bool operator==(const SidebarAdConfiguration&, const SidebarAdConfiguration&) = default;
};

struct SidebarAdFetchResult {
    std::optional<SidebarAdConfiguration> configuration; // none: show no card
    // The assignment's time to live; 60 after a failed request, 0 when the
    // answer lacks the assignment.
    qint64 ttlSeconds = 0;
    bool requestSucceeded = false;

    friend bool operator==(const SidebarAdFetchResult&, const SidebarAdFetchResult&) = default;
};

// Asks the experiment service whether the image card shows and what it shows.
// Keeps no state between calls; reads only the assignment's flat parameters.
struct SidebarAdService {
    static inline const QString contextKey = QStringLiteral("mac_sidebar_ad_config");

    ABTestService abTestService;

    // Over the process-wide experiment service.
    static SidebarAdService makeDefault();

    // Main thread; never fails. A fresh cached assignment is answered without a request.
    QCoro::Task<SidebarAdFetchResult> fetchPlacement() const;

    // The card the assignment describes, or none when it is hidden or incomplete.
    std::optional<SidebarAdConfiguration> configuration(const ABTestAssignment& assignment) const;
};

} // namespace vx
