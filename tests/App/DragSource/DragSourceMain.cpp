// A stand-in for a file manager in the X11 drag-and-drop tests: one small
// window that, once pressed, drags the files named on the command line as
// file URLs (text/uri-list) through the platform's real XDND protocol, as a
// selection in a file manager is dragged. An argument that names no file is
// dragged as the link it spells (a magnet link from a web page).
//
//   drag_source_tool [--at <x> <y>] [--prefer-move] <file or link>...
//
// With --prefer-move the drag offers copy and move and proposes move, as a
// file manager does while Shift is held: a target that takes the move tells
// the source to delete its file.
// Prints "ready" once its window is shown, "drag started" when the press
// begins the drag and "drag ended action=<n>" (Qt::DropAction) when it ends,
// one line each, so the test that moves the pointer can wait for each step.

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <optional>

namespace {

void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class DragSource final : public QWidget {
public:
    DragSource(QStringList paths, bool preferMove)
        : paths_(std::move(paths))
        , preferMove_(preferMove)
    {
        setWindowTitle(QStringLiteral("Drag Source"));
        setFixedSize(200, 160);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xF0, 0xC0, 0x40));
        QStringList names;
        for (const QString& path : paths_)
            names.append(QFileInfo(path).fileName());
        painter.drawText(rect().adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWrapAnywhere, names.join(u'\n'));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Dragged at once on the press: the test's pointer moves after the
        // "drag started" line, so no movement threshold is needed.
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths_)
            urls.append(QFileInfo::exists(path) ? QUrl::fromLocalFile(path) : QUrl(path));
        mime->setUrls(urls);
        drag->setMimeData(mime);
        say("drag started");
        const Qt::DropAction action = preferMove_ ? drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction)
                                                  : drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        say("drag ended action=" + QByteArray::number(int(action)));
    }

private:
    QStringList paths_;
    bool preferMove_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    std::optional<QPoint> at;
    if (arguments.size() >= 3 && arguments.at(0) == QLatin1String("--at")) {
        at = QPoint(arguments.at(1).toInt(), arguments.at(2).toInt());
        arguments = arguments.mid(3);
    }
    const bool preferMove = !arguments.isEmpty() && arguments.first() == QLatin1String("--prefer-move");
    if (preferMove)
        arguments.removeFirst();
    if (arguments.isEmpty()) {
        std::fputs("usage: drag_source_tool [--at <x> <y>] [--prefer-move] <file or link>...\n", stderr);
        return 2;
    }
    DragSource window(arguments, preferMove);
    if (at)
        window.move(*at);
    window.show();
    QTimer::singleShot(0, &window, [] { say("ready"); });
    return app.exec();
}
