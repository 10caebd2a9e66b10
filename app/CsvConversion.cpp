#include "app/CsvConversion.h"

#include "document/TraceFiles.h"

#include "document/SorReader.h"
#include "document/Sorfile.h"
#include "platform/UserDialogs.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstdio>

namespace
{

// Keeps the reader's message for the conversion's own report (with the file's path) instead
// of a box that would wait for a user who is not there.
class CollectingDialogs : public UserDialogs
{
public:
    QString last;

    void message(QWidget *, QMessageBox::Icon, const QString &, const QString &text) override { last = text; }
    QMessageBox::StandardButton question(QWidget *, QMessageBox::Icon, const QString &, const QString &text,
                                         QMessageBox::StandardButtons,
                                         QMessageBox::StandardButton defaultButton) override
    {
        last = text;
        return defaultButton;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &, QString *) override
    {
        return {};
    }
    QStringList openFileNames(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, QString *) override
    {
        return {};
    }
    QString existingDirectory(QWidget *, const QString &, const QString &) override { return {}; }
    QColor color(QWidget *, const QColor &, const QString &) override { return {}; }
    bool inputText(QWidget *, const QString &, const QString &, QString &) override { return false; }
};

// Puts the collecting dialogs in place for the conversion and the previous ones back after it.
class DialogsScope
{
public:
    explicit DialogsScope(UserDialogs *dialogs) : m_previous(&UserDialogs::instance())
    {
        UserDialogs::install(dialogs);
    }
    ~DialogsScope() { UserDialogs::install(m_previous); }
    DialogsScope(const DialogsScope &) = delete;
    DialogsScope &operator=(const DialogsScope &) = delete;

private:
    UserDialogs *m_previous;
};

struct Source {
    QString path;
    QString csvPath;
};

// Converts one file; an empty text on success, else the reason.
QString convertOne(const Source &source, bool withHeader, ProgramSettings *settings,
                   CollectingDialogs &dialogs)
{
    QFile input(source.path);
    if (!input.open(QIODevice::ReadOnly))
        return CsvConversion::tr("cannot be read: %1").arg(input.errorString());
    const QByteArray bytes = input.readAll();
    if (input.error() != QFileDevice::NoError)
        return CsvConversion::tr("cannot be read: %1").arg(input.errorString());

    Sorfile trace(settings, false);
    dialogs.last.clear();
    if (!trace.loadSor(bytes, source.path)) {
        // One line for scripts: the reader's own reason rather than the box's two lines.
        const QString reason = SorReader::reasonText(SorReader::parse(bytes));
        return reason.isEmpty() ? dialogs.last : reason;
    }

    QString reason;
    if (!TraceFiles::writeWhole(source.csvPath, trace.toCsv(withHeader), &reason))
        return CsvConversion::tr("%1 cannot be written: %2").arg(source.csvPath, reason);
    return {};
}

} // namespace

QString CsvConversion::baseName(const QString &fileName)
{
    return TraceFiles::csvName(fileName).chopped(4); // the same name as a window's export
}

CsvConversion::Result CsvConversion::convertDirectory(const QString &directory,
                                                      const QString &outputDirectory, bool withHeader,
                                                      ProgramSettings *settings)
{
    Result result;
    const QDir dir(directory);
    if (!outputDirectory.isEmpty() && !QDir(outputDirectory).exists()) {
        result.problems.append({outputDirectory, CsvConversion::tr("the output folder does not exist")});
        return result;
    }
    const QDir target(outputDirectory.isEmpty() ? dir.absolutePath() : outputDirectory);

    // Names first, so that two sources meeting in one CSV file are found before either is written.
    QList<Source> sources;
    QHash<QString, int> users; // CSV path -> number of sources
    const QStringList names =
        dir.entryList({QStringLiteral("*.sor")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        const QString path = dir.absolutePath() + QLatin1Char('/') + name;
        const QString csvPath = target.filePath(baseName(name) + QStringLiteral(".csv"));
        sources.append({path, csvPath});
        ++users[QFileInfo(csvPath).absoluteFilePath()];
    }

    CollectingDialogs dialogs;
    const DialogsScope scope(&dialogs);
    for (const Source &source : qAsConst(sources)) {
        qDebug().noquote() << "converting" << source.path;
        if (users.value(QFileInfo(source.csvPath).absoluteFilePath()) > 1) {
            result.problems.append(
                {source.path,
                 CsvConversion::tr(
                     "another file of the folder gives the same CSV file %1; neither is converted")
                     .arg(source.csvPath)});
            continue;
        }
        const QString reason = convertOne(source, withHeader, settings, dialogs);
        if (reason.isEmpty())
            result.written << source.csvPath;
        else
            result.problems.append({source.path, reason});
    }
    return result;
}

void CsvConversion::report(const Result &result)
{
    for (const Problem &problem : result.problems) {
        const QString line = problem.path + QStringLiteral(": ") + problem.reason;
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    }
    std::fflush(stderr);
}
