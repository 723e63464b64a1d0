#pragma once

// Assignments for the sidebar placement suites, made from JSON parameter
// objects by the experiment service's own response parsing, so that the flat
// parameters and the raw object are exactly what a fetch would hand over.

#include "Shared/ABTest/ABTestAssignment.h"
#include "Shared/ABTest/ABTestResponseParsing.h"

#include <QByteArray>
#include <QDateTime>

#include <gtest/gtest.h>

namespace vx::test {

// The assignment that a service answer with `parametersJSON` as the context's
// "parameters" gives; the JSON is spliced in as written, so large integers keep
// their digits.
inline ABTestAssignment assignmentFromParameters(
    const QByteArray& parametersJSON, qint64 status = 1, qint64 ttlSeconds = 600)
{
    const QByteArray body = R"({"code":200,"data":{"contexts":[{"key":"k","status":)" + QByteArray::number(status)
        + R"(,"ttl_seconds":)" + QByteArray::number(ttlSeconds) + R"(,"parameters":)" + parametersJSON + "}]}}";
    const auto parsed = ABTestParsing::parseResponse(
        body, { QStringLiteral("k") }, QDateTime::fromMSecsSinceEpoch(1'750'000'000'000, Qt::UTC));
    EXPECT_FALSE(parsed.error) << body.toStdString();
    return parsed.response.assignments.value(QStringLiteral("k"));
}

} // namespace vx::test
