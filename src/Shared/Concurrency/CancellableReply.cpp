#include "Shared/Concurrency/CancellableReply.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>

namespace vx {

QCoro::Task<QNetworkReply*> waitForReply(QNetworkReply* reply, CancellationToken token)
{
    if (!reply)
        co_return nullptr;
    if (token.isCancelled() && !reply->isFinished())
        reply->abort();

    // The abort is queued to the reply's thread: a cancellation may come from any
    // thread, and aborting inside cancel() would re-enter the awaiting code. A
    // queued call to a reply deleted meanwhile is discarded by Qt.
    const auto registration = token.onCancel([reply] {
        QMetaObject::invokeMethod(
            reply, [reply] { reply->abort(); }, Qt::QueuedConnection);
    });
    co_await reply;
    co_return reply;
}

} // namespace vx
