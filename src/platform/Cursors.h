#pragma once
// Mouse cursor identifiers as Qt cursors.

#include <QCursor>

#include "platform/Types.h"

// The rest of the platform's standard cursors (Types.h holds the common ones).
enum : TCursor {
  crNone = -1,
  crSizeNESW = -6,
  crSizeNS = -7,
  crSizeNWSE = -8,
  crSizeWE = -9,
  crUpArrow = -10,
  crNoDrop = -13,
  crHSplit = -14,
  crVSplit = -15,
  crMultiDrag = -16,
  crNo = -18,
  crAppStart = -19,
  crHelp = -20,
};

// Unknown identifiers give the arrow.
QCursor ToQCursor(TCursor cursor);
