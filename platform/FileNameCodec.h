#pragma once

#include <QTextCodec>

// The system's UTF-8 for names of files, made to keep every byte. A name copied from elsewhere
// (a Windows-1251 name from a FAT stick, or any bytes at all) is no valid UTF-8; Qt's own
// codec turns such bytes into replacement characters, and the file can then no longer be
// opened by its name. This one turns each byte that is not part of a valid UTF-8 sequence into
// one of the lone surrogates U+DC80..U+DCFF, and back into that byte when encoding, so that
// QFile::decodeName and QFile::encodeName (and every Qt function that opens a file by a
// QString name) round-trip any name. Valid UTF-8 reads and writes as before.
class FileNameCodec : public QTextCodec
{
public:
    /// Makes it the codec for the locale when the locale's codec is UTF-8; any thread, before
    /// other threads start. Qt owns the codec (it lives as long as the program).
    static void installForUtf8Locale();

    QByteArray name() const override;
    int mibEnum() const override;

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override;
    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override;
};
