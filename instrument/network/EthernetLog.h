#pragma once

#include <QLoggingCategory>

// Debug output of the network worker ("ovix.udp"; debug messages are off unless enabled with
// QT_LOGGING_RULES="ovix.udp.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcEthernet)
