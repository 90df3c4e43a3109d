/*
 * Counts whole 120-unit wheel notches, carrying the rest: a sum of -130 yields -1, keeping -10.
 */
#include "platform/Input.h"

#include <QWheelEvent>

int wheelRotation(const QWheelEvent* e) { return e->angleDelta().y(); }

int64_t takeWheelNotches(int32_t& remainder, int rotation) {
  const int64_t sum = int64_t(remainder) + rotation;
  remainder = int32_t(sum % 120);
  return sum / 120;
}
