#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Builds a Windows icon file of several 32-bit images (colour with alpha plus the
// one-bit mask), the form that Qt's icon reader and every desktop understand.
namespace IcoWriter
{

/// The bytes of an .ico file holding the images in the given order (each at most 256 x 256).
QByteArray icoBytes(const QList<QImage> &images);

} // namespace IcoWriter
