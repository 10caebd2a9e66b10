#include "app/CommandLineConversion.h"

#include "app/CsvConversion.h"
#include "app/LanguageSwitch.h"
#include "app/MessageGrammar.h"
#include "document/SettingsFile.h"
#include "platform/AppPaths.h"
#include "platform/ByteFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

namespace
{

/// Far above any settings.cf; a larger file is not the program's (as ProgramSettings has it).
constexpr qint64 largestSettingsBytes = 16 * 1024 * 1024;

/// The arguments as Latin-1 text: one character per byte, so the grammar (whose options are
/// ASCII) reads them as text and every path comes back byte for byte with toLatin1().
QStringList asLatin1(const QByteArrayList &arguments)
{
    QStringList texts;
    for (const QByteArray &argument : arguments)
        texts << QString::fromLatin1(argument);
    return texts;
}

/// The user's group index for files without one; settings.cf is only read.
qint32 groupIndexOfSettings()
{
    QFile file(AppPaths::settingsFile(QStringLiteral("settings.cf")));
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestSettingsBytes)
        return SorReader::defaultGroupIndex;
    const qint32 groupIndex =
        SettingsFile::parse(file.readAll(), QCoreApplication::applicationDirPath()).groupIndex;
    return groupIndex > 0 ? groupIndex : SorReader::defaultGroupIndex;
}

} // namespace

bool CommandLineConversion::isAskedFor(const QByteArrayList &arguments)
{
    return MessageGrammar::asksForConversion(asLatin1(arguments));
}

int CommandLineConversion::run(const QByteArrayList &arguments)
{
    LanguageSwitch language;
    if (LanguageSwitch::prefersRussian(QLocale::system().name()))
        language.choose(LanguageSwitch::Russian);

    const MessageGrammar::Plan plan = MessageGrammar::plan(asLatin1(arguments), [](const QString &directory) {
        return ByteFiles::isDirectory(directory.toLatin1());
    });
    CsvConversion::Options options;
    options.outputDirectory = plan.outputDirectory.toLatin1();
    options.withHeader = plan.withHeader;
    options.groupIndex = groupIndexOfSettings();
    options.onProblem = &CsvConversion::report;

    if (plan.action == MessageGrammar::Plan::Action::ConvertDirectory)
        return CsvConversion::convertDirectory(ByteFiles::absolute(plan.directory.toLatin1()), options).ok()
                   ? 0
                   : 1;
    // Not a folder after the option: the files named are exported, each beside itself.
    QByteArrayList files;
    for (const QString &file : plan.files)
        files << ByteFiles::absolute(file.toLatin1());
    return CsvConversion::convertFiles(files, options).ok() ? 0 : 1;
}
