#include "platform/FileNameCodec.h"

namespace
{

constexpr int Utf8Mib = 106;
constexpr ushort EscapeBase = 0xDC00; ///< byte b (0x80..0xFF) becomes U+DC00 + b

/// Length of the UTF-8 sequence that starts with lead (2..4); 0 for a byte that starts none.
int sequenceLength(uchar lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

/// The code point of the complete sequence at bytes (count of them), or -1 when it is not valid
/// UTF-8 (a continuation byte missing, an overlong form, a surrogate, beyond U+10FFFF).
int decodeSequence(const uchar *bytes, int count)
{
    int code = bytes[0] & (0x7F >> count);
    for (int i = 1; i < count; ++i) {
        if ((bytes[i] & 0xC0) != 0x80)
            return -1;
        code = (code << 6) | (bytes[i] & 0x3F);
    }
    static const int least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[count] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return -1;
    return code;
}

void appendCodePoint(QString &out, int code)
{
    if (code >= 0x10000) {
        out += QChar(QChar::highSurrogate(uint(code)));
        out += QChar(QChar::lowSurrogate(uint(code)));
    } else {
        out += QChar(ushort(code));
    }
}

void appendEscaped(QString &out, uchar byte)
{
    out += byte < 0x80 ? QChar(byte) : QChar(ushort(EscapeBase + byte));
}

void appendUtf8(QByteArray &out, uint code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

void FileNameCodec::installForUtf8Locale()
{
    const QTextCodec *current = QTextCodec::codecForLocale();
    if (current && current->mibEnum() == Utf8Mib)
        QTextCodec::setCodecForLocale(new FileNameCodec);
}

QByteArray FileNameCodec::name() const
{
    return QByteArrayLiteral("UTF-8 (every byte kept)");
}

int FileNameCodec::mibEnum() const
{
    return -106; // no registered character set: a private number
}

QString FileNameCodec::convertToUnicode(const char *in, int length, ConverterState *state) const
{
    // A sequence cut at the end of one piece goes on in the next: its first bytes wait in the
    // state (remainingChars of them in state_data).
    QByteArray bytes;
    if (state && state->remainingChars > 0) {
        for (int i = 0; i < state->remainingChars; ++i)
            bytes += char(state->state_data[i]);
        state->remainingChars = 0;
    }
    bytes.append(in, length);
    const bool more = state != nullptr; // more pieces may follow
    QString out;
    out.reserve(bytes.size());
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const int size = bytes.size();
    for (int i = 0; i < size;) {
        const uchar lead = data[i];
        if (lead < 0x80) {
            out += QChar(lead);
            ++i;
            continue;
        }
        const int count = sequenceLength(lead);
        if (count > 0 && i + count > size && more) {
            bool prefix = true; // what there is so far could still become a valid sequence
            for (int k = i + 1; k < size; ++k)
                prefix = prefix && (data[k] & 0xC0) == 0x80;
            if (prefix) {
                state->remainingChars = size - i;
                for (int k = 0; k < state->remainingChars; ++k)
                    state->state_data[k] = data[i + k];
                break;
            }
        }
        const int code = count > 0 && i + count <= size ? decodeSequence(data + i, count) : -1;
        if (code < 0) {
            appendEscaped(out, lead);
            ++i;
            continue;
        }
        appendCodePoint(out, code);
        i += count;
    }
    return out;
}

QByteArray FileNameCodec::convertFromUnicode(const QChar *in, int length, ConverterState *state) const
{
    // A pair of surrogates cut at the end of one piece: its first half waits in the state.
    QString units;
    if (state && state->remainingChars > 0) {
        units += QChar(ushort(state->state_data[0]));
        state->remainingChars = 0;
    }
    units.append(in, length);
    QByteArray out;
    out.reserve(units.size() * 3);
    for (int i = 0; i < units.size(); ++i) {
        const ushort unit = units.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 == units.size() && state) {
            state->state_data[0] = unit;
            state->remainingChars = 1;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < units.size() &&
                   QChar::isLowSurrogate(units.at(i + 1).unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, units.at(i + 1).unicode()));
            ++i;
        } else if (unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF) {
            out += char(unit - EscapeBase); // a byte kept from decoding
        } else if (QChar::isSurrogate(unit)) {
            out += '?';
            if (state)
                ++state->invalidChars;
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}
