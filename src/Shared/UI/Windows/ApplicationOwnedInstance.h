#pragma once

#include <QCoreApplication>

#include <utility>

namespace vx {

// The one instance of a type that owns widgets (a window presenter), made on
// first use. A post routine deletes it while the QApplication is still whole,
// not with the other static objects: no widget may outlive the application.
template <typename T>
T& applicationOwnedInstance()
{
    static T* instance = nullptr;
    if (!instance) {
        instance = new T;
        qAddPostRoutine([] { delete std::exchange(instance, nullptr); });
    }
    return *instance;
}

} // namespace vx
