/*
 * Takes the first of copy and link that the source offers, setting it explicitly because the
 * source may propose another action.
 */
#include "Shared/UI/DropActions.h"

#include <QDropEvent>

namespace vx {

bool acceptDropAsCopy(QDropEvent* event)
{
    for (const Qt::DropAction action : { Qt::CopyAction, Qt::LinkAction }) {
        if (event->possibleActions().testFlag(action)) {
            event->setDropAction(action);
            event->accept();
            return true;
        }
    }
    event->ignore();
    return false;
}

} // namespace vx
