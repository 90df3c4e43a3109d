#pragma once
// The wheel's rotation in Qt input events, and whole notches out of it.

#include <cstdint>

class QWheelEvent;

// The vertical rotation in Qt's units (120 a notch). It already follows the
// desktop's scrolling direction ("natural scrolling"), so inverted() is not
// applied again.
int wheelRotation(const QWheelEvent* e);

// Adds a rotation to what earlier events left over and returns the whole
// notches in it, keeping the rest for the next event.
int64_t takeWheelNotches(int32_t& remainder, int rotation);
