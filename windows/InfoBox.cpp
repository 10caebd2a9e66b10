/*
 * Fills a fixed table of captions and values and passes the clicks on its controls out as signals.
 * A whole table is written by setSorInfo or setTzkInfo; the narrower setters then replace single
 * values and leave the captions alone. Each cell goes through setCell, which also refits the
 * caption column when a caption changes. The named row numbers fit the layout of setSorInfo;
 * setTzkInfo puts other captions on the same rows.
 */
#include "windows/InfoBox.h"

#include "ui_InfoBox.h"

#include <QHeaderView>
#include <QPalette>
#include <QResizeEvent>
#include <QTableWidgetItem>

#include <algorithm>

namespace
{

constexpr int expandedHeight = 311;
constexpr int collapsedHeight = 110;
// These rows are written in setSorInfo and again by the later setters, so both must use the same
// numbers. Moving one also changes what setCollapsed leaves visible.
constexpr int wavelengthRow = 7;
constexpr int pulseRow = 8;
constexpr int rangeRow = 9;
constexpr int averagingRow = 10;
constexpr int groupIndexRow = 12;
/// The caption column's largest share of the table's width, in percent: the values keep the rest.
constexpr int captionSharePercent = 55;

} // namespace

InfoBox::InfoBox(TraceDocument *trace, QWidget *parent) : QWidget(parent), ui(new Ui::InfoBox), m_trace(trace)
{
    ui->setupUi(this);
}

InfoBox::~InfoBox() = default;

void InfoBox::setCell(int row, int column, const QString &text)
{
    // A fresh item each time: the table takes ownership in setItem and deletes the item that was
    // in the cell.
    auto *item = new QTableWidgetItem(text);
    // Without the editable flag the user can select a cell but not type into it.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setToolTip(text); // the whole text where the cell shows it shortened
    ui->twInfo->setItem(row, column, item);
    if (column == 0)
        fitCaptionColumn();
}

void InfoBox::fitCaptionColumn()
{
    QTableWidget &table = *ui->twInfo;
    // QTableView makes sizeHintForColumn protected, while QAbstractItemView declares it public;
    // the cast gets at it, and the virtual call still runs the table's own version.
    const int wanted = static_cast<const QAbstractItemView &>(table).sizeHintForColumn(0);
    const int share = table.contentsRect().width() * captionSharePercent / 100;
    // With a table 200 px wide the share is 110: captions that need 90 get 90, captions that need
    // 150 get 110. The lower bound of 1 keeps the section from vanishing while the table has no
    // width or no text yet.
    table.horizontalHeader()->resizeSection(0, std::max(1, std::min(wanted, share)));
}

void InfoBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The share depends on the table's width, so the column must be fitted again after a resize.
    fitCaptionColumn();
}

void InfoBox::setRow(int row, const QString &caption, const QString &value)
{
    setCell(row, 0, caption);
    setCell(row, 1, value);
}

QString InfoBox::caption(int row) const
{
    const QTableWidgetItem *item = ui->twInfo->item(row, 0);
    // A cell that was never filled has no item and reads as an empty text.
    return item ? item->text() : QString();
}

QString InfoBox::value(int row) const
{
    const QTableWidgetItem *item = ui->twInfo->item(row, 1);
    return item ? item->text() : QString();
}

void InfoBox::setSorInfo(const SorInfoRows &rows)
{
    setRow(0, tr("File name"), rows.fileName);
    setRow(1, tr("Date / time"), rows.dateTime);
    setRow(2, tr("Supplier name"), rows.supplierName);
    setRow(3, tr("Mainframe model"), rows.mainframeModel);
    setRow(4, tr("Mainframe S/N"), rows.mainframeSerial);
    setRow(5, tr("Optical module"), rows.moduleModel);
    setRow(6, tr("Optical module S/N"), rows.moduleSerial);
    setRow(wavelengthRow, tr("Wavelength"), rows.wavelength);
    setRow(pulseRow, tr("Pulse width"), rows.pulseWidth);
    setRow(rangeRow, tr("Range"), rows.range);
    setRow(averagingRow, tr("Average time"), rows.averagingTime);
    setRow(11, tr("Number of aver."), rows.averages);
    setRow(groupIndexRow, tr("Group index"), rows.groupIndex);
}

void InfoBox::setTzkInfo(const TzkInfoRows &rows)
{
    setRow(0, tr("File name"), rows.fileName);
    setRow(1, tr("Supplier name"), rows.supplierName);
    setRow(2, tr("Serial number"), rows.serialNumber);
    setRow(3, tr("R VX"), rows.rvx);
    setRow(4, tr("Pulse width"), rows.pulseWidth);
    setRow(5, tr("Range"), rows.range);
    setRow(6, tr("Average"), rows.averages);
    setRow(7, tr("Filter"), rows.filter);
    setRow(8, tr("Mode"), rows.mode);
    setRow(9, tr("k shortening"), rows.shortening);
    // This layout uses rows 0 to 9; the rest are blanked so that nothing from an earlier table
    // stays behind.
    for (int row = 10; row < rowCount; ++row)
        setRow(row, QString(), QString());
    ui->rbReper->hide();
    ui->cbVisible->hide();
}

void InfoBox::setFileName(const QString &text)
{
    setCell(0, 1, text);
}

void InfoBox::setDateTime(const QString &text)
{
    setCell(1, 1, text);
}

void InfoBox::setMeasurementInfo(const QString &wavelength, const QString &pulseWidth, const QString &range,
                                 const QString &averagingTime)
{
    setCell(wavelengthRow, 1, wavelength);
    setCell(pulseRow, 1, pulseWidth);
    setCell(rangeRow, 1, range);
    if (!averagingTime.isEmpty())
        setCell(averagingRow, 1, averagingTime);
}

void InfoBox::setPulseAndRange(const QString &pulseWidth, const QString &range)
{
    setCell(pulseRow, 1, pulseWidth);
    setCell(rangeRow, 1, range);
}

void InfoBox::setSearching()
{
    // Placeholders in both cells until setPulseAndRange or setMeasurementInfo writes real values
    // over them.
    setPulseAndRange(tr("Search..."), tr("Search..."));
}

void InfoBox::setGroupIndex(const QString &text)
{
    setCell(groupIndexRow, 1, text);
}

void InfoBox::setReference(bool reference)
{
    ui->rbReper->setChecked(reference);
    // The box is locked for a reference and checked just below. When the reference is taken away
    // it is unlocked but keeps its check mark, so the trace stays marked visible.
    ui->cbVisible->setEnabled(!reference);
    if (reference)
        ui->cbVisible->setChecked(true);
}

void InfoBox::setReferenceEnabled(bool enabled)
{
    ui->rbReper->setEnabled(enabled);
}

void InfoBox::setVisibleChecked(bool checked)
{
    // Setting the mark from code does not raise clicked, so CheckBoxClicked isn't emitted and the
    // window gets no echo of its own change. The same holds for the radio button in setReference.
    ui->cbVisible->setChecked(checked);
}

bool InfoBox::isReference() const
{
    return ui->rbReper->isChecked();
}

void InfoBox::setColor(const QColor &color)
{
    QPalette palette = ui->bColor->palette();
    const QBrush brush(color, Qt::SolidPattern);
    // Every group gets the brush, so the button shows the trace's colour in an inactive window
    // too.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Button, brush);
    ui->bColor->setPalette(palette);
}

void InfoBox::setCollapsed(bool collapsed)
{
    // Collapsed hides all but rows 7 and 12; expanded passes false for each row and so brings all
    // 13 back.
    for (int row = 0; row < rowCount; ++row)
        ui->twInfo->setRowHidden(row, collapsed && row != wavelengthRow && row != groupIndexRow);
    setFixedHeight(collapsed ? collapsedHeight : expandedHeight);
}

void InfoBox::on_bColor_clicked()
{
    emit ColorButtonClikced();
}

void InfoBox::on_bClose_clicked()
{
    emit CloseButtonClicked();
}

void InfoBox::on_cbVisible_clicked()
{
    emit CheckBoxClicked();
}

void InfoBox::on_rbReper_clicked()
{
    emit RadioButtonClicked();
}
