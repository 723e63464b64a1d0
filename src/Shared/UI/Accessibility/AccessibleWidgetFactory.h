#pragma once

#include <QAccessible>
#include <QWidget>

namespace vx {

// Makes assistive technologies see every `Widget` through `Interface` (a
// QAccessibleWidget subclass constructed from the widget). Installed once
// per pair, the first time a widget asks; later calls do nothing.
template <class Widget, class Interface> void installAccessibleInterfaceOnce()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
            if (object && object->isWidgetType() && className == QLatin1String(Widget::staticMetaObject.className()))
                return new Interface(static_cast<QWidget*>(object));
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace vx
