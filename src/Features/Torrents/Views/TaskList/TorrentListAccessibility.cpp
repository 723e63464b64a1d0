/*
 * Exposes the task list to assistive technology through Qt's accessibility interfaces. A factory
 * makes one list interface per list widget, and that makes a row interface the first time a client
 * asks for a task, by index or by screen position. Rows hold only a task id and look everything
 * else up in the live list, so reordering tasks does not stale them. The list interface keeps the
 * ids of the registered rows and is itself found through a static table keyed by the list's
 * address. Selection changes go through that table, so they reach existing rows and create none.
 */
#include "Features/Torrents/Views/TaskList/TorrentListAccessibility.h"

#include "Features/Torrents/Views/TaskList/TorrentListModel.h"
#include "Features/Torrents/Views/TaskList/TorrentListView.h"
#include "Features/Torrents/Views/TaskList/TorrentRowDelegate.h"
#include "Features/Torrents/Views/TaskList/TorrentRowPresentation.h"
#include "Shared/Platform/Localization/LocalizedText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace vx {

namespace {

    bool isSelected(const TorrentMultiSelectionState& selection, const QString& id)
    {
        // A task counts as selected in either of two ways: as a member of the bulk set, or as the
        // single focused task outside it. Both the row state and the change events use this test,
        // so they cannot disagree.
        return selection.selectedIDs.contains(id) || selection.focusedNonBulkID == id;
    }

    // One task row. Rows are not widgets, so the interface names its task by
    // id and asks the list for everything else; it turns invalid once the
    // list no longer shows the task.
    class TorrentRowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
    public:
        TorrentRowAccessible(TorrentListView* list, QString id)
            : list_(list)
            , id_(std::move(id))
        {
        }

        const QString& id() const { return id_; }

        // The null test must come first: a client can hold a row after the list is destroyed. A
        // negative row means the model no longer has the task.
        bool isValid() const override { return list_ && list_->listModel().rowOf(id_) >= 0; }
        // With no QObject behind a row, Qt cannot tie the interface's lifetime to one, so the list
        // interface registers and deletes rows by hand.
        QObject* object() const override { return nullptr; }
        QWindow* window() const override
        {
            return list_ && list_->window() ? list_->window()->windowHandle() : nullptr;
        }

        QAccessibleInterface* childAt(int, int) const override { return nullptr; }
        QAccessibleInterface* parent() const override
        {
            // The query returns the list's cached interface or has the factory make it.
            return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
        }
        QAccessibleInterface* child(int) const override { return nullptr; }
        int childCount() const override { return 0; }
        int indexOfChild(const QAccessibleInterface*) const override { return -1; }

        QString text(QAccessible::Text kind) const override
        {
            const TorrentTaskViewState* task = shownTask();
            if (!task || kind != QAccessible::Name)
                return {};
            return TorrentListAccessibility::spokenName(*list_, *task);
        }
        void setText(QAccessible::Text, const QString&) override { }

        QRect rect() const override
        {
            if (!isValid())
                return {};
            // Rounds outwards so the whole card is covered: a card at (10.5, 20.2) sized 300 × 80
            // becomes (10, 20) sized 301 × 81. Only the corner is mapped to the screen; the size
            // carries over.
            const QRect card = list_->cardRect(id_).toAlignedRect();
            return QRect(list_->viewport()->mapToGlobal(card.topLeft()), card.size());
        }

        QAccessible::Role role() const override { return QAccessible::ListItem; }

        QAccessible::State state() const override
        {
            QAccessible::State state;
            // A row whose task has gone reports only that it is invalid, because the selection and
            // geometry below need a live list.
            if (!isValid()) {
                state.invalid = true;
                return state;
            }
            state.selectable = true;
            state.selected = isSelected(list_->selection(), id_);
            const QRect card = list_->cardRect(id_).toAlignedRect();
            // A card scrolled out of view is offscreen but not invisible: in a viewport 600 high,
            // a card from 700 to 780 sets only that flag. A hidden list sets both.
            if (!list_->isVisible() || !list_->viewport()->rect().intersects(card)) {
                state.invisible = !list_->isVisible();
                state.offscreen = true;
            }
            return state;
        }

        void* interface_cast(QAccessible::InterfaceType type) override
        {
            // The action interface is a second base class, so its address can differ from that of
            // the object. The cast adjusts the pointer before it is lost in the void pointer.
            if (type == QAccessible::ActionInterface)
                return static_cast<QAccessibleActionInterface*>(this);
            return nullptr;
        }

        QStringList actionNames() const override
        {
            return { TorrentListAccessibility::selectTaskAction, TorrentListAccessibility::showInFolderAction };
        }
        // The action name is also the localization key. doAction compares the untranslated name,
        // so translated text must not be used as the identifier.
        QString localizedActionName(const QString& name) const override { return localizedText(name); }
        QString localizedActionDescription(const QString& name) const override { return localizedText(name); }
        void doAction(const QString& name) override
        {
            if (!isValid())
                return;
            // Both go through the list's own paths, so the window sees the same
            // selection edit a click makes and the reveal keeps the store's rule.
            if (name == TorrentListAccessibility::selectTaskAction)
                list_->selectTaskAlone(id_);
            else if (name == TorrentListAccessibility::showInFolderAction)
                list_->revealTaskIfAllowed(id_);
        }
        QStringList keyBindingsForAction(const QString&) const override { return {}; }

    private:
        // Looked up afresh on each call and null when the task is not shown. Use the pointer at
        // once and do not keep it across a model change.
        const TorrentTaskViewState* shownTask() const
        {
            if (!list_)
                return nullptr;
            const int row = list_->listModel().rowOf(id_);
            return row < 0 ? nullptr : &list_->listModel().task(row);
        }

        // Clears itself when the list is destroyed, which is what the null checks in this class
        // rely on.
        QPointer<TorrentListView> list_;
        QString id_;
    };

    // The list: its children are the rows in display order (the scroll bar
    // and viewport widgets are left out, as Qt's own item views do).
    class TorrentListAccessible final : public QAccessibleWidget {
    public:
        explicit TorrentListAccessible(TorrentListView* list)
            : QAccessibleWidget(list, QAccessible::List)
            , key_(list)
        {
            existing().insert(key_, this);
            // Rows whose task left the list are dropped when the rows are
            // rebuilt; interfaces of rows still shown keep their ids.
            QObject::connect(&list->listModel(), &QAbstractItemModel::modelReset, list, [list] {
                // Looks the interface up again instead of capturing it: the connection lives as
                // long as the list, while the interface could be deleted earlier.
                if (TorrentListAccessible* self = existing().value(list))
                    self->dropRowsNoLongerShown();
            });
        }

        ~TorrentListAccessible() override
        {
            // Not widget(): the list is already gone when Qt drops its interface.
            existing().remove(key_);
            for (const QAccessible::Id id : std::as_const(rowIDs_))
                QAccessible::deleteAccessibleInterface(id);
        }

        // The interface of a list, when some client has asked for one.
        static QHash<const QObject*, TorrentListAccessible*>& existing()
        {
            static QHash<const QObject*, TorrentListAccessible*> interfaces;
            return interfaces;
        }

        // Null once the widget is gone, so callers check it before use.
        TorrentListView* list() const { return static_cast<TorrentListView*>(widget()); }

        // Callers may still hold the interface while Qt drops it with the list.
        int childCount() const override { return list() ? list()->listModel().rowCount() : 0; }

        QAccessibleInterface* child(int index) const override
        {
            if (!list())
                return nullptr;
            const TorrentListModel& model = list()->listModel();
            if (index < 0 || index >= model.rowCount())
                return nullptr;
            return rowInterface(model.task(index).id);
        }

        int indexOfChild(const QAccessibleInterface* child) const override
        {
            // The cast turns away interfaces that are not task rows, and those get -1.
            if (const auto* row = dynamic_cast<const TorrentRowAccessible*>(child); row && list())
                return list()->listModel().rowOf(row->id());
            return -1;
        }

        QAccessibleInterface* childAt(int x, int y) const override
        {
            if (!list())
                return nullptr;
            // Clients pass screen coordinates, while the hit test works in the viewport's. A point
            // that hits no task yields no child.
            const QPoint point = list()->viewport()->mapFromGlobal(QPoint(x, y));
            if (const std::optional<QString> id = list()->taskIDAt(point))
                return rowInterface(*id);
            return nullptr;
        }

        QAccessible::State state() const override
        {
            QAccessible::State state = QAccessibleWidget::state();
            state.multiSelectable = true;
            state.extSelectable = true;
            return state;
        }

        // The row of a shown task, made on first use; null for one not shown.
        TorrentRowAccessible* rowInterface(const QString& id) const
        {
            // The list must still exist here; child() and childAt() check that before calling.
            if (list()->listModel().rowOf(id) < 0)
                return nullptr;
            if (const auto found = rowIDs_.constFind(id); found != rowIDs_.cend())
                if (QAccessibleInterface* made = QAccessible::accessibleInterface(*found))
                    return static_cast<TorrentRowAccessible*>(made);
            // First asked for, or deleted behind the list's back: (re)made.
            auto* row = new TorrentRowAccessible(list(), id);
            // Registering hands the interface to Qt, so it is released through its id and not with
            // delete. Inserting also overwrites a stale id left for the same task.
            rowIDs_.insert(id, QAccessible::registerAccessibleInterface(row));
            return row;
        }
        // The rows some client has asked for; no others exist.
        QList<TorrentRowAccessible*> rows() const
        {
            QList<TorrentRowAccessible*> made;
            // An id whose interface Qt has already deleted resolves to null and is skipped.
            for (const QAccessible::Id id : std::as_const(rowIDs_))
                if (auto* row = static_cast<TorrentRowAccessible*>(QAccessible::accessibleInterface(id)))
                    made.append(row);
            return made;
        }

        bool hasRows() const { return !rowIDs_.isEmpty(); }

        void dropRowsNoLongerShown()
        {
            // Erasing yields the next iterator, so only the keeping branch advances. If rows A, B
            // and C were asked for and a reset leaves A and C, only B's interface is deleted.
            for (auto it = rowIDs_.begin(); it != rowIDs_.end();) {
                if (list()->listModel().rowOf(it.key()) < 0) {
                    QAccessible::deleteAccessibleInterface(it.value());
                    it = rowIDs_.erase(it);
                } else {
                    ++it;
                }
            }
        }

    private:
        // Used purely as a lookup key and never dereferenced, so it stays usable after the list is
        // destroyed.
        const QObject* key_;
        // Mutable because the const lookups, such as child(), fill it on demand.
        mutable QHash<QString, QAccessible::Id> rowIDs_;
    };

    QAccessibleInterface* makeListInterface(const QString& className, QObject* object)
    {
        // Qt offers the factory an object's class names from the most derived upwards, so a
        // subclass is matched when its base name comes round. Null lets Qt go on looking.
        if (className != QLatin1String(TorrentListView::staticMetaObject.className()))
            return nullptr;
        if (auto* list = qobject_cast<TorrentListView*>(object))
            return new TorrentListAccessible(list);
        return nullptr;
    }

} // namespace

void TorrentListAccessibility::install()
{
    // The static's initializer runs once, so repeated calls cannot register the factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(&makeListInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

QString TorrentListAccessibility::spokenName(const TorrentListView& list, const TorrentTaskViewState& task)
{
    const TorrentRowPaintState paint = list.paintState(task);
    QStringList parts { task.name };
    // Empty texts are skipped so that no doubled separator is read out: the name "a.iso", the
    // items "Paused" and "", and the warning "Disk full" give "a.iso, Paused, Disk full".
    for (const TorrentRowStatusItem& item : TorrentRowPresentation::statusItems(task, paint.facts, paint.clock))
        if (!item.text.isEmpty())
            parts.append(item.text);
    if (const std::optional<TorrentRowWarning> warning = TorrentRowPresentation::warning(task))
        parts.append(warning->text);
    return parts.join(QStringLiteral(", "));
}

void TorrentListAccessibility::selectionChanged(
    TorrentListView& list, const TorrentMultiSelectionState& before, const TorrentMultiSelectionState& after)
{
    // Qt drops the events while no platform accessibility listens, and only
    // rows a client has asked for can have listeners.
    if (!QAccessible::isActive())
        return;
    // A plain table lookup, because querying Qt for the interface would create one for a list no
    // client has asked about.
    TorrentListAccessible* iface = TorrentListAccessible::existing().value(&list);
    if (!iface || !iface->hasRows())
        return;
    for (TorrentRowAccessible* row : iface->rows()) {
        // Compares the outcome, not how it came about. Going from bulk set {A, B} to {B, C}
        // notifies A and C; a task that moves from the bulk set to being the focused one stays
        // selected and gets no event.
        if (!row->isValid() || isSelected(before, row->id()) == isSelected(after, row->id()))
            continue;
        QAccessible::State changed;
        // Marks which state changed, not its new value, so this is set for deselected rows too. A
        // client reads the value from the row's state(), which uses the list's current selection,
        // so the list must already hold the new one.
        changed.selected = true;
        QAccessibleStateChangeEvent event(row, changed);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace vx
