/*
 * Small inline helpers for translating UTF-8 literals, leaving info-level breadcrumbs and turning
 * a task list into a set of its ids.
 */
#pragma once

// What the main window's source files share; not for use outside them.

#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Platform/Localization/LocalizedText.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

namespace vx::main_view_detail {

inline QString tr(const char* english)
{
    return localizedText(QString::fromUtf8(english));
}

inline void breadcrumb(const QString& message, const QString& category, const QVariantMap& data = {})
{
    CrashReporting::breadcrumbs().addBreadcrumb(message, category, data, CrashReportLevel::Info);
}

// Order is lost and equal ids collapse, so the set can be smaller than the list; an empty list
// gives an empty set.
inline QSet<QString> idsOf(const TorrentTaskViewStates& tasks)
{
    QSet<QString> ids;
    ids.reserve(tasks.size());
    for (const TorrentTaskViewState& task : tasks)
        ids.insert(task.id);
    return ids;
}

} // namespace vx::main_view_detail
