#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>

namespace vx::test {

// A stand-in for xdg-open in a folder of its own: started, it writes the
// descriptors it got (as `ls -l /proc/self/fd` lists them, less the listed folder itself) and its first
// argument into files beside it. Put first in PATH through environment()
// (a child's environment) or install() (this process's own, undone when the
// stand-in goes away).
class OpenerStandIn {
public:
    explicit OpenerStandIn(const QString& folder);
    ~OpenerStandIn();
    OpenerStandIn(const OpenerStandIn&) = delete;
    OpenerStandIn& operator=(const OpenerStandIn&) = delete;

    void addTo(QProcessEnvironment& environment) const;
    void install();

    // Waits until the stand-in has run; false when it did not in time.
    bool waitForRun(std::chrono::milliseconds timeout) const;
    // The numbers of the descriptors it was started with, ascending.
    QList<int> descriptors() const;
    QString listing() const; // the whole `ls -l` text
    QString argument() const;

private:
    QString folder_;
    QString record_;
    bool installed_ = false;
    QByteArray savedPath_;
    QByteArray savedRecord_;
};

} // namespace vx::test
