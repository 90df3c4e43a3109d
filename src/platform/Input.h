#pragma once
// Qt input events in the terms of the key map: virtual-key codes and shift
// states, and the wheel's rotation.

#include <cstdint>

#include <Qt>

#include "platform/Types.h"

class QWheelEvent;

// The virtual-key code of a Qt key (US layout for the punctuation keys), or
// 0 for a key without one.
uint16_t VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers);
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers);
// The vertical rotation in Qt's units (120 a notch). It already follows the
// desktop's scrolling direction ("natural scrolling"), so inverted() is not
// applied again.
int WheelRotation(const QWheelEvent* e);
