#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <chrono>

namespace vx::test {

// A private folder tree for one test: a data root, a settings folder and a
// download folder, all removed when the sandbox goes away.
class TestSandbox {
public:
    TestSandbox();

    QString root() const { return dir_.path(); }
    QString path(const QString& relative) const; // created folders are not implied
    QString makeDir(const QString& relative) const; // creates and returns it
    QString writeFile(const QString& relative, const QByteArray& bytes) const;

private:
    QTemporaryDir dir_;
};

// Spins the Qt event loop until `done` holds or the time-out (never under a minute,
// see TestSandbox.cpp) passes. Returns whether `done` held.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Spins the Qt event loop for the given time.
void spinEventLoop(std::chrono::milliseconds duration);

} // namespace vx::test
