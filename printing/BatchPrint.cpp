/*
 * Lets the user gather .sor files from a folder browser and then either analyses them again in
 * place or opens them together in one print window. Explorer rows mirror m_directory and
 * m_listing, and the rows of the file list mirror m_chosen, so each change of these is followed by
 * a refresh. Next hands the chosen paths to runAutoanalysis or runBatchPrint, which work through
 * them behind a modal progress box. Events are still handled meanwhile: m_running keeps a second
 * run from starting, and m_closed tells the run that the window was closed. SetAutoanalysisMode
 * selects the analysis and fills its threshold edits.
 */
#include "printing/BatchPrint.h"

#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "platform/AppPaths.h"
#include "platform/CLineEdit.h"
#include "platform/TopLevelWindow.h"
#include "platform/UserDialogs.h"
#include "printing/PrintWidget.h"

#include "ui_BatchPrint.h"

#include <QCloseEvent>
#include <QDoubleValidator>
#include <QListWidget>
#include <QProgressDialog>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Threshold ranges of the edits, in dB as the user types them.
constexpr double LossBottom = 0.01, LossTop = 35;
// Typed as negative dB but stored as a magnitude in 0.001 dB: -65.535 becomes 65535, the largest
// value a quint16 holds.
constexpr double ReflectanceBottom = -65.535, ReflectanceTop = -10;
constexpr double BackscatterBottom = -90, BackscatterTop = -60;

/// Files named one by one in a summary; the rest are counted.
constexpr int ListedFiles = 20;

const QString FileIcon = QStringLiteral(":/icons/app_icon");
const QString DirectoryIcon = QStringLiteral(":/icons/menu_open16");

QDoubleValidator *makeValidator(QObject *owner, double bottom, double top, int decimals)
{
    // The owner deletes the validator. The C locale makes the decimal sign a point whatever the
    // system's language, matching the texts QString::number writes and the parsing in magnitude.
    auto *validator = new QDoubleValidator(bottom, top, decimals, owner);
    validator->setLocale(QLocale::c());
    return validator;
}

/// The shortest text that gives the value back.
QString limitText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

/// round(abs(text) x scale), half away from zero, kept inside 0..top.
int magnitude(const QString &text, double scale, int top)
{
    // With scale 10, "-81.5" gives 815. A text that is no number is read as 0. Rounding matters
    // because a decimal fraction times the scale can land just below the whole number, which a
    // bare cast would cut down by one.
    const double value = std::abs(QLocale::c().toDouble(text)) * scale;
    // Infinity and NaN give 0 here instead of reaching the cap below.
    if (!std::isfinite(value))
        return 0;
    return int(std::min(double(top), std::round(value)));
}

/// The label of a drive in the drive box: "C:" for a drive letter, else the root's path.
QString driveLabel(const QFileInfo &drive)
{
    // "C:/" is shown as "C:", while a root of "/" has no second character to test and is shown as
    // a path.
    const QString path = drive.absoluteFilePath();
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':'))
        return path.left(2);
    return QDir::toNativeSeparators(path);
}

bool isOnDrive(const QString &path, const QFileInfo &drive)
{
    // Both sides get a closing slash so that only whole folder names match: a root "/mnt/a" takes
    // "/mnt/a" and "/mnt/a/x" but not "/mnt/ab". Case is ignored, so "c:/" and "C:/" are the same
    // drive.
    QString root = drive.absoluteFilePath();
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return (path + QLatin1Char('/')).startsWith(root, Qt::CaseInsensitive);
}

/// The rows selected in a list, ascending.
std::vector<int> selectedRows(const QListWidget &list)
{
    std::vector<int> rows;
    for (const QListWidgetItem *item : list.selectedItems())
        rows.push_back(list.row(item));
    // selectedItems promises no order. Callers depend on this one: files are added from the top
    // down, and removal walks the rows in reverse.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The progress of a batch in an application-modal box with a Cancel button. While it runs the
// events go on, so the other windows stay painted; input reaches only the box.
class BatchProgress
{
public:
    BatchProgress(QWidget *parent, const QString &title, int total)
        : m_dialog(BatchPrint::tr("Preparing..."), BatchPrint::tr("Cancel"), 0, total, parent)
    {
        m_dialog.setWindowTitle(title);
        m_dialog.setWindowModality(Qt::ApplicationModal);
        // The box neither closes nor resets itself; it lasts as long as this object. Callers keep
        // the object in an inner block so that the box is gone before they show a message.
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setMinimumDuration(500);
        // Setting the minimum starts the clock by which the dialog judges whether the work will
        // outlast the 500 ms and is worth showing.
        m_dialog.setValue(0);
    }

    /// Before file index of the batch; false when the user cancelled.
    bool step(int index, const QString &path)
    {
        // The file name is filled in last, so a "%1" inside a name is not taken for a placeholder
        // by a later arg.
        m_dialog.setLabelText(BatchPrint::tr("File %1 of %2: %3")
                                  .arg(index + 1)
                                  .arg(m_dialog.maximum())
                                  .arg(QFileInfo(path).fileName()));
        // On a modal progress dialog setValue also handles pending events, so a click on Cancel
        // arrives here. That is why wasCanceled is asked afterwards.
        m_dialog.setValue(index);
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};

/// "name: reason" for each failed file, at most ListedFiles of them, one a line.
QString failureList(const QList<BatchAnalysis::FileResult> &files)
{
    QStringList lines;
    int failures = 0;
    for (const BatchAnalysis::FileResult &file : files) {
        if (file.outcome == BatchAnalysis::Outcome::Rewritten)
            continue;
        // Failures past the limit are still counted for the closing line: 25 failures give 20
        // named lines and "... and 5 more". Both texts go into one arg call, so a "%2" in a path
        // stays as it is.
        if (++failures <= ListedFiles)
            lines << BatchPrint::tr("%1: %2").arg(QDir::toNativeSeparators(file.path),
                                                  BatchAnalysis::describe(file));
    }
    if (failures > ListedFiles)
        lines << BatchPrint::tr("... and %n more", nullptr, failures - ListedFiles);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

BatchPrint::BatchPrint(ProgramSettings *settings, QWidget *parent)
    : QWidget(parent), m_form(std::make_unique<Ui::BatchPrint>()), m_settings(settings)
{
    m_form->setupUi(this); // also connects the on_<object>_<signal> slots by name
    // QLineEdit holds back editingFinished while its validator does not accept the text, so that
    // signal alone would bring checkThreshold no text to refuse. FocusOutSignal leads to the same
    // slots for this reason.
    connect(m_form->tbLT, &CLineEdit::FocusOutSignal, this, &BatchPrint::on_tbLT_editingFinished);
    connect(m_form->tbRT, &CLineEdit::FocusOutSignal, this, &BatchPrint::on_tbRT_editingFinished);
    connect(m_form->tbET, &CLineEdit::FocusOutSignal, this, &BatchPrint::on_tbET_editingFinished);
    connect(m_form->tbBC, &CLineEdit::FocusOutSignal, this, &BatchPrint::on_tbBC_editingFinished);

    m_lossValidator = makeValidator(this, LossBottom, LossTop, 3);
    m_reflectanceValidator = makeValidator(this, ReflectanceBottom, ReflectanceTop, 3);
    m_backscatterValidator = makeValidator(this, BackscatterBottom, BackscatterTop, 1);
    m_form->tbLT->setValidator(m_lossValidator);
    m_form->tbET->setValidator(m_lossValidator);
    m_form->tbRT->setValidator(m_reflectanceValidator);
    m_form->tbBC->setValidator(m_backscatterValidator);

    // The drives come first, because startDirectory ends in goTo, which looks for the folder's
    // drive in m_drives and selects it in the box.
    fillDrives();
    startDirectory();
    m_form->lwExplorer->setFocus();
    // Hidden until SetAutoanalysisMode shows it; printing uses no thresholds.
    m_form->gbAutoanalysis->hide();
}

// Defined here, where ui_BatchPrint.h is included, so that the form's type is complete when m_form
// deletes it.
BatchPrint::~BatchPrint() = default;

void BatchPrint::showEvent(QShowEvent *event)
{
    // Cleared on each showing, or a window closed once and shown again would refuse to run a
    // batch.
    m_closed = false;
    QWidget::showEvent(event);
}

void BatchPrint::closeEvent(QCloseEvent *event)
{
    // A batch under way (the program is closing) stops before its next file.
    m_closed = true;
    QWidget::closeEvent(event);
}

void BatchPrint::fillDrives()
{
    // The box gets one item per entry in the same order, so an index in cbDrives is also an index
    // in m_drives.
    m_drives = QDir::drives();
    for (const QFileInfo &drive : m_drives)
        m_form->cbDrives->addItem(driveLabel(drive));
}

void BatchPrint::startDirectory()
{
    goTo(AppPaths::startFolder(m_settings ? m_settings->lastDirectory() : QString()));
}

void BatchPrint::goTo(const QString &folder)
{
    // cleanPath resolves the ".." parts that a typed relative path may bring along.
    m_directory = QDir(QDir::cleanPath(folder));
    for (int i = 0; i < m_drives.size(); ++i) {
        if (isOnDrive(m_directory.absolutePath(), m_drives.at(i))) {
            // The first matching drive wins. Setting the index from code does not emit activated,
            // so on_cbDrives_activated does not run and send the browser back to the drive's root.
            m_form->cbDrives->setCurrentIndex(i);
            break;
        }
    }
    RefreshExplorer();
}

void BatchPrint::SetAutoanalysisMode()
{
    m_autoanalysis = true;
    setWindowTitle(tr("Batch autoanalysis"));
    m_form->gbAutoanalysis->show();
    const quint16 loss = m_settings ? m_settings->lossThreshold() : 0;
    const quint16 reflectance = m_settings ? m_settings->reflectanceThreshold() : 0;
    const quint16 endOfFiber = m_settings ? m_settings->endOfFiberThreshold() : 0;
    const quint16 backscatter = m_settings ? m_settings->backscatterCoefficient() : 0;
    // Stored whole numbers become signed dB texts: a loss of 50 shows as "0.050", a reflectance of
    // 40000 as "-40.000" and a backscatter of 815 as "-81.5". chosenThresholds turns them back.
    m_lossText = QString::number(loss / 1000.0, 'f', 3);
    m_reflectanceText = QString::number(-(reflectance / 1000.0), 'f', 3);
    m_endOfFiberText = QString::number(endOfFiber / 1000.0, 'f', 3);
    m_backscatterText = QString::number(-(backscatter / 10.0), 'f', 1);
    // The edits start out equal to the accepted texts, which checkThreshold puts back after a
    // refused entry.
    m_form->tbLT->setText(m_lossText);
    m_form->tbRT->setText(m_reflectanceText);
    m_form->tbET->setText(m_endOfFiberText);
    m_form->tbBC->setText(m_backscatterText);
}

// --- explorer ------------------------------------------------------------------------------------------

void BatchPrint::RefreshExplorer()
{
    // Outside a root folder, row 0 is ".." and has no entry in m_listing, so the rows below it are
    // shifted by one; entryAt takes this into account.
    m_form->lwExplorer->clear();
    if (!m_directory.isRoot())
        m_form->lwExplorer->addItem(QStringLiteral(".."));
    m_form->tbDirectory->setText(QDir::toNativeSeparators(m_directory.absolutePath()));
    // AllDirs exempts folders from the name filter; with plain Dirs only folders named like *.sor
    // would be listed. Replacing the list invalidates pointers handed out by entryAt.
    m_listing = m_directory.entryInfoList({QStringLiteral("*.sor")},
                                          QDir::AllDirs | QDir::Files | QDir::Readable | QDir::NoDotAndDotDot,
                                          QDir::Name | QDir::DirsFirst);
    const QIcon directoryIcon(DirectoryIcon), fileIcon(FileIcon);
    for (const QFileInfo &entry : m_listing)
        m_form->lwExplorer->addItem(
            new QListWidgetItem(entry.isDir() ? directoryIcon : fileIcon, entry.fileName()));
}

void BatchPrint::RefreshFileList()
{
    m_form->lwFiles->clear();
    const QIcon fileIcon(FileIcon);
    for (const QFileInfo &file : m_chosen)
        m_form->lwFiles->addItem(new QListWidgetItem(fileIcon, file.fileName()));
}

const QFileInfo *BatchPrint::entryAt(int row) const
{
    // Outside a root, row 3 is m_listing[2], and row 0 gives -1 and so null. The pointer holds
    // only until the next RefreshExplorer.
    const int index = m_directory.isRoot() ? row : row - 1;
    if (index < 0 || index >= m_listing.size())
        return nullptr;
    return &m_listing.at(index);
}

bool BatchPrint::choose(const QFileInfo &file)
{
    // Files are compared by absolute path, so equal names from different folders can both be
    // chosen. The result tells the caller whether the file list needs a refresh.
    const QString path = file.absoluteFilePath();
    const bool chosen = std::any_of(m_chosen.cbegin(), m_chosen.cend(),
                                    [&path](const QFileInfo &f) { return f.absoluteFilePath() == path; });
    if (chosen)
        return false;
    m_chosen.append(file);
    return true;
}

void BatchPrint::ActivateExplorerRow(int row)
{
    // This must be tested before entryAt, which has no entry for the ".." row.
    if (!m_directory.isRoot() && row == 0) {
        m_directory.cdUp();
        RefreshExplorer();
        return;
    }
    const QFileInfo *entry = entryAt(row);
    if (!entry)
        return;
    if (entry->isDir()) {
        m_directory = QDir(entry->absoluteFilePath());
        RefreshExplorer(); // the entry is gone now
    } else if (choose(*entry)) {
        RefreshFileList();
    }
}

void BatchPrint::on_lwExplorer_itemDoubleClicked(QListWidgetItem *item)
{
    if (item)
        ActivateExplorerRow(m_form->lwExplorer->row(item));
}

void BatchPrint::on_cbDrives_activated(int index)
{
    if (index < 0 || index >= m_drives.size())
        return;
    // Goes to the root of the drive without goTo, as the box already shows the drive the user
    // picked.
    m_directory = QDir(m_drives.at(index).absoluteFilePath());
    RefreshExplorer();
}

void BatchPrint::on_tbDirectory_returnPressed()
{
    QString typed = QDir::fromNativeSeparators(m_form->tbDirectory->text().trimmed());
    // Only "~" alone or before a slash means the home folder; "~name" is left as a plain name.
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/")))
        typed.replace(0, 1, QDir::homePath());
    // A relative text counts from the folder on show, an absolute one stands as it is: "../b"
    // typed in "/data/a" leads to "/data/b" once goTo has cleaned it.
    const QFileInfo folder(m_directory.absoluteFilePath(typed));
    if (!typed.isEmpty() && folder.isDir()) {
        goTo(folder.absoluteFilePath());
        return;
    }
    if (!typed.isEmpty())
        UserDialogs::instance().message(
            this, QMessageBox::Warning, windowTitle(),
            tr("There is no folder %1").arg(QDir::toNativeSeparators(folder.absoluteFilePath())));
    // Reached for an empty text or an unknown folder: the edit goes back to the folder still on
    // show.
    m_form->tbDirectory->setText(QDir::toNativeSeparators(m_directory.absolutePath()));
}

void BatchPrint::on_bAddFile_clicked()
{
    const std::vector<int> rows = selectedRows(*m_form->lwExplorer);
    if (rows.empty())
        return;
    // A single row acts like a double click, so a folder or ".." is opened. In a larger selection
    // both are passed over and only files are added.
    if (rows.size() == 1) {
        ActivateExplorerRow(rows.front());
        return;
    }
    bool added = false;
    for (const int row : rows) {
        const QFileInfo *entry = entryAt(row);
        // The |= calls choose for each file; a short-circuiting || would stop adding after the
        // first success.
        if (entry && !entry->isDir())
            added |= choose(*entry);
    }
    if (added)
        RefreshFileList();
}

void BatchPrint::on_bAddAll_clicked()
{
    bool added = false;
    // Takes the files of the folder on show only, without going into its subfolders.
    for (const QFileInfo &entry : m_listing) {
        if (!entry.isDir())
            added |= choose(entry);
    }
    if (added)
        RefreshFileList();
}

void BatchPrint::on_bDeleteFile_clicked()
{
    // RefreshFileList fills the list in the order of m_chosen, so a row is directly an index into
    // it.
    std::vector<int> rows = selectedRows(*m_form->lwFiles);
    // From the back, so that the rows still to remove keep their places.
    std::reverse(rows.begin(), rows.end());
    for (const int row : rows) {
        if (row >= 0 && row < m_chosen.size())
            m_chosen.removeAt(row);
    }
    if (!rows.empty())
        RefreshFileList();
}

void BatchPrint::on_bDeleteAll_clicked()
{
    m_chosen.clear();
    RefreshFileList();
}

// --- threshold edits -------------------------------------------------------------------------------------

void BatchPrint::checkThreshold(CLineEdit *edit, QString &accepted, double bottom, double top)
{
    // validate takes both arguments by reference and may change them, so it gets copies.
    QString text = edit->text();
    int position = edit->cursorPosition();
    if (edit->validator()->validate(text, position) == QValidator::Acceptable) {
        // This text, not the edit's current one, is what chosenThresholds reads, so a half-typed
        // value does not reach the files.
        accepted = edit->text();
        return;
    }
    UserDialogs::instance().message(
        this, QMessageBox::Critical, tr("Input error"),
        tr("Value must be between %1 and %2").arg(limitText(bottom), limitText(top)));
    edit->setText(accepted);
}

void BatchPrint::on_tbLT_editingFinished()
{
    checkThreshold(m_form->tbLT, m_lossText, LossBottom, LossTop);
}

void BatchPrint::on_tbRT_editingFinished()
{
    checkThreshold(m_form->tbRT, m_reflectanceText, ReflectanceBottom, ReflectanceTop);
}

void BatchPrint::on_tbET_editingFinished()
{
    // Uses the loss limits, just as tbET shares the loss validator; the two ranges have to change
    // together.
    checkThreshold(m_form->tbET, m_endOfFiberText, LossBottom, LossTop);
}

void BatchPrint::on_tbBC_editingFinished()
{
    checkThreshold(m_form->tbBC, m_backscatterText, BackscatterBottom, BackscatterTop);
}

BatchAnalysis::Thresholds BatchPrint::chosenThresholds() const
{
    // The signs are dropped: "-40.000" gives 40000 and "-81.5" gives 815. The caps are the largest
    // values of the target types, so the casts cannot wrap.
    BatchAnalysis::Thresholds t;
    t.loss = quint16(magnitude(m_lossText, 1000, 65535));
    t.reflectance = quint16(magnitude(m_reflectanceText, 1000, 65535));
    t.endOfFiber = quint16(magnitude(m_endOfFiberText, 1000, 65535));
    t.backscatter = qint16(magnitude(m_backscatterText, 10, 32767));
    return t;
}

// --- Next ------------------------------------------------------------------------------------------------

QStringList BatchPrint::chosenPaths() const
{
    QStringList paths;
    for (const QFileInfo &file : m_chosen)
        paths << file.absoluteFilePath();
    return paths;
}

void BatchPrint::on_bNext_clicked()
{
    // The progress box lets events through while a batch runs, so m_running guards against
    // entering here again.
    if (m_chosen.isEmpty() || m_running)
        return;
    if (m_autoanalysis && !confirmRewrite())
        return;
    if (m_closed)
        return; // closed while it asked
    m_running = true;
    const bool done = m_autoanalysis ? runAutoanalysis() : runBatchPrint();
    m_running = false;
    // A run that was stopped, or had nothing to print, leaves the window open with its list.
    if (done && !m_closed)
        close();
}

bool BatchPrint::confirmRewrite()
{
    const int count = m_chosen.size();
    const QString consequence =
        count == 1 ? tr("The file will be analysed again and overwritten; its stored events are replaced.")
                   : tr("%n files will be analysed again and overwritten; their stored events are replaced.",
                        nullptr, count);
    const QMessageBox::StandardButton answer =
        UserDialogs::instance().question(this, QMessageBox::Question, windowTitle(),
                                         consequence + QStringLiteral("\n\n") + tr("Do you want to go on?"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Only an explicit Yes goes on; any other answer leaves the files alone.
    return answer == QMessageBox::Yes;
}

bool BatchPrint::runAutoanalysis()
{
    // Thresholds and paths are copied before events are handled again, so the whole run uses the
    // same values.
    const BatchAnalysis::Thresholds thresholds = chosenThresholds();
    const QStringList paths = chosenPaths();
    BatchAnalysis::RunResult run;
    {
        BatchProgress progress(this, tr("Batch autoanalysis"), paths.size());
        // A closed window ends the run the same way as Cancel: the false makes analyseFiles mark
        // it cancelled and leave the remaining files alone.
        run = BatchAnalysis::analyseFiles(paths, thresholds, [&](int index, int) {
            return !m_closed && progress.step(index, paths.at(index));
        });
    }
    // The folder is remembered even after a cancelled run. The group index is passed back
    // unchanged, since this window has no edit for it.
    if (m_settings) {
        m_settings->setLastDirectory(m_directory.absolutePath());
        // The thresholds used become the program's defaults; none were used without the library.
        if (!run.libraryMissing)
            m_settings->setAnalysisParameters(m_settings->groupIndex(), thresholds.loss,
                                              thresholds.reflectance, thresholds.endOfFiber,
                                              quint16(thresholds.backscatter));
    }
    if (m_closed)
        return false; // the program is closing: no report
    reportAutoanalysis(run, paths.size());
    // After a stop the list stays, so that the batch can be run again.
    return !run.libraryMissing && !run.cancelled;
}

void BatchPrint::reportAutoanalysis(const BatchAnalysis::RunResult &run, int total)
{
    // Files not reached before a stop are missing from run.files, so the count is set against the
    // number chosen: 4 of 10 handled with 1 failure reads "3 of 10".
    const QString counts = tr("%1 of %2 files were rewritten.").arg(run.rewrittenCount()).arg(total);
    const QString failures = failureList(run.files);
    UserDialogs &dialogs = UserDialogs::instance();
    if (run.libraryMissing) {
        dialogs.message(this, QMessageBox::Warning, tr("Error"),
                        run.libraryError + QStringLiteral("\n\n") + tr("Batch autoanalysis stopped.") +
                            QLatin1Char(' ') + counts);
        return;
    }
    const int failed = run.files.size() - run.rewrittenCount();
    QString text =
        run.cancelled
            ? tr("Batch autoanalysis cancelled.") + QLatin1Char(' ') + counts
            : tr("Batch autoanalysis finished") + QLatin1Char('\n') +
                  tr("Files rewritten: %1. Files failed: %2.").arg(run.rewrittenCount()).arg(failed);
    if (!failures.isEmpty()) {
        text +=
            QStringLiteral("\n\n") + tr("These files were left as they were:") + QLatin1Char('\n') + failures;
    }
    dialogs.message(this, failures.isEmpty() ? QMessageBox::Information : QMessageBox::Warning,
                    tr("Batch autoanalysis"), text);
}

bool BatchPrint::runBatchPrint()
{
    const QStringList paths = chosenPaths();
    // Owns the documents until the print window takes them, so each early return frees them.
    std::vector<std::unique_ptr<Sorfile>> traces;
    QList<BatchAnalysis::FileResult> skipped;
    {
        BatchProgress progress(this, tr("Batch print"), paths.size());
        for (int i = 0; i < paths.size(); ++i) {
            if (m_closed || !progress.step(i, paths.at(i)))
                return false; // nothing opened; the documents read so far go with traces
            BatchAnalysis::FileResult failure;
            std::unique_ptr<Sorfile> trace = BatchAnalysis::loadTrace(paths.at(i), failure);
            if (trace)
                traces.push_back(std::move(trace));
            else
                skipped << failure;
        }
    }
    if (m_settings)
        m_settings->setLastDirectory(m_directory.absolutePath());
    // The message lets events through while it is open, so m_closed has to be tested once more
    // after it.
    if (!skipped.isEmpty() && !m_closed)
        UserDialogs::instance().message(this, QMessageBox::Warning, tr("Batch print"),
                                        tr("These files are left out of the report:") + QLatin1Char('\n') +
                                            failureList(skipped));
    // Closed meanwhile (the program is closing): no print window.
    if (traces.empty() || m_closed)
        return false;

    // Top-level without parent; it deletes itself when closed, and the documents with it.
    auto *window = new PrintWidget(nullptr, true);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (m_printWindowHook)
        m_printWindowHook(*window);
    const PrintItem view; // whole trace, no cursors, grid
    for (std::unique_ptr<Sorfile> &trace : traces) {
        // Ownership moves from the unique_ptr to the window through the Qt parent; kept in both,
        // the document would be deleted twice.
        Sorfile *document = trace.release();
        document->setParent(window);
        window->AddPrintItem({document}, view);
    }
    window->BuildWindowList(true);
    TopLevelWindow::centreOn(window, this);
    window->show();
    // True makes on_bNext_clicked close this window; the print window has no parent and so stays
    // open.
    return true;
}
