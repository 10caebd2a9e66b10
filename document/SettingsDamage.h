#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// What was wrong with one settings file as it was read: it was not a file of its kind at all,
// it ended before the fields it should hold, or values lay outside their ranges. Whatever is
// listed here was replaced by its default. The readers note the damage; ProgramSettings tells
// the user. A plain value; any thread.
class SettingsDamage
{
    Q_DECLARE_TR_FUNCTIONS(SettingsDamage)

public:
    /// The file does not start as a file of its kind: every value is a default.
    void noteUnrecognised() { m_unrecognised = true; }
    /// The file ends before the fields that its version holds.
    void noteCut() { m_cut = true; }
    /// A value that was out of range or could not be used; name is an English source text of
    /// the context "SettingsDamage" (QT_TRANSLATE_NOOP), listed once.
    void noteValue(const char *name);

    bool isEmpty() const { return !m_unrecognised && !m_cut && m_values.isEmpty(); }
    bool unrecognised() const { return m_unrecognised; }
    bool cut() const { return m_cut; }
    /// English names of the values replaced, in the order noted.
    const QStringList &values() const { return m_values; }

    /// One translated line: what was wrong, e.g. "it ends too early; values that cannot be
    /// used: group index, loss threshold".
    QString description() const;

private:
    bool m_unrecognised = false;
    bool m_cut = false;
    QStringList m_values;
};
