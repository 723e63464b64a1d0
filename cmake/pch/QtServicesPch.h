// Precompiled for the layers above the shared services (Qt Core, QCoro).
#pragma once

#include "QtCorePch.h"

#include <QCoro/QCoroTask>
