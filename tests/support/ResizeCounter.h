#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace vx::test {

// Counts the resizes a widget goes through.
class ResizeCounter : public QObject {
public:
    explicit ResizeCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            ++count;
        return false;
    }
};

} // namespace vx::test
