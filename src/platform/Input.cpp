#include "platform/Input.h"

#include <QAbstractSlider>
#include <QWheelEvent>

int WheelRotation(const QWheelEvent* e) { return e->angleDelta().y(); }

TScrollCode ScrollCodeFromSliderAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return scLineUp;
    case QAbstractSlider::SliderSingleStepAdd: return scLineDown;
    case QAbstractSlider::SliderPageStepSub: return scPageUp;
    case QAbstractSlider::SliderPageStepAdd: return scPageDown;
    case QAbstractSlider::SliderMove: return scThumbTrack;
    case QAbstractSlider::SliderToMinimum: return scTop;
    case QAbstractSlider::SliderToMaximum: return scBottom;
    default: return scEndScroll;
  }
}

int64_t TakeWheelNotches(int32_t& remainder, int rotation) {
  const int64_t sum = int64_t(remainder) + rotation;
  remainder = int32_t(sum % 120);
  return sum / 120;
}
