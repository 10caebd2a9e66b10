/*
 * Turns the bytes of a settings file into SettingsValues and back. read() sets all defaults first,
 * then one FieldReader walks the bytes from front to back, replacing a default where a usable
 * value is found and noting damage where not. The version in the tag decides how many fields are
 * read, and setDefaults completes the rest. Fields carry no names or offsets, so encode() must
 * write them in exactly the order in which readBaseFields and readVersionedFields read them.
 */
#include "document/SettingsFile.h"

#include "document/myutils.h"

namespace
{

const QString tag = QStringLiteral("Ver");
constexpr qint64 tagSize = 6; // "Ver" and three digits
constexpr int recentSlotsBefore104 = 5;

using Range = SettingsValues::Range;

// Indexed like SettingsValues::histories; another order would report damage under the wrong list's
// name.
const char *const historyNames[SettingsValues::HistoryCount] = {
    QT_TRANSLATE_NOOP("SettingsDamage", "cable identifiers"),
    QT_TRANSLATE_NOOP("SettingsDamage", "fibre identifiers"),
    QT_TRANSLATE_NOOP("SettingsDamage", "originating locations"),
    QT_TRANSLATE_NOOP("SettingsDamage", "terminating locations"),
};
const char *const recentFilesName = QT_TRANSLATE_NOOP("SettingsDamage", "recent files");

/// Reads the fields one after the other. A field is taken only when it was read whole and lies
/// in its range; otherwise it keeps the value it had (its default) and the damage is noted.
class FieldReader
{
public:
    // Only references to the bytes and the damage are kept, so both must outlive the reader.
    FieldReader(const QByteArray &bytes, qint64 pos, SettingsDamage &damage)
        : m_bytes(bytes), m_pos(pos), m_damage(damage)
    {
    }

    void text(QString &field, const char *name)
    {
        QString value;
        if (nextText(value, name))
            field = value;
    }

    void u8(quint8 &field, Range range, const char *name)
    {
        if (!have(1))
            return;
        take(field, myutils::readUInt8(m_bytes, m_pos), range, name);
        // The position moves on even when take() refuses the value, so one bad value does not
        // shift the fields behind it.
        m_pos += 1;
    }

    void u16(quint16 &field, Range range, const char *name)
    {
        if (!have(2))
            return;
        take(field, myutils::readUInt16(m_bytes, m_pos), range, name);
        m_pos += 2;
    }

    void i32(qint32 &field, Range range, const char *name)
    {
        if (!have(4))
            return;
        take(field, myutils::readInt32(m_bytes, m_pos), range, name);
        m_pos += 4;
    }

    /// A list with its count byte in front (signed; at most HistoryList::maxEntries). The texts
    /// read whole are kept, the newest ten of them.
    void countedList(HistoryList &field, const char *name)
    {
        if (!have(1))
            return;
        // Read as signed, a byte of 255 becomes -1: damage is noted, no text is read and the next
        // field starts right after the count. A count of 12 is noted too, but all 12 texts are
        // still read, so that the position reaches the next field before fromStored() shortens the
        // list.
        const int count = qint8(myutils::readUInt8(m_bytes, m_pos));
        m_pos += 1;
        if (count < 0 || count > HistoryList::maxEntries)
            m_damage.noteValue(name);
        field = HistoryList::fromStored(texts(qMax(count, 0), name));
    }

    /// The five recent-file slots of versions 101 to 103: no count byte, " " marks a free slot.
    void recentSlots(HistoryList &field)
    {
        QStringList entries = texts(recentSlotsBefore104, recentFilesName);
        // Free slots are removed only after all five were read, because each of them takes up its
        // bytes in the file.
        entries.removeAll(QStringLiteral(" "));
        field = HistoryList::fromStored(entries);
    }

private:
    bool have(qint64 bytes)
    {
        if (m_pos + bytes <= m_bytes.size())
            return true;
        m_damage.noteCut();
        // Jumping to the end makes every later field fail as well. With two bytes left, a
        // four-byte field fails here; without the jump a following one-byte field would take the
        // first of those two bytes as its value.
        m_pos = m_bytes.size();
        return false;
    }

    /// The text up to the next 0 byte; false when the file ends before it or it is unusable.
    bool nextText(QString &value, const char *name)
    {
        const qint64 zero = myutils::findZero(m_bytes, m_pos);
        if (zero < 0) {
            m_damage.noteCut();
            m_pos = m_bytes.size();
            return false;
        }
        value = myutils::fromCp1251(m_bytes, m_pos, zero - m_pos);
        // Steps over the text and its 0 byte before the text is judged, so an unusable text costs
        // only itself and the next field is still found.
        m_pos = zero + 1;
        if (SettingsValues::isUsableText(value))
            return true;
        m_damage.noteValue(name);
        return false;
    }

    QStringList texts(int count, const char *name)
    {
        QStringList entries;
        for (int i = 0; i < count; ++i) {
            // Stops at the first text that is wholly missing: a count of 10 with the file ending
            // after three texts keeps those three. An unusable text in the middle is left out and
            // the loop goes on.
            if (m_pos >= m_bytes.size()) {
                m_damage.noteCut();
                break;
            }
            QString value;
            if (nextText(value, name))
                entries << value;
        }
        return entries;
    }

    template <typename T, typename Stored> void take(T &field, Stored value, Range range, const char *name)
    {
        if (range.contains(value))
            field = T(value);
        else
            m_damage.noteValue(name);
    }

    const QByteArray &m_bytes;
    qint64 m_pos;
    SettingsDamage &m_damage;
};

/// Fields 2 to 11, common to every version.
void readBaseFields(FieldReader &in, SettingsValues &v)
{
    in.text(v.lastDirectory, QT_TRANSLATE_NOOP("SettingsDamage", "last folder"));
    in.text(v.programFolder, QT_TRANSLATE_NOOP("SettingsDamage", "program folder"));
    // From here the base fields have fixed sizes, 15 bytes in all: three index bytes, four bytes
    // for the group index and two for each of the four values after it.
    in.u8(v.lastRangeIndex, SettingsValues::rangeIndexRange,
          QT_TRANSLATE_NOOP("SettingsDamage", "last range"));
    in.u8(v.lastPulseIndex, SettingsValues::pulseIndexRange,
          QT_TRANSLATE_NOOP("SettingsDamage", "last pulse width"));
    in.u8(v.lastAveragingIndex, SettingsValues::averagingIndexRange,
          QT_TRANSLATE_NOOP("SettingsDamage", "last averaging time"));
    in.i32(v.groupIndex, SettingsValues::groupIndexRange, QT_TRANSLATE_NOOP("SettingsDamage", "group index"));
    in.u16(v.lossThreshold, SettingsValues::lossThresholdRange,
           QT_TRANSLATE_NOOP("SettingsDamage", "loss threshold"));
    in.u16(v.reflectanceThreshold, SettingsValues::reflectanceThresholdRange,
           QT_TRANSLATE_NOOP("SettingsDamage", "reflectance threshold"));
    in.u16(v.endOfFiberThreshold, SettingsValues::endOfFiberThresholdRange,
           QT_TRANSLATE_NOOP("SettingsDamage", "end-of-fibre threshold"));
    in.u16(v.backscatterCoefficient, SettingsValues::backscatterRange,
           QT_TRANSLATE_NOOP("SettingsDamage", "backscatter coefficient"));
}

/// Fields 12 and on, as far as the version holds them; returns the version whose defaults
/// complete the values.
int readVersionedFields(FieldReader &in, SettingsValues &v, int version)
{
    in.text(v.operatorName, QT_TRANSLATE_NOOP("SettingsDamage", "operator"));
    // Each return stands where the file of that version ends; reading further would report a sound
    // older file as cut. Tagged versions below 100 are read like 100.
    if (version <= 100)
        return 100;
    // Versions 101 to 103 have the five fixed slots, later ones a counted list.
    if (version <= 103)
        in.recentSlots(v.recentFiles);
    else
        in.countedList(v.recentFiles, recentFilesName);
    if (version == 101)
        return 101;
    for (int list = 0; list < SettingsValues::HistoryCount; ++list)
        in.countedList(v.histories[size_t(list)], historyNames[list]);
    if (version == 102)
        return 102;
    in.u8(v.lastResolutionIndex, SettingsValues::resolutionIndexRange,
          QT_TRANSLATE_NOOP("SettingsDamage", "last resolution"));
    // Version 103 differs from 104 only in how the recent files are stored, which was dealt with
    // above, so both are completed with the defaults of 104.
    if (version <= 104)
        return 104;
    in.u8(v.defaultCalcMode, SettingsValues::calcModeRange,
          QT_TRANSLATE_NOOP("SettingsDamage", "calculation mode"));
    if (version == 105)
        return 105;
    // The file has its own slot order; encode() loops over the same array, which keeps reading and
    // writing in step.
    for (int slot : SettingsFile::waveGroupFileOrder)
        in.i32(v.waveGroupIndices[size_t(slot)], SettingsValues::groupIndexRange,
               QT_TRANSLATE_NOOP("SettingsDamage", "group indices of the wavelengths"));
    if (version == 106)
        return 106;
    in.u8(v.lastWavelengthIndex, SettingsValues::wavelengthIndexRange,
          QT_TRANSLATE_NOOP("SettingsDamage", "last wavelength"));
    // Every version from 107 up is read with this layout, and bytes behind the last field are
    // ignored.
    return SettingsFile::currentVersion;
}

bool versionDigitsAreANumber(const QByteArray &bytes)
{
    bool ok = false;
    myutils::fromCp1251(bytes, 3, 3).toShort(&ok);
    return ok;
}

void appendU16(QByteArray &out, quint16 value)
{
    out.append(myutils::uint16Bytes(value));
}

void appendI32(QByteArray &out, qint32 value)
{
    out.append(myutils::int32Bytes(value));
}

void appendList(QByteArray &out, const HistoryList &list)
{
    out.append(myutils::writeStringList(list.entries(), quint8(list.count()), true));
}

} // namespace

int SettingsFile::version(const QByteArray &bytes)
{
    if (myutils::fromCp1251(bytes, 0, 3) != tag)
        return untagged;
    // Three digits at most, so the number fits 16 bits; the byte cast keeps the stored rule.
    return quint8(myutils::fromCp1251(bytes, 3, 3).toShort());
}

SettingsFile::Reading SettingsFile::read(const QByteArray &bytes, const QString &programFolder)
{
    Reading reading;
    SettingsValues &values = reading.values;
    // Must come before the reading, since the reader leaves a missing or refused field as it finds
    // it.
    values.setDefaults(SettingsValues::allDefaults, programFolder);

    const int fileVersion = version(bytes);
    // version() turns such digits into 0 without a sign of trouble, so the damage has to be noted
    // here.
    if (fileVersion != untagged && !versionDigitsAreANumber(bytes))
        reading.damage.noteValue(QT_TRANSLATE_NOOP("SettingsDamage", "version"));
    // An untagged file has its first text at byte 0 and holds the base fields only, for which 99
    // is passed to setDefaults below.
    FieldReader in(bytes, fileVersion == untagged ? 0 : tagSize, reading.damage);
    readBaseFields(in, values);
    const int defaultsVersion = fileVersion == untagged ? 99 : readVersionedFields(in, values, fileVersion);
    values.setDefaults(defaultsVersion, programFolder);
    return reading;
}

SettingsValues SettingsFile::parse(const QByteArray &bytes, const QString &programFolder)
{
    return read(bytes, programFolder).values;
}

QByteArray SettingsFile::encode(const SettingsValues &v)
{
    // Tag, version and last folder form one text with no 0 byte between them, because read()
    // starts the folder at byte 6. This needs a currentVersion of exactly three digits.
    QByteArray out = myutils::toCp1251(tag + QString::number(currentVersion) + v.lastDirectory, true);
    out.append(myutils::toCp1251(v.programFolder, true));
    out.append(char(v.lastRangeIndex));
    out.append(char(v.lastPulseIndex));
    out.append(char(v.lastAveragingIndex));
    appendI32(out, v.groupIndex);
    appendU16(out, v.lossThreshold);
    appendU16(out, v.reflectanceThreshold);
    appendU16(out, v.endOfFiberThreshold);
    appendU16(out, v.backscatterCoefficient);
    out.append(myutils::toCp1251(v.operatorName, true));
    appendList(out, v.recentFiles);
    for (const HistoryList &history : v.histories)
        appendList(out, history);
    out.append(char(v.lastResolutionIndex));
    out.append(char(v.defaultCalcMode));
    for (int slot : waveGroupFileOrder)
        appendI32(out, v.waveGroupIndices[size_t(slot)]);
    // The newest field stands last. A further one belongs behind it, here and in
    // readVersionedFields, under a higher version, so that existing files keep their layout.
    out.append(char(v.lastWavelengthIndex));
    return out;
}
