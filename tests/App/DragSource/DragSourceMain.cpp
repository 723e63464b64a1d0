// A stand-in for a file manager in the X11 drag-and-drop tests: one small
// window that, once pressed, drags the file named on the command line as a
// file URL (text/uri-list) through the platform's real XDND protocol.
//
//   drag_source_tool <file> [x y]
//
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

namespace {

void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class DragSource final : public QWidget {
public:
    explicit DragSource(QString path)
        : path_(std::move(path))
    {
        setWindowTitle(QStringLiteral("Drag Source"));
        setFixedSize(200, 160);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xF0, 0xC0, 0x40));
        painter.drawText(rect(), Qt::AlignCenter, QFileInfo(path_).fileName());
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Dragged at once on the press: the test's pointer moves after the
        // "drag started" line, so no movement threshold is needed.
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setUrls({ QUrl::fromLocalFile(path_) });
        drag->setMimeData(mime);
        say("drag started");
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        say("drag ended action=" + QByteArray::number(int(action)));
    }

private:
    QString path_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fputs("usage: drag_source_tool <file> [x y]\n", stderr);
        return 2;
    }
    DragSource window(arguments.at(1));
    if (arguments.size() >= 4)
        window.move(arguments.at(2).toInt(), arguments.at(3).toInt());
    window.show();
    QTimer::singleShot(0, &window, [] { say("ready"); });
    return app.exec();
}
