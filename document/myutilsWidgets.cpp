// The one helper that works on a widget, apart from the rest so that code which uses myutils
// without widgets (the command line's conversion) does not bring the widgets library in.
#include "document/myutils.h"

#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>

void myutils::validateLineEdit(QLineEdit *edit, double minimum, double maximum, QString &lastGood)
{
    if (!edit)
        return;
    QDoubleValidator validator(minimum, maximum, 10);
    validator.setLocale(QLocale::c());
    QString text = edit->text();
    int position = 0;
    if (validator.validate(text, position) == QValidator::Acceptable)
        lastGood = edit->text();
    else
        edit->setText(lastGood);
}
