#include "App/VendrelApp.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    vx::VendrelApp::prepareApplicationIdentity();

    // Settled before logging, the database or any window exists: a second
    // launch only hands its arguments over.
    const QStringList arguments = app.arguments().mid(1);
    vx::SingleInstance* instance = nullptr;
    if (const std::optional<int> status = vx::VendrelApp::settleSingleInstance(instance, arguments)) {
        // Nothing of this process outlives it: leaving at once spares the
        // teardown (and the font set-up it would trigger) the launch waits for.
        std::fflush(nullptr);
        ::_exit(*status);
    }

    vx::VendrelApp::Options options;
    options.instance = instance;
    options.arguments = arguments;
    vx::VendrelApp vendrel(std::move(options));
    return vendrel.exec();
}
