#pragma once

#include <initializer_list>

/// Adds the int column "type" and one row "type N" for each device type given.
void addDeviceTypeRows(std::initializer_list<int> types);
