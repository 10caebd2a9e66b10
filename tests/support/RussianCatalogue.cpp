/*
 * Loads the catalogue, then installs it; an unwanted one returns early with m_ready still true.
 */
#include "support/RussianCatalogue.h"

#include "app/LanguageSwitch.h"

#include <QCoreApplication>

RussianCatalogue::RussianCatalogue(bool wanted)
{
    if (!wanted)
        return;
    m_ready =
        m_translator.load(LanguageSwitch::programCatalogueName(), LanguageSwitch::programCatalogueFolder());
    if (m_ready)
        QCoreApplication::installTranslator(&m_translator);
}
