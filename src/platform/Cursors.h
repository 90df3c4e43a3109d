#pragma once
// Mouse cursor identifiers as Qt cursors.

#include <QCursor>

#include "platform/Types.h"

QCursor ToQCursor(TCursor cursor);
