#include "document/SettingsFile.h"

#include "document/myutils.h"

namespace
{

const QString tag = QStringLiteral("Ver");
constexpr qint64 tagSize = 6; // "Ver" and three digits
constexpr int recentSlotsBefore104 = 5;

/// Reads numbers and texts one after the other; bytes past the end read as 0.
class FieldReader
{
public:
    FieldReader(const QByteArray &bytes, qint64 pos) : m_bytes(bytes), m_pos(pos) {}

    QString text() { return myutils::readCString(m_bytes, m_pos); }
    quint8 u8() { return myutils::readUInt8(m_bytes, m_pos++); }
    quint16 u16()
    {
        const quint16 value = myutils::readUInt16(m_bytes, m_pos);
        m_pos += 2;
        return value;
    }
    qint32 i32()
    {
        const qint32 value = myutils::readInt32(m_bytes, m_pos);
        m_pos += 4;
        return value;
    }
    /// A list with its count byte in front.
    HistoryList countedList()
    {
        qint16 count = -1;
        return HistoryList::fromStored(myutils::readStringList(m_bytes, m_pos, count));
    }
    /// The five recent-file slots of versions 101 to 103: no count byte, " " marks a free slot.
    HistoryList recentSlots()
    {
        qint16 count = recentSlotsBefore104;
        QStringList entries = myutils::readStringList(m_bytes, m_pos, count);
        entries.removeAll(QStringLiteral(" "));
        return HistoryList::fromStored(entries);
    }

private:
    const QByteArray &m_bytes;
    qint64 m_pos;
};

/// Fields 2 to 11, common to every version.
void readBaseFields(FieldReader &in, SettingsValues &v)
{
    v.lastDirectory = in.text();
    v.programFolder = in.text();
    v.lastRangeIndex = in.u8();
    v.lastPulseIndex = in.u8();
    v.lastAveragingIndex = in.u8();
    v.groupIndex = in.i32();
    v.lossThreshold = in.u16();
    v.reflectanceThreshold = in.u16();
    v.endOfFiberThreshold = in.u16();
    v.backscatterCoefficient = in.u16();
}

/// Fields 12 and on, as far as the version holds them; returns the version whose defaults
/// complete the values.
int readVersionedFields(FieldReader &in, SettingsValues &v, int version)
{
    v.operatorName = in.text();
    if (version <= 100)
        return 100;
    v.recentFiles = version <= 103 ? in.recentSlots() : in.countedList();
    if (version == 101)
        return 101;
    for (HistoryList &history : v.histories)
        history = in.countedList();
    if (version == 102)
        return 102;
    v.lastResolutionIndex = in.u8();
    if (version <= 104)
        return 104;
    v.defaultCalcMode = in.u8();
    if (version == 105)
        return 105;
    for (int slot : SettingsFile::waveGroupFileOrder)
        v.waveGroupIndices[slot] = in.i32();
    if (version == 106)
        return 106;
    v.lastWavelengthIndex = in.u8();
    return SettingsFile::currentVersion;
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

SettingsValues SettingsFile::parse(const QByteArray &bytes, const QString &programFolder)
{
    SettingsValues values;
    values.setDefaults(SettingsValues::allDefaults, programFolder);

    const int fileVersion = version(bytes);
    FieldReader in(bytes, fileVersion == untagged ? 0 : tagSize);
    readBaseFields(in, values);
    const int defaultsVersion = fileVersion == untagged ? 99 : readVersionedFields(in, values, fileVersion);
    values.setDefaults(defaultsVersion, programFolder);
    return values;
}

QByteArray SettingsFile::encode(const SettingsValues &v)
{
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
        appendI32(out, v.waveGroupIndices[slot]);
    out.append(char(v.lastWavelengthIndex));
    return out;
}
