// Any bytes through the template.cf reader: the title and the folder are always usable (the
// defaults where the file's are not), and what was read writes and reads back the same without
// damage.
#include "FuzzSupport.h"

#include "document/SettingsValues.h"
#include "document/TemplateFile.h"

using FuzzSupport::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    AutosaveTemplate defaults;
    defaults.folder = QStringLiteral("/home/user");
    const TemplateFile::Reading reading = TemplateFile::read(FuzzSupport::bytesOf(data, size), defaults);
    const AutosaveTemplate &read = reading.autosaveTemplate;

    check(TemplateFile::isUsableTitle(read.title));
    check(SettingsValues::isUsableText(read.folder));
    if (reading.damage.unrecognised())
        check(read.title == defaults.title && read.flags == defaults.flags && read.folder == defaults.folder);

    const TemplateFile::Reading again = TemplateFile::read(TemplateFile::encode(read), AutosaveTemplate());
    check(again.damage.isEmpty());
    check(again.autosaveTemplate.title == read.title);
    check(again.autosaveTemplate.flags == read.flags);
    check(again.autosaveTemplate.folder == read.folder);
    return 0;
}
