#pragma once

#include "printing/PrintWindows.h"

// Stands in where the program runs without print or batch windows: opens nothing.
class NoPrintWindows : public PrintWindows
{
public:
    bool isAvailable() const override { return false; }
    bool hasBatchWindow() const override { return false; }
    void showPrintWindow(const PrintQueue &) override {}
    void quickPrint(const QList<TraceDocument *> &, const PrintItem &) override {}
    void showBatchWindow(bool) override {}
    bool isBusy() const override { return false; }
    void closeAll() override {}
};
