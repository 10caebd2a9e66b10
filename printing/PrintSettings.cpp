/*
 * Converts the print settings to and from the bytes of their file, and loads, saves and limits
 * them. Parsing finds the two 0 bytes that end the texts first, because every later field is
 * placed relative to the end of the footer. It has no error result: it gives either the settings
 * read or the defaults. Saving checks that an existing file can be read, creates the folder and
 * then hands over the complete content in one piece.
 */
#include "printing/PrintSettings.h"

#include "document/TraceFiles.h"

#include "document/ReportSections.h"
#include "platform/AppPaths.h"
#include "platform/ByteFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <algorithm>
#include <cmath>

namespace
{

const QByteArray Magic("Ver");
constexpr int TextStart = 6; // after "Ver" and three version digits
constexpr quint8 DefaultMargin = 10;
// Far more than any header and footer; a larger file is read only this far.
constexpr qint64 MaxFileSize = 1 << 20;

// The codec is looked up once and shared from then on. It belongs to Qt and is not deleted here.
QTextCodec *cp1251()
{
    static QTextCodec *codec = QTextCodec::codecForName("Windows-1251");
    return codec;
}

// Bytes past the end of the data read as 0.
quint8 byteAt(const QByteArray &data, int index)
{
    // The cast keeps bytes above 127 positive: 0xFF reads as 255, where a signed char would give
    // -1.
    return index >= 0 && index < data.size() ? quint8(data.at(index)) : 0;
}

QByteArray encodeText(QString text)
{
    // An embedded NUL would end the text early and shift every field after it.
    text.remove(QChar(0));
    return cp1251()->fromUnicode(text);
}

} // namespace

PrintSettings PrintSettings::defaults()
{
    PrintSettings s;
    s.header = QStringLiteral("%R");
    s.footer = QStringLiteral("%P");
    s.flags = AllOptions;
    for (int id : {0, 1, 3, 4, 5, 6, 7, 8, 9})
        s.sections.append({quint8(id), true});
    s.leftMargin = s.rightMargin = s.topMargin = s.bottomMargin = DefaultMargin;
    return s;
}

void PrintSettings::setOption(Option o, bool on)
{
    // The operators work on int, hence the casts back to one byte. Clearing Markers in 0x3f gives
    // 0x37; the other bits pass through.
    flags = on ? quint8(flags | o) : quint8(flags & ~o);
}

PrintSettings PrintSettings::fromBytes(const QByteArray &data)
{
    if (!data.startsWith(Magic))
        return defaults();
    // The three version digits are skipped, not compared, so data with another version number is
    // read in the same way. Data that ends before the digits do has no terminator here and gives
    // the defaults.
    const int headerEnd = data.indexOf('\0', TextStart);
    if (headerEnd < 0)
        return defaults();
    const int footerEnd = data.indexOf('\0', headerEnd + 1);
    if (footerEnd < 0)
        return defaults();

    PrintSettings s;
    s.header = cp1251()->toUnicode(data.mid(TextStart, headerEnd - TextStart));
    s.footer = cp1251()->toUnicode(data.mid(headerEnd + 1, footerEnd - headerEnd - 1));
    s.flags = byteAt(data, footerEnd + 1);

    const int countAt = footerEnd + 2;
    // This is the place of the margins for an empty list. With the footer's 0 byte at offset 12,
    // the flags are at 13, the count at 14 and the margins at 15; three section entries move the
    // margins to 21.
    int marginsAt = footerEnd + 3;
    if (countAt < data.size()) {
        // A count byte of 0x80 or more is negative here: no entry is read and the margins are
        // taken right after the count.
        const int count = qint8(byteAt(data, countAt));
        for (int i = 0; i < count; ++i) {
            const int pairAt = countAt + 1 + 2 * i;
            s.sections.append({byteAt(data, pairAt), byteAt(data, pairAt + 1) != 0});
        }
        if (count > 0)
            marginsAt += 2 * count;
    }
    s.leftMargin = byteAt(data, marginsAt);
    s.rightMargin = byteAt(data, marginsAt + 1);
    s.topMargin = byteAt(data, marginsAt + 2);
    s.bottomMargin = byteAt(data, marginsAt + 3);
    return s;
}

QByteArray PrintSettings::toBytes() const
{
    // FormatVersion must keep three digits, because fromBytes takes the header from the fixed
    // offset TextStart.
    QByteArray out = Magic + QByteArray::number(FormatVersion);
    out += encodeText(header) + '\0';
    out += encodeText(footer) + '\0';
    out += char(flags);
    // Entries past 127 are dropped, since a count of 128 would be read back as -128 and the whole
    // list would be lost.
    const int count = std::min(int(sections.size()), MaxSections);
    out += char(count);
    for (int i = 0; i < count; ++i) {
        out += char(sections.at(i).id);
        out += char(sections.at(i).checked ? 1 : 0);
    }
    out += char(leftMargin);
    out += char(rightMargin);
    out += char(topMargin);
    out += char(bottomMargin);
    return out;
}

QString PrintSettings::filePath()
{
    return AppPaths::settingsFile(QStringLiteral("printsettings.cf"));
}

bool PrintSettings::load(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    // Read without blocking on a pipe; what cannot be read gives the defaults (and is not
    // written over by save).
    QByteArray data;
    QString reason;
    if (!ByteFiles::readWhole(QFile::encodeName(path), data, reason))
        data.clear();
    *this = fromBytes(data.left(MaxFileSize));
    return true;
}

bool PrintSettings::save(const QString &path, QString *error) const
{
    // Common failure exit: stores the reason if the caller asked for one and yields false, so that
    // each check below can return in one statement.
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // A file that is there but cannot be read may be fine next time (a permission, a disk that
    // comes back): the user's settings in it are not replaced by what this run had.
    QByteArray existing;
    QString unreadable;
    if (QFileInfo::exists(path) && !ByteFiles::readWhole(QFile::encodeName(path), existing, unreadable))
        return fail(
            QCoreApplication::translate("PrintSettings", "%1 could not be read (%2); it is left as it is.")
                .arg(QDir::toNativeSeparators(path), unreadable));
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
    QString reason;
    if (!TraceFiles::writeWhole(path, toBytes(), &reason))
        return fail(reason);
    return true;
}

quint8 PrintSettings::marginFromText(const QString &text)
{
    bool ok = false;
    double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return 0;
    // Limiting comes before rounding, so the cast to one byte gets a value from 0 to 50: "12.5"
    // gives 13, "-3" gives 0 and "1e9" gives 50.
    clampMargin(value);
    return quint8(std::lround(value));
}

bool PrintSettings::clampMargin(double &value)
{
    // NaN needs its own test: comparisons with it are false, so it would pass both limits
    // unchanged.
    if (std::isnan(value) || value < 0) {
        value = 0;
        return true;
    }
    if (value > MaxMargin) {
        value = MaxMargin;
        return true;
    }
    return false;
}

void PrintSettings::keepNormalReportOptions(const PrintSettings &opened)
{
    setOption(UserScale, opened.option(UserScale));
    setOption(Markers, opened.option(Markers));
    auto openedMarkers = std::find_if(opened.sections.cbegin(), opened.sections.cend(),
                                      [](const PrintSection &s) { return s.id == ReportSections::Markers; });
    // Without a Markers entry in the opened list there is no earlier choice to restore, and the
    // section keeps its present state.
    if (openedMarkers == opened.sections.cend())
        return;
    // Just the check mark is restored; the order of the sections arranged in the batch window is
    // kept.
    for (PrintSection &s : sections) {
        if (s.id == ReportSections::Markers)
            s.checked = openedMarkers->checked;
    }
}
