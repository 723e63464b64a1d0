#pragma once

// The async toolkit: coroutines (QCoro::Task<T>) on the main thread, serial
// queues for work that must not block it, and cancellation for both.
//
// - CancellationSource / CancellationToken (Core/Cancellation.h): who owns the
//   work cancels; the work checks the token or registers an abort.
// - sleepFor(duration, token): a steady-clock sleep that cancellation cuts short.
// - waitForReply(reply, token): awaits a QNetworkReply, aborting it on cancel.
// - runOn(queue, work, token): runs work on a SerialQueue and resumes here.
// - SharedTask<T>: one running task that several callers await.
// - resumeOnMainThread(): hops back to the GUI thread.
//
// Holding objects across co_await
// --------------------------------
// A coroutine is suspended at every co_await and may be resumed after the
// objects it points to are gone: a window closed, a model reset, a task removed.
// `this` is a pointer like any other. Before the first co_await take a QPointer
// to every QObject used afterwards, and test it after EVERY co_await:
//
//   QCoro::Task<> TaskInfoWindow::reload(TorrentTaskID id)   // arguments by value
//   {
//       QPointer<TaskInfoWindow> self(this);
//       auto load = [id] { return loadStatus(id); };
//       auto status = co_await vx::runOn(queue_, load);
//       if (!self || !status)
//           co_return;                 // window closed or load cancelled
//       self->show(*status);
//   }
//
// - Pass coroutine arguments by value: references into the caller's frame
//   dangle once the caller moves on (const QString& included).
// - Don't hold references or iterators into containers across co_await; look
//   the element up again afterwards.
// - A QPointer is only safe on the thread that owns its object: create and test
//   it on the main thread. Work handed to runOn() captures values, never `this`.
// - Non-QObject state shared with the work goes in a std::shared_ptr.
//
// Compiler defect: no lambdas or braced aggregates inside a co_await
// ----------------------------------------------------------------
// g++ 12 (Debian 12's compiler) destroys an aggregate temporary created inside
// a co_await expression twice: a lambda with captures (`co_await runOn(q,
// [p] {...})`), or a braced struct (`co_await send(Request {...})`). A captured
// shared_ptr or QString is then released twice and the heap is corrupted, with
// no warning. Bind such values to a named local first, as `load` above; plain
// values, QStrings and objects with constructors are not affected.

#include "Shared/Concurrency/CancellableReply.h"
#include "Shared/Concurrency/CancellableSleep.h"
#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Concurrency/Core/SerialQueue.h"
#include "Shared/Concurrency/MainThread.h"
#include "Shared/Concurrency/QueueAwait.h"
#include "Shared/Concurrency/SharedTask.h"
