#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vendrel Qiv"));
    window.resize(1100, 700);
    window.show();
    return app.exec();
}
