/*
 * Reads the stretch factor once, on first use, and multiplies deadlines by it; an unparsable value
 * counts as 1.
 */
#include "support/TestTime.h"

#include <QtGlobal>

namespace TestTime
{

int factor()
{
    static const int value = [] {
        bool ok = false;
        const int read = qEnvironmentVariableIntValue("OVIX_TEST_TIME_FACTOR", &ok);
        return ok && read > 1 ? read : 1;
    }();
    return value;
}

int deadlineMs(int ms)
{
    return ms * factor();
}

} // namespace TestTime
