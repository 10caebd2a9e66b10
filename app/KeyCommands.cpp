/*
 * Turns a key press into a command by comparing exact modifier sets first and bare keys last,
 * keeping no state between calls.
 */
#include "app/KeyCommands.h"

KeyCommands::Decision KeyCommands::decide(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrlAltShift = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;

    if (modifiers == ctrlAltShift && key == Qt::Key_B)
        return {Command::ServiceCommand, false};
    if (modifiers == ctrl && key == Qt::Key_O)
        return {Command::Open, false};
    if (modifiers == ctrl && key == Qt::Key_S)
        return {Command::Save, false};
    if (modifiers == ctrlShift && key == Qt::Key_S)
        return {Command::SaveAs, false};
    // Whatever modifiers are left end here with None and no pass to the window, so Shift+S or
    // Enter on the keypad gets neither.
    if (modifiers != Qt::NoModifier)
        return {};

    switch (key) {
    case Qt::Key_Return:
        return {Command::StartMeasurement, true};
    case Qt::Key_Space:
        return {Command::QuickPrint, true};
    case Qt::Key_S:
        return {Command::QuickSave, true};
    case Qt::Key_Q:
        return {Command::ZoomInY, true};
    case Qt::Key_A:
        return {Command::ZoomOutY, true};
    case Qt::Key_Z:
        return {Command::ZoomOutX, true};
    case Qt::Key_X:
        return {Command::ZoomInX, true};
    case Qt::Key_C:
        return {Command::CancelZoom, true};
    // A bare key without a command, such as F, still reaches the trace window, unlike an unlisted
    // combination.
    default:
        return {Command::None, true};
    }
}
