#pragma once

#include <QString>
#include <QTranslator>

// The program's two languages: English (the source texts) and Russian, from Qt's own
// catalogue "qt_ru" in Qt's translations folder and the program's "OvixViewer_ru_RU" in the
// translations folder beside the executable. A missing catalogue leaves its texts in English.
// Installing or removing the translators makes Qt send a language-change event to every
// widget. GUI thread only; the translators are removed when this object dies.
class LanguageSwitch
{
public:
    enum Language { English = 0, Russian = 1 };

    /// Installs the Russian catalogues, or removes them for English.
    void choose(Language language);
    Language current() const { return m_current; }

    /// True when the system locale's name asks for Russian (it contains "ru").
    static bool prefersRussian(const QString &systemLocaleName);

    static QString programCatalogueFolder();
    static QString qtCatalogueFolder();
    static QString programCatalogueName() { return QStringLiteral("OvixViewer_ru_RU"); }
    static QString qtCatalogueName() { return QStringLiteral("qt_ru"); }

private:
    QTranslator qtTranslator;  ///< Qt's own texts (dialog buttons and the like)
    QTranslator appTranslator; ///< the program's texts
    Language m_current = English;
};
