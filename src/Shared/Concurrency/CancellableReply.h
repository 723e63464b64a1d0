#pragma once

#include "Shared/Concurrency/Core/Cancellation.h"

#include <QCoro/QCoroTask>

class QNetworkReply;

namespace vx {

// Waits until `reply` has finished; cancelling `token` aborts the reply, which
// then finishes with QNetworkReply::OperationCanceledError. Gives the reply back
// (nullptr for nullptr). The reply must stay alive until the wait is over; it is
// not deleted here.
//
//   QNetworkReply* reply = co_await vx::waitForReply(manager.get(request), token);
//   if (reply->error() == QNetworkReply::OperationCanceledError) ...
QCoro::Task<QNetworkReply*> waitForReply(QNetworkReply* reply, CancellationToken token);

} // namespace vx
