#pragma once

#include <QString>
#include <QStringList>

namespace vx {

// What a program we start may inherit from us: the standard three descriptors
// and nothing else. The engine's listening sockets and payload files and many
// of the libraries' descriptors are opened without close-on-exec; a file
// manager or browser started with them would keep the port bound and the files
// open long after the client quit.
//
// Every start of another program goes through these (or calls
// markDescriptorsCloseOnExec right before it). A descriptor another thread
// opens between the marking and the start can still slip through; the engine
// keeps its sockets and files for long, so they are marked by then.

// Sets close-on-exec on every open descriptor above 2; false when it could
// not go through all of them. The descriptors stay open here.
bool markDescriptorsCloseOnExec();

// QProcess::startDetached with nothing but the standard descriptors passed on.
bool startDetachedProcess(const QString& program, const QStringList& arguments);

} // namespace vx
