#pragma once

#include <QObject>
#include <QString>

namespace vx {

// The in-process notification centre for the names in AppNotificationNames:
// whoever posts says only that something happened; every window that cares
// connects to posted() and compares the name. Main thread only.
class AppNotificationHub final : public QObject {
    Q_OBJECT
public:
    static AppNotificationHub& shared();

    explicit AppNotificationHub(QObject* parent = nullptr);

    void post(const QString& name);

Q_SIGNALS:
    void posted(const QString& name);
};

} // namespace vx
