// Any bytes through the operators.cf reader: the chosen index always points at a name or is -1,
// every name kept is usable, and what was read writes and reads back the same without damage.
#include "FuzzSupport.h"

#include "document/OperatorsFile.h"
#include "document/SettingsValues.h"

using FuzzSupport::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const OperatorsFile::Reading reading = OperatorsFile::read(FuzzSupport::bytesOf(data, size));
    const OperatorChoice &choice = reading.choice;

    check(choice.current >= -1 && choice.current < choice.names.size());
    check(size_t(choice.names.size()) * 4 <= size); // a name takes its 4-byte length at least
    for (const QString &name : choice.names)
        check(SettingsValues::isUsableText(name));
    if (reading.damage.unrecognised())
        check(choice.names.isEmpty() && choice.current == -1);

    const OperatorsFile::Reading again = OperatorsFile::read(OperatorsFile::encode(choice));
    check(again.damage.isEmpty());
    check(again.choice.names == choice.names);
    check(again.choice.current == choice.current);
    return 0;
}
