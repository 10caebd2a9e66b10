/*
 * Registers and releases the compiled-in resource set called resources.
 */
#include "app/ResourceBundle.h"

#include <QtGlobal>

void ResourceBundle::registerAll()
{
    Q_INIT_RESOURCE(resources);
}

void ResourceBundle::unregisterAll()
{
    Q_CLEANUP_RESOURCE(resources);
}
