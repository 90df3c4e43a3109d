/*
 * Maps the editor's cursor identifiers to Qt's standard cursor shapes.
 */
#include "platform/Cursors.h"

QCursor ToQCursor(TCursor cursor) {
  switch (cursor) {
    case crIBeam: return QCursor(Qt::IBeamCursor);
    case crHandPoint: return QCursor(Qt::PointingHandCursor);
    case crCross: return QCursor(Qt::CrossCursor);
    case crSizeAll: return QCursor(Qt::SizeAllCursor);
    case crHourGlass: return QCursor(Qt::WaitCursor);
    case crDrag: return QCursor(Qt::DragMoveCursor);
    // Arrow, default and every identifier without a case of its own give the arrow.
    case crArrow:
    case crDefault:
    default: return QCursor(Qt::ArrowCursor);
  }
}
