#pragma once
// Hexadecimal digits: their values, digit-text parsing and replacing one
// digit of a byte. Shared by typing, digit insertion and the search engine.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The digit characters by value, upper case.
inline constexpr char hexDigits[] = "0123456789ABCDEF";

// '0'..'9' -> 0..9, 'a'..'f' and 'A'..'F' -> 10..15, anything else -> -1.
constexpr int32_t digitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Digit codes by character: 0..15 for digits, 16 for blanks and tabs, 255
// for anything else. A table keeps the scans of texts of hundreds of miB
// free of branches.
constexpr std::array<uint8_t, 256> makeDigitCodes() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const int32_t v = digitValue(char(c));
    t[size_t(c)] = v >= 0 ? uint8_t(v) : (c == ' ' || c == '\t') ? 16 : 255;
  }
  return t;
}
inline constexpr std::array<uint8_t, 256> digitCodes = makeDigitCodes();

// The digits of a text, and whether it holds only digits, blanks and tabs.
struct DigitCount {
  int64_t digits = 0;
  bool valid = true;
};

inline DigitCount countDigits(std::string_view T) {
  int64_t count = 0;
  uint8_t bad = 0;
  for (const char c : T) {
    const uint8_t v = digitCodes[uint8_t(c)];
    bad |= uint8_t(v & 0x80);
    count += v < 16;
  }
  return {count, bad == 0};
}

// The byte Value with digit Digit (0 = high-order, 1 = low-order) replaced by
// V mod 16.
constexpr uint8_t setDigit(uint8_t value, int32_t v, int32_t digit) {
  const uint8_t low = uint8_t(v & 0x0F);
  return digit == 0 ? uint8_t((value & 0x0F) | (low << 4)) : uint8_t((value & 0xF0) | low);
}

// True when T holds only hexadecimal digits, blanks and tabs (an empty text
// or blanks only included). With Convert, T then becomes the digit values,
// one byte 0..15 per digit, blanks dropped. On False T is left unchanged.
inline bool parseDigits(std::string& T, bool convert) {
  std::string values;
  if (convert) values.reserve(T.size());
  for (const char c : T) {
    if (c == ' ' || c == '\t') continue;
    const int32_t v = digitValue(c);
    if (v < 0) return false;
    if (convert) values.push_back(char(v));
  }
  if (convert) T = std::move(values);
  return true;
}
