#pragma once

#include "Shared/Persistence/PersistenceController.h"

namespace vx {

// The fatal database alert, application-modal; returns when the user answered.
// Under test, "VENDREL_TEST_ANSWER_ALERTS"=1 answers it with its button once it
// shows and echoes its texts to stderr.
void showDatabaseFailureAlert(const PersistenceController::FailureAlert& alert);

} // namespace vx
