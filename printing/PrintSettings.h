#pragma once

#include "document/ReportSection.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The print settings that survive between runs in printsettings.cf: header and footer with
// control codes, six report options, the ordered section list and four page margins.
//
// printsettings.cf, bytes in order: "Ver100"; header in Windows-1251 and a 0 byte; footer
// likewise; the option flags; N, the number of section entries (read as signed 8-bit);
// N pairs {id, checked}; left, right, top and bottom margin in whole millimetres.
class PrintSettings
{
public:
    enum Option : quint8 {
        Header = 0x01,
        Footer = 0x02,
        UserScale = 0x04,
        Markers = 0x08,
        Events = 0x10,
        Grid = 0x20,
        AllOptions = 0x3f,
    };

    /// The count is one byte that the reader takes as signed: longer lists cannot be stored.
    static constexpr int MaxSections = 127;
    static constexpr double MaxMargin = 50; ///< mm
    static constexpr int FormatVersion = 100;

    QString header;   ///< with control codes
    QString footer;   ///< with control codes
    quint8 flags = 0; ///< Option bits; bits 6 and 7 are kept as read
    QList<PrintSection> sections;
    quint8 leftMargin = 0;   ///< mm
    quint8 rightMargin = 0;  ///< mm
    quint8 topMargin = 0;    ///< mm
    quint8 bottomMargin = 0; ///< mm

    /// "%R", "%P", all six options, sections 0, 1, 3..9 checked, 10 mm margins.
    static PrintSettings defaults();

    bool option(Option o) const { return flags & o; }
    void setOption(Option o, bool on);

    /// The settings in a file's bytes. Bytes past the end read as 0 and a short section
    /// list is padded with unchecked id 0; data without "Ver" at its start or without the
    /// 0 bytes that end the header and the footer gives the defaults.
    static PrintSettings fromBytes(const QByteArray &data);

    /// The file's bytes; at most MaxSections entries of the list are written.
    QByteArray toBytes() const;

    /// Path of printsettings.cf in the settings folder.
    static QString filePath();

    /// Reads the file; false (and the settings untouched) when it does not exist. A file
    /// that cannot be read gives the defaults.
    bool load(const QString &path = filePath());

    /// Writes the file whole or not at all, creating the folder. On failure returns false
    /// and, when error is given, the reason; the old file is then unchanged.
    bool save(const QString &path = filePath(), QString *error = nullptr) const;

    /// A margin typed in a margin edit, in whole millimetres: a decimal number (fractions
    /// rounded, half away from zero) limited to 0..50; a text that is no number gives 0.
    static quint8 marginFromText(const QString &text);

    /// Limits a margin edited by the user to 0..50 mm (a value that is no number becomes 0).
    /// Returns true when the value was changed, so that the edit shows the new value.
    static bool clampMargin(double &value);

    /// A batch report has no markers and no user scale of its own: before saving settings
    /// taken from a batch print window, keep the normal report's choices for those from
    /// the settings the window was opened with.
    void keepNormalReportOptions(const PrintSettings &opened);
};
