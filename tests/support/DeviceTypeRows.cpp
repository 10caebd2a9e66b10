/*
 * Fills a data-driven test's table; newRow needs the column added first.
 */
#include "support/DeviceTypeRows.h"

#include <QtTest>

void addDeviceTypeRows(std::initializer_list<int> types)
{
    QTest::addColumn<int>("type");
    for (int type : types)
        QTest::newRow(qPrintable(QStringLiteral("type %1").arg(type))) << type;
}
