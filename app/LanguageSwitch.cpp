/*
 * Switches the program's language by installing or removing two translators on the application
 * object, and names the folders their catalogues are loaded from.
 */
#include "app/LanguageSwitch.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

void LanguageSwitch::choose(Language language)
{
    // Both go first, so choosing Russian again installs neither twice; removing one that is not
    // installed does nothing.
    QCoreApplication::removeTranslator(&appTranslator);
    QCoreApplication::removeTranslator(&qtTranslator);
    m_current = language;
    if (language != Russian)
        return;
    // A catalogue that does not load leaves its translator empty: those texts stay English.
    (void)qtTranslator.load(qtCatalogueName(), qtCatalogueFolder());
    QCoreApplication::installTranslator(&qtTranslator);
    (void)appTranslator.load(programCatalogueName(), programCatalogueFolder());
    QCoreApplication::installTranslator(&appTranslator);
}

bool LanguageSwitch::prefersRussian(const QString &systemLocaleName)
{
    // Case matters: "ru_RU" matches, while "be_RU" has only the upper-case country code and does
    // not.
    return systemLocaleName.contains(QLatin1String("ru"), Qt::CaseSensitive);
}

QString LanguageSwitch::programCatalogueFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
}

QString LanguageSwitch::qtCatalogueFolder()
{
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
}
