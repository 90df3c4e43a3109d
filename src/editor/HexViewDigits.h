#pragma once
// Hexadecimal digits: their values, digit-text parsing and replacing one
// digit of a byte. Shared by typing, digit insertion and the search engine.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The digit characters by value, upper case.
inline constexpr char HexDigits[] = "0123456789ABCDEF";

// '0'..'9' -> 0..9, 'a'..'f' and 'A'..'F' -> 10..15, anything else -> -1.
constexpr int32_t DigitValue(char Ch) {
  if (Ch >= '0' && Ch <= '9') return Ch - '0';
  if (Ch >= 'a' && Ch <= 'f') return Ch - 'a' + 10;
  if (Ch >= 'A' && Ch <= 'F') return Ch - 'A' + 10;
  return -1;
}

// Digit codes by character: 0..15 for digits, 16 for blanks and tabs, 255
// for anything else. A table keeps the scans of texts of hundreds of MiB
// free of branches.
constexpr std::array<uint8_t, 256> MakeDigitCodes() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const int32_t v = DigitValue(char(c));
    t[size_t(c)] = v >= 0 ? uint8_t(v) : (c == ' ' || c == '\t') ? 16 : 255;
  }
  return t;
}
inline constexpr std::array<uint8_t, 256> DigitCodes = MakeDigitCodes();

// The digits of a text, and whether it holds only digits, blanks and tabs.
struct TDigitCount {
  int64_t Digits = 0;
  bool Valid = true;
};

inline TDigitCount CountDigits(std::string_view T) {
  int64_t count = 0;
  uint8_t bad = 0;
  for (const char c : T) {
    const uint8_t v = DigitCodes[uint8_t(c)];
    bad |= uint8_t(v & 0x80);
    count += v < 16;
  }
  return {count, bad == 0};
}

// The byte Value with digit Digit (0 = high-order, 1 = low-order) replaced by
// V mod 16.
constexpr uint8_t SetDigit(uint8_t Value, int32_t V, int32_t Digit) {
  const uint8_t v = uint8_t(V & 0x0F);
  return Digit == 0 ? uint8_t((Value & 0x0F) | (v << 4)) : uint8_t((Value & 0xF0) | v);
}

// True when T holds only hexadecimal digits, blanks and tabs (an empty text
// or blanks only included). With Convert, T then becomes the digit values,
// one byte 0..15 per digit, blanks dropped. On False T is left unchanged.
inline bool ParseDigits(std::string& T, bool Convert) {
  std::string values;
  if (Convert) values.reserve(T.size());
  for (const char c : T) {
    if (c == ' ' || c == '\t') continue;
    const int32_t v = DigitValue(c);
    if (v < 0) return false;
    if (Convert) values.push_back(char(v));
  }
  if (Convert) T = std::move(values);
  return true;
}
