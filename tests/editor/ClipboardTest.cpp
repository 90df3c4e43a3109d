// Copy, cut and paste through the system clipboard.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "editor/KHexEditorClipboard.h"
#include "platform/Clipboard.h"
#include "support/TestEditor.h"

namespace {

void ClearClipboard() { QGuiApplication::clipboard()->clear(); }

std::string ClipboardBytes() { return ClipboardData(ClipboardBinaryFormat); }

struct CopyCase {
  const char* name;
  TKHexEditorArea area;
  const char* markup;
  const char* text;    // the clipboard's text afterwards
  std::string binary;  // the private block; empty when there must be none
};

class Copy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(Copy, PlacesTheSelection) {
  const CopyCase& c = GetParam();
  ClearClipboard();
  TTestHexEditor hex;
  hex.SetEditArea(c.area);
  hex.SetState(c.markup);
  ASSERT_TRUE(hex.ExecuteCommand(ecCopy));
  EXPECT_EQ(ClipboardAsText(), c.text);
  EXPECT_EQ(ClipboardHasFormat(ClipboardBinaryFormat), !c.binary.empty());
  EXPECT_EQ(ClipboardBytes(), c.binary);
  // Copying changes neither the bytes nor the selection.
  EXPECT_EQ(hex.State(), ParseMarkup(c.markup));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Copy,
    ::testing::Values(
        CopyCase{"DigitsFromLowDigitToLowDigit", eaDigits, "1[2 AB 3]C", "2AB3", ""},
        CopyCase{"DigitsBackward", eaDigits, "1]2 AB 3[C", "2AB3", ""},
        CopyCase{"DigitsWholeBytes", eaDigits, "[0A 1B] 2C", "0A1B", ""},
        CopyCase{"DigitsUpToTheEnd", eaDigits, "0A [1B 2C]", "1B2C", ""},
        CopyCase{"DigitsHighDigitOnly", eaDigits, "[1]2 AB", "1", ""},
        CopyCase{"DigitsLowDigitOnly", eaDigits, "1[2] AB", "2", ""},
        CopyCase{"DigitsBackwardInsideOneByte", eaDigits, "]1[2 AB", "1", ""},
        CopyCase{"DigitsLowToNextHigh", eaDigits, "F[F ]EE", "F", ""},
        CopyCase{"TextRawBytesAndShownCharacters", eaText, "[41 00 42]", "A.B", std::string("A\0B", 3)},
        CopyCase{"TextHighBytes", eaText, "00 [E9 7F FF] 00", "\xE9\x7F\xFF", "\xE9\x7F\xFF"},
        CopyCase{"TextBackward", eaText, "]41 42[ 43", "AB", "AB"},
        CopyCase{"AddressAreaCopiesLikeText", eaAddress, "[30 31] 32", "01", "01"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CopyText, UsesTheCharacterMapping) {
  ClearClipboard();
  TTestHexEditor hex;
  TKHexEditorCharMapping mapping = hex.CharMapping();
  mapping['A'] = '*';
  hex.SetCharMapping(mapping);
  hex.SetEditArea(eaText);
  hex.SetState("[41 42]");
  hex.ExecuteCommand(ecCopy);
  EXPECT_EQ(ClipboardAsText(), "*B");
  EXPECT_EQ(ClipboardBytes(), "AB");
}

// In the text area a selection that differs only in the digit holds no
// byte: the copy runs but places nothing.
TEST(CopyText, DigitOnlySelectionPlacesNothing) {
  QGuiApplication::clipboard()->setText("before");
  TTestHexEditor hex;
  hex.SetEditArea(eaText);
  hex.SetState("[4]1 42");
  EXPECT_TRUE(hex.ExecuteCommand(ecCopy));
  EXPECT_EQ(ClipboardAsText(), "before");
  EXPECT_FALSE(ClipboardHasFormat(ClipboardBinaryFormat));
}

TEST(CopyEnabled, NeedsDataAndASelection) {
  QGuiApplication::clipboard()->setText("before");
  TTestHexEditor hex;
  EXPECT_FALSE(hex.ExecuteCommand(ecCopy));  // empty buffer
  hex.SetState("41 4|2");
  EXPECT_FALSE(hex.ExecuteCommand(ecCopy));  // no selection
  EXPECT_EQ(ClipboardAsText(), "before");
  hex.SetReadOnly(true);
  hex.SetState("[41] 42");
  EXPECT_TRUE(hex.ExecuteCommand(ecCopy));  // copying reads only
  EXPECT_EQ(ClipboardAsText(), "41");
}

TEST(HexTextBuilder, DigitRanges) {
  const uint8_t bytes[] = {0x12, 0xAB, 0x3C};
  struct {
    TKHexEditorSelection lo, hi;
    const char* text;
  } cases[] = {
      {{0, 1}, {2, 1}, "2AB3"}, {{0, 0}, {3, 0}, "12AB3C"}, {{1, 0}, {1, 1}, "A"}, {{1, 1}, {1, 1}, ""},
      {{1, 1}, {1, 0}, ""},     {{2, 1}, {3, 0}, "C"},      {{3, 0}, {3, 0}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HexText(bytes, 3, c.lo, c.hi), c.text) << c.lo.Index << "." << c.lo.Digit << " " << c.hi.Index << "."
                                                     << c.hi.Digit;
}

// A selection of several MiB goes out whole in both forms (the time large
// copies take is measured by bench_clipboard).
TEST(CopyLarge, WholeSelectionInBothForms) {
  ClearClipboard();
  const int32_t n = 6 << 20;
  std::string bytes(size_t(n), '\0');
  for (int32_t i = 0; i < n; ++i) bytes[size_t(i)] = char((i * 7) ^ (i >> 13));
  TTestHexEditor hex;
  hex.SetBytes(bytes);
  hex.SetEditArea(eaText);
  hex.SetSelStart({1, 0});
  hex.SetSelEnd({n - 1, 0});
  ASSERT_TRUE(hex.ExecuteCommand(ecCopy));
  EXPECT_EQ(ClipboardBytes(), bytes.substr(1, size_t(n) - 2));
  EXPECT_EQ(ClipboardAsText(), MappedText(hex.Buffer(), 1, n - 1, hex.CharMapping()));

  hex.SetEditArea(eaDigits);
  hex.SetSelStart({0, 1});
  hex.SetSelEnd({n, 0});
  ASSERT_TRUE(hex.ExecuteCommand(ecCopy));
  const std::string text = ClipboardAsText();
  ASSERT_EQ(text.size(), size_t(2 * n - 1));
  EXPECT_EQ(text.substr(0, 5), HexText(hex.Buffer(), n, {0, 1}, {3, 0}));
  EXPECT_EQ(text.substr(text.size() - 4), HexText(hex.Buffer(), n, {n - 2, 0}, {n, 0}));
}

}  // namespace
