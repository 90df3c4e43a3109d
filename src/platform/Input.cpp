#include "platform/Input.h"

#include <QWheelEvent>

int WheelRotation(const QWheelEvent* e) { return e->angleDelta().y(); }

int64_t TakeWheelNotches(int32_t& remainder, int rotation) {
  const int64_t sum = int64_t(remainder) + rotation;
  remainder = int32_t(sum % 120);
  return sum / 120;
}
