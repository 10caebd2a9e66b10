#include "app/CommandLineConversion.h"

#include "app/CsvConversion.h"
#include "app/LanguageSwitch.h"
#include "app/MessageGrammar.h"
#include "document/SettingsFile.h"
#include "platform/AppPaths.h"
#include "platform/ByteFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cstdio>
#include <malloc.h>
#include <sys/stat.h>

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

/// Each worker allocates the samples of a file and some texts per file. Freed memory is kept
/// for the next file instead of going back to the system and coming again page by page: a
/// fresh page costs far more than what is written on it on some virtual machines. One arena
/// for all threads: a worker's first allocation does not map an arena of its own (a change of
/// the mappings waits for the other threads' page faults), and memory freed by one worker
/// serves the next. What is kept stays within the largest files of one file per worker.
void keepFreedMemory()
{
    constexpr int largeBlockBytes = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, largeBlockBytes);
    mallopt(M_TRIM_THRESHOLD, 4 * largeBlockBytes);
    mallopt(M_ARENA_MAX, 1);
}

/// One line on standard error.
void printLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", ByteFiles::lineText(line.toLocal8Bit()).constData());
    std::fflush(stderr);
}

/// Says each argument the plan leaves unused; true when there was one.
bool reportStrayArguments(const QStringList &arguments, const MessageGrammar::Plan &plan)
{
    const QStringList stray = MessageGrammar::strayArguments(arguments, plan);
    const char *why =
        plan.action == MessageGrammar::Plan::Action::ConvertDirectory
            ? QT_TRANSLATE_NOOP("CommandLineConversion",
                                "not understood: a folder to convert takes only -oxsd besides it")
            : QT_TRANSLATE_NOOP("CommandLineConversion", "not understood: given twice");
    for (const QString &argument : stray)
        CsvConversion::report(
            {argument.toLatin1(), QCoreApplication::translate("CommandLineConversion", why)});
    return !stray.isEmpty();
}

QString settingsText(const char *text)
{
    return QCoreApplication::translate("ProgramSettings", text);
}

/// settings.cf's bytes; false when there is none, or (said in one line) it cannot be read.
bool readSettingsFile(const QString &path, QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::lstat(name.constData(), &status) != 0 && errno == ENOENT)
        return false; // never written yet: the defaults, without a word
    const QString shownPath = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (info.isFile() && info.size() > largestSettingsBytes) {
        printLine(settingsText("The file %1 is too large to be a settings file.").arg(shownPath) +
                  QLatin1Char(' ') + settingsText("Default values are used."));
        return false;
    }
    QString reason; // a pipe is not waited on
    if (ByteFiles::readWhole(name, bytes, reason))
        return true;
    printLine(settingsText("The file %1 cannot be read (%2).").arg(shownPath, reason) + QLatin1Char(' ') +
              settingsText("Default values are used."));
    return false;
}

/// The user's group index for files without one. settings.cf is only read; when it cannot be
/// read or is damaged, that is said in one line (as the window program says it) and the
/// default is used for what is missing.
qint32 groupIndexOfSettings()
{
    const QString path = AppPaths::settingsFile(QStringLiteral("settings.cf"));
    QByteArray bytes;
    if (!readSettingsFile(path, bytes))
        return SorReader::defaultGroupIndex;
    const SettingsFile::Reading reading = SettingsFile::read(bytes, QCoreApplication::applicationDirPath());
    if (!reading.damage.isEmpty())
        printLine(settingsText("The settings file %1 is damaged (%2).")
                      .arg(QDir::toNativeSeparators(path), reading.damage.description()) +
                  QLatin1Char(' ') + settingsText("Default values are used for what is damaged."));
    return reading.values.groupIndex > 0 ? reading.values.groupIndex : SorReader::defaultGroupIndex;
}

} // namespace

bool CommandLineConversion::isAskedFor(const QByteArrayList &arguments)
{
    return MessageGrammar::asksForConversion(asLatin1(arguments));
}

int CommandLineConversion::run(const QByteArrayList &arguments)
{
    keepFreedMemory();
    LanguageSwitch language;
    if (LanguageSwitch::prefersRussian(QLocale::system().name()))
        language.choose(LanguageSwitch::Russian);

    const QStringList texts = asLatin1(arguments);
    const MessageGrammar::Plan plan = MessageGrammar::plan(
        texts, [](const QString &directory) { return ByteFiles::isDirectory(directory.toLatin1()); });
    if (reportStrayArguments(texts, plan))
        return 2;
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
