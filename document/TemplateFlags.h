#pragma once

#include <QtGlobal>

// The switches of the autosave template, kept as the one byte that template.cf stores.
// Bits 6 and 7 mean nothing to us; they are kept as read so that the byte goes back unchanged.
struct TemplateFlags {
    enum Bit : quint8 {
        Wavelength = 0x01, ///< wavelength in the autosave file name
        Range = 0x02,      ///< range in the name
        Pulse = 0x04,      ///< pulse width in the name
        Resolution = 0x08, ///< resolution in the name
        Averaging = 0x10,  ///< averaging time in the name
        Autosave = 0x20,   ///< autosave every finished measurement
        Unused = 0xC0,     ///< no meaning; written back as read
    };

    quint8 bits = Wavelength;

    bool test(Bit bit) const { return (bits & bit) != 0; }
    void set(Bit bit, bool on) { bits = on ? quint8(bits | bit) : quint8(bits & ~bit); }

    friend bool operator==(TemplateFlags a, TemplateFlags b) { return a.bits == b.bits; }
    friend bool operator!=(TemplateFlags a, TemplateFlags b) { return a.bits != b.bits; }
};
