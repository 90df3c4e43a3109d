#pragma once
// Qt input events in the terms of the controls: scroll-bar steps and the
// wheel's rotation.

#include <cstdint>

#include <Qt>


class QWheelEvent;

// The vertical rotation in Qt's units (120 a notch). It already follows the
// desktop's scrolling direction ("natural scrolling"), so inverted() is not
// applied again.
int WheelRotation(const QWheelEvent* e);

// Codes of one scroll-bar step; scNone for callers that pass a delta instead.
enum TScrollCode : int8_t {
  scNone = -1,
  scLineUp,
  scLineDown,
  scPageUp,
  scPageDown,
  scThumbPosition,
  scThumbTrack,
  scTop,
  scBottom,
  scEndScroll,
};

// The step a scroll bar's action (QAbstractSlider::SliderAction) asks for.
TScrollCode ScrollCodeFromSliderAction(int action);

// Adds a rotation to what earlier events left over and returns the whole
// notches in it, keeping the rest for the next event.
int64_t TakeWheelNotches(int32_t& remainder, int rotation);
