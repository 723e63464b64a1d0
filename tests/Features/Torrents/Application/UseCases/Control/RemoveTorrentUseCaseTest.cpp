#include "ControlUseCaseFixture.h"
