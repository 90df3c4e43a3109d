#pragma once
// The digit text a copy puts on the clipboard.

#include <cstdint>
#include <string>

#include "editor/HexViewTypes.h"

// The hexadecimal digits (upper case, no separators) from position Lo up to,
// not including, position Hi; empty when Hi is not after Lo. Digits past
// Size count as absent.
std::string hexText(const uint8_t* buffer, int64_t size, HexPosition lo, HexPosition hi);
