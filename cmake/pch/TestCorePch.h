// Precompiled for the test suites without widgets.
#pragma once

#include "QtCorePch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
