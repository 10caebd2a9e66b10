#pragma once

#include "printing/PrintWindows.h"

// Stands in while the program has no print or batch windows: opens nothing.
class NoPrintWindows : public PrintWindows
{
public:
    bool isAvailable() const override { return false; }
    void showBatchWindow(bool) override {}
};
