#pragma once

#include "instrument/MeasurementParameters.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

class QWidget;

// What the main window uses of the device manager: the calls it makes and the reports it
// receives. The device manager lives on the GUI thread and relays its workers' reports as
// signals emitted there. Owned by the main window.
class DeviceLink : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// False when the program has no way to reach an instrument; the main window then keeps
    /// every instrument command disabled.
    virtual bool isAvailable() const = 0;

    /// The window that parents the device manager's questions. Not owned.
    virtual void setMainWindow(QWidget *window) = 0;

    /// Starts looking for a USB instrument: first 3000 ms from now, then every 3000 ms.
    virtual void StartPolling() = 0;

signals:
    /// An instrument was identified (USB or network).
    void DeviceDetected(int deviceid, bool hasmoreranges, uchar hasmoreresolutions, bool hashighres,
                        uchar dwm, short nw, ushort nwl, QList<short> waves, QString otdr, QString mfid,
                        QString omid);
    /// The connected instrument was lost.
    void DeviceDisconnected();
    /// One block of a running measurement; the samples travel as a value.
    void ChangeProgress(QVector<quint16> dbdata, int tndp, ushort mindb, ushort maxdb,
                        MeasurementParameters mp, int time, int perc, short wave);
    /// The running measurement ended (exactly once per measurement).
    void MeasurementStopped();
    /// The instrument found light on the fibre before measuring.
    void FiberIsActive();
    /// Connection quality: -1 unknown, 0 good, other values bad.
    void FiberQualitySignal(char qual);
};
