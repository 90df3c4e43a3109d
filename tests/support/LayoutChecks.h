#pragma once
// What a laid-out window must never show: a control cut off by its parent,
// a caption wider than its control, or two controls on top of each other.

#include <QStringList>

class QWidget;

// The faults of the window's visible labels, buttons, edits, boxes and
// groups, one line each ("widget: what"); empty when there are none. The
// window must be shown.
QStringList layoutFaults(QWidget* window);
