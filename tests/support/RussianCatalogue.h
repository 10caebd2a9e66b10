#pragma once

#include <QTranslator>

// The program's Russian catalogue, installed for the life of the object when it is wanted, for
// tests that run the same checks in both languages.
class RussianCatalogue
{
public:
    explicit RussianCatalogue(bool wanted);
    RussianCatalogue(const RussianCatalogue &) = delete;
    RussianCatalogue &operator=(const RussianCatalogue &) = delete;

    /// False when the catalogue was wanted but could not be loaded.
    bool isReady() const { return m_ready; }

private:
    QTranslator m_translator; ///< takes itself out of the application when destroyed
    bool m_ready = true;
};
