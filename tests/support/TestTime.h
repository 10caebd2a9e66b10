#pragma once

#include <QtTest>

// Deadlines of the tests that wait on time, processes or devices. A wait is always on a
// condition; its deadline only bounds a failure. OVIX_TEST_TIME_FACTOR (a whole number, default
// 1) stretches every deadline on a slow or busy machine.
namespace TestTime
{

/// The factor from the environment, at least 1.
int factor();

/// `ms` stretched by the factor.
int deadlineMs(int ms);

} // namespace TestTime

/// QTRY_VERIFY with a deadline of `ms` milliseconds, stretched by the factor.
#define OVIX_TRY_VERIFY(expr, ms) QTRY_VERIFY_WITH_TIMEOUT(expr, TestTime::deadlineMs(ms))

/// QTRY_COMPARE with a deadline of `ms` milliseconds, stretched by the factor.
#define OVIX_TRY_COMPARE(actual, expected, ms)                                                               \
    QTRY_COMPARE_WITH_TIMEOUT(actual, expected, TestTime::deadlineMs(ms))
