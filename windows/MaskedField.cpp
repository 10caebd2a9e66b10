#include "windows/MaskedField.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>

namespace
{

/// Which positions of the shown text take input, from the mask (its part before ';').
QVector<bool> inputPositions(const QString &mask)
{
    static const QString inputCharacters = QStringLiteral("AaNnXx90DdHhBb#");
    const QString format = mask.section(QLatin1Char(';'), 0, 0);
    QVector<bool> positions;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!'))
            continue; // case switches take no place
        if (c == QLatin1Char('\\')) {
            ++i; // an escaped character is shown as it is
            positions << false;
            continue;
        }
        positions << inputCharacters.contains(c);
    }
    return positions;
}

QChar blankOf(const QString &mask)
{
    const QString blank = mask.section(QLatin1Char(';'), 1, 1);
    return blank.isEmpty() ? QLatin1Char(' ') : blank.at(0);
}

} // namespace

MaskedField::MaskedField(QLineEdit *field) : QObject(field)
{
    field->installEventFilter(this);
}

void MaskedField::attach(QLineEdit *field)
{
    if (!field)
        return;
    field->setFixedWidth(widthForMask(field));
    new MaskedField(field);
}

int MaskedField::widthForMask(const QLineEdit *field)
{
    // The shown text with every input place filled by a digit, the widest kind of a number mask.
    QString filled = field->displayText();
    const QVector<bool> inputs = inputPositions(field->inputMask());
    for (int i = 0; i < filled.size() && i < inputs.size(); ++i) {
        if (inputs.at(i))
            filled[i] = QLatin1Char('0');
    }
    const QFontMetrics fm(field->font());
    const QMargins text = field->textMargins();
    const int frame =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field) : 0;
    // The line edit keeps 2 px beside its text on each side, and the cursor takes one more.
    return fm.horizontalAdvance(filled) + text.left() + text.right() + 2 * frame + 2 * 2 + 1 +
           fm.averageCharWidth() / 2;
}

int MaskedField::endOfTyped(const QLineEdit *field)
{
    const QString shown = field->displayText();
    const QVector<bool> inputs = inputPositions(field->inputMask());
    const QChar blank = blankOf(field->inputMask());
    for (int i = qMin(shown.size(), inputs.size()) - 1; i >= 0; --i) {
        if (inputs.at(i) && shown.at(i) != blank)
            return i + 1;
    }
    return 0;
}

bool MaskedField::eventFilter(QObject *watched, QEvent *event)
{
    // The press has put the cursor where the click was; past the typed text it goes back to it.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *field = qobject_cast<QLineEdit *>(watched);
        if (field && !field->hasSelectedText()) {
            const int end = endOfTyped(field);
            if (field->cursorPosition() > end)
                field->setCursorPosition(end);
        }
    }
    return QObject::eventFilter(watched, event);
}
