// Copy, cut and paste through the system clipboard.

#include <gtest/gtest.h>

#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QFile>
#include <QTemporaryDir>

#include "document/HexDocument.h"
#include "editor/HexViewClipboard.h"
#include "platform/Clipboard.h"
#include "support/TestEditor.h"

namespace {

void clearClipboard() { QGuiApplication::clipboard()->clear(); }

// Compares long texts whole; a failure names the first difference instead
// of printing megabytes.
void expectSameText(const std::string& actual, const std::string& expected) {
  const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  EXPECT_TRUE(a == actual.end() && e == expected.end())
      << "sizes " << actual.size() << " and " << expected.size() << ", first difference at " << (a - actual.begin());
}

std::string clipboardBytes() { return clipboardData(clipboardBinaryFormat); }

struct CopyCase {
  const char* name;
  EditArea area;
  const char* markup;
  const char* text;    // the clipboard's text afterwards
  std::string binary;  // the private block; empty when there must be none
};

class Copy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(Copy, PlacesTheSelection) {
  const CopyCase& c = GetParam();
  clearClipboard();
  TestHexEditor hex;
  hex.setEditArea(c.area);
  hex.setState(c.markup);
  ASSERT_TRUE(hex.copy());
  EXPECT_EQ(clipboardAsText(), c.text);
  EXPECT_EQ(clipboardHasFormat(clipboardBinaryFormat), !c.binary.empty());
  EXPECT_EQ(clipboardBytes(), c.binary);
  // Copying changes neither the bytes nor the selection.
  EXPECT_EQ(hex.state(), parseMarkup(c.markup));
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
        CopyCase{"TextHighBytes", eaText, "00 [E9 7F FF] 00", "\xE9.\xFF", "\xE9\x7F\xFF"},  // DEL shows a dot
        CopyCase{"TextBackward", eaText, "]41 42[ 43", "AB", "AB"},
        CopyCase{"AddressAreaCopiesLikeText", eaAddress, "[30 31] 32", "01", "01"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CopyText, UsesTheCharacterMapping) {
  clearClipboard();
  TestHexEditor hex;
  CharMapping mapping = hex.charMapping();
  mapping['A'] = '*';
  hex.setCharMapping(mapping);
  hex.setEditArea(eaText);
  hex.setState("[41 42]");
  hex.copy();
  EXPECT_EQ(clipboardAsText(), "*B");
  EXPECT_EQ(clipboardBytes(), "AB");
}

// In the text area a selection that differs only in the digit holds no
// byte: the copy runs but places nothing.
TEST(CopyText, DigitOnlySelectionPlacesNothing) {
  QGuiApplication::clipboard()->setText("before");
  TestHexEditor hex;
  hex.setEditArea(eaText);
  hex.setState("[4]1 42");
  EXPECT_TRUE(hex.copy());
  EXPECT_EQ(clipboardAsText(), "before");
  EXPECT_FALSE(clipboardHasFormat(clipboardBinaryFormat));
}

TEST(CopyEnabled, NeedsDataAndASelection) {
  QGuiApplication::clipboard()->setText("before");
  TestHexEditor hex;
  EXPECT_FALSE(hex.copy());  // empty buffer
  hex.setState("41 4|2");
  EXPECT_FALSE(hex.copy());  // no selection
  EXPECT_EQ(clipboardAsText(), "before");
  hex.setReadOnly(true);
  hex.setState("[41] 42");
  EXPECT_TRUE(hex.copy());  // copying reads only
  EXPECT_EQ(clipboardAsText(), "41");
}

TEST(HexTextBuilder, DigitRanges) {
  const uint8_t bytes[] = {0x12, 0xAB, 0x3C};
  struct {
    HexPosition lo, hi;
    const char* text;
  } cases[] = {
      {{0, 1}, {2, 1}, "2AB3"}, {{0, 0}, {3, 0}, "12AB3C"}, {{1, 0}, {1, 1}, "A"}, {{1, 1}, {1, 1}, ""},
      {{1, 1}, {1, 0}, ""},     {{2, 1}, {3, 0}, "C"},      {{3, 0}, {3, 0}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hexText(bytes, 3, c.lo, c.hi), c.text)
        << c.lo.index << "." << c.lo.digit << " " << c.hi.index << "." << c.hi.digit;
}

// Bytes in several pieces (a file's with inserted ones between) copy as
// bytes in one block do, whichever digit a selection starts and ends on.
TEST(CopyPieces, MatchesTheSameBytesInOneBlock) {
  QTemporaryDir dir;
  const QString path = dir.filePath("pieces.bin");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x01\x23\x45\x67\x89\xAB\xCD\xEF", 8));
  }
  HexDocument doc;
  doc.openFile(path);
  doc.insert(3, QByteArray("\xF0\x0F", 2));
  doc.insert(8, QByteArray("\x5A", 1));
  const std::string model = doc.byteString(0, doc.size());
  ASSERT_EQ(model, std::string("\x01\x23\x45\xF0\x0F\x67\x89\xAB\x5A\xCD\xEF", 11));
  TestHexEditor hex;
  hex.setDocument(&doc);
  for (const HexPosition lo : {HexPosition{0, 0}, HexPosition{2, 1}, HexPosition{3, 1}}) {
    for (const HexPosition hi : {HexPosition{4, 1}, HexPosition{9, 0}, HexPosition{11, 0}}) {
      SCOPED_TRACE(testing::Message() << lo.index << "." << lo.digit << " " << hi.index << "." << hi.digit);
      hex.setEditArea(eaDigits);
      hex.setSelStart(lo);
      hex.setSelEnd(hi);
      ASSERT_TRUE(hex.copy());
      EXPECT_EQ(clipboardAsText(), hexText(reinterpret_cast<const uint8_t*>(model.data()), 11, lo, hi));
      hex.setEditArea(eaText);
      hex.setSelStart({lo.index, 0});
      hex.setSelEnd({hi.index, 0});
      ASSERT_TRUE(hex.copy());
      EXPECT_EQ(clipboardBytes(), model.substr(size_t(lo.index), size_t(hi.index - lo.index)));
    }
  }
  hex.setDocument(nullptr);
}

// A selection of several miB goes out whole in both forms (the time large
// copies take is measured by bench_clipboard).
TEST(CopyLarge, WholeSelectionInBothForms) {
  clearClipboard();
  const int32_t n = 6 << 20;
  std::string bytes(size_t(n), '\0');
  for (int32_t i = 0; i < n; ++i) bytes[size_t(i)] = char((i * 7) ^ (i >> 13));
  TestHexEditor hex;
  hex.setBytes(bytes);
  hex.setEditArea(eaText);
  hex.setSelStart({1, 0});
  hex.setSelEnd({n - 1, 0});
  ASSERT_TRUE(hex.copy());
  EXPECT_EQ(clipboardBytes(), bytes.substr(1, size_t(n) - 2));
  // Every byte but the first and the last, shown through the (default)
  // mapping.
  std::string shown;
  for (int32_t i = 1; i < n - 1; ++i) shown += hex.charMapping()[uint8_t(bytes[size_t(i)])];
  expectSameText(clipboardAsText(), shown);

  hex.setEditArea(eaDigits);
  hex.setSelStart({0, 1});
  hex.setSelEnd({n, 0});
  ASSERT_TRUE(hex.copy());
  const std::string text = clipboardAsText();
  ASSERT_EQ(text.size(), size_t(2 * n - 1));
  // Two digits a byte, upper case, from the first byte's low digit on.
  const char* digits = "0123456789ABCDEF";
  std::string expected;
  for (const char b : bytes) {
    expected += digits[uint8_t(b) >> 4];
    expected += digits[uint8_t(b) & 15];
  }
  expected.erase(0, 1);
  EXPECT_EQ(text.substr(0, 5), expected.substr(0, 5));
  EXPECT_EQ(text.substr(text.size() - 4), expected.substr(expected.size() - 4));
  expectSameText(text, expected);
}

// What a paste finds on the clipboard.
struct Clip {
  std::string binary;  // under the private format
  bool hasBinary = false;
  std::string text;  // Latin-1
  bool hasText = false;
  std::string other;  // under a format of another program
  bool hasOther = false;
};

Clip binary(std::string b) { return {std::move(b), true, "", false, "", false}; }
Clip text(std::string t) { return {"", false, std::move(t), true, "", false}; }
Clip other(std::string o) { return {"", false, "", false, std::move(o), true}; }

void put(const Clip& clip) {
  auto* mime = new QMimeData;
  if (clip.hasOther) mime->setData("application/x-other-program", QByteArray(clip.other.data(), qsizetype(clip.other.size())));
  if (clip.hasBinary)
    mime->setData(clipboardBinaryFormat, QByteArray(clip.binary.data(), qsizetype(clip.binary.size())));
  if (clip.hasText) mime->setText(QString::fromLatin1(clip.text.data(), qsizetype(clip.text.size())));
  QGuiApplication::clipboard()->setMimeData(mime);
}

struct PasteCase {
  const char* name;
  EditArea area;
  Clip clip;
  const char* before;
  const char* after;
};

class Paste : public ::testing::TestWithParam<PasteCase> {};

TEST_P(Paste, InsertsAndMovesTheCaretPastIt) {
  const PasteCase& c = GetParam();
  put(c.clip);
  TestHexEditor hex;
  hex.setEditArea(c.area);
  hex.setState(c.before);
  EXPECT_TRUE(hex.paste());
  EXPECT_EQ(hex.state(), parseMarkup(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Paste,
    ::testing::Values(
        // The private block wins over text, in either area.
        PasteCase{"BlockInTextArea",
                  eaText,
                  {std::string("A\0B", 3), true, "A.B", true, "", false},
                  "00 |FF",
                  "00 41 00 42 |FF"},
        PasteCase{"BlockInDigitsArea", eaDigits, {"12", true, "34", true, "", false}, "00 |FF", "00 31 32 |FF"},
        PasteCase{"BlockAtTheSecondDigitGoesBeforeTheByte", eaDigits, binary("AB"), "00 F|F", "00 41 42 |FF"},
        PasteCase{"EmptyBlockPastesNothing", eaText, binary(""), "00 |FF", "00 |FF"},
        // Text in the digits area is read as digits where it can be.
        PasteCase{"DigitPairsAtAByte", eaDigits, text("12 34"), "00 |FF", "00 12 34 |FF"},
        PasteCase{"OddDigitDropped", eaDigits, text("abc"), "00 |FF", "00 AB |FF"},
        PasteCase{"OneDigitReplacesTheHighDigit", eaDigits, text("a"), "00 |FF", "00 A|F"},
        PasteCase{"OneDigitAtTheLowDigit", eaDigits, text("a"), "00 F|F 11", "00 FA |11"},
        PasteCase{"DigitsAtTheLowDigitSplitTheByte", eaDigits, text("ab"), "00 7|E", "00 7A B|E"},
        PasteCase{"DigitsAtTheEnd", eaDigits, text("0102"), "00|", "00 01 02|"},
        PasteCase{"NotDigitsGoInAsCharacters", eaDigits, text("hello"), "00 |FF", "00 68 65 6C 6C 6F |FF"},
        PasteCase{"TextAreaTakesCharacters", eaText, text("12"), "00 |FF", "00 31 32 |FF"},
        PasteCase{"TextBeyondAsciiAsLatin1", eaText, text("\xE9\xFF"), "|00", "E9 FF |00"},
        PasteCase{"EmptyTextPastesNothing", eaDigits, text(""), "00 |FF", "00 |FF"},
        // Otherwise the first format's raw bytes.
        PasteCase{"OtherFormatRawBytes", eaDigits, other(std::string("\x01\0", 2)), "|FF", "01 00 |FF"},
        PasteCase{"OtherFormatEmpty", eaText, other(""), "|FF", "|FF"},
        // A selection goes first, at digit precision.
        PasteCase{"ReplacesTheSelection", eaText, binary("AB"), "00 [11 22] 33", "00 41 42 |33"},
        PasteCase{"ReplacesDigitsOfTheSelection", eaDigits, text("ab"), "1[2 34 5]6", "1A B|6"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PasteEnabled, NeedsAFormatAWritableEditorAndAnArea) {
  TestHexEditor hex;
  hex.setState("00 |FF");
  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(hex.paste());
  put(binary("A"));
  hex.setReadOnly(true);
  EXPECT_FALSE(hex.paste());
  hex.setReadOnly(false);
  hex.setDrawStyles({edAddress});
  EXPECT_FALSE(hex.paste());
  EXPECT_EQ(hex.bytes(), hexBytes("00 FF"));
}

// Bytes copied in the text area of one editor arrive whole in another,
// zero bytes included; digits copied and pasted back give the same bytes.
TEST(CopyPaste, RoundTrips) {
  TestHexEditor from, to;
  from.setEditArea(eaText);
  from.setState("[41 00 42] 43");
  ASSERT_TRUE(from.copy());
  to.setState("FF|");
  ASSERT_TRUE(to.paste());
  EXPECT_EQ(to.state(), parseMarkup("FF 41 00 42|"));

  from.setEditArea(eaDigits);
  from.setState("[12 AB] 3C");
  ASSERT_TRUE(from.copy());
  from.setSelStart({3, 0});
  from.setSelEnd({3, 0});
  ASSERT_TRUE(from.paste());
  EXPECT_EQ(from.state(), parseMarkup("12 AB 3C 12 AB|"));
  // One undo takes the paste back.
  ASSERT_TRUE(from.undo());
  EXPECT_EQ(from.bytes(), hexBytes("12 AB 3C"));
}

struct CutCase {
  const char* name;
  EditArea area;
  const char* before;
  const char* after;
  const char* text;
};

class Cut : public ::testing::TestWithParam<CutCase> {};

TEST_P(Cut, CopiesThenDeletes) {
  const CutCase& c = GetParam();
  clearClipboard();
  TestHexEditor hex;
  hex.setEditArea(c.area);
  hex.setState(c.before);
  EXPECT_TRUE(hex.cut());
  EXPECT_EQ(clipboardAsText(), c.text);
  EXPECT_EQ(hex.state(), parseMarkup(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Cut,
    ::testing::Values(CutCase{"TextArea", eaText, "00 [41 42] 33", "00 |33", "AB"},
                      CutCase{"WholeBytesOfDigits", eaDigits, "00 [41 42] 33", "00 |33", "4142"},
                      CutCase{"DigitsCloseUp", eaDigits, "1[2 3]4", "1|4", "23"},
                      // One digit: copied, and no byte deleted.
                      CutCase{"HighDigitOfAByte", eaDigits, "[1]2 34", "[1]2 34", "1"},
                      CutCase{"LowDigitUpToTheNextByte", eaDigits, "1[2] 34", "1|2 34", "2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CutEnabled, NotWhenReadOnly) {
  QGuiApplication::clipboard()->setText("before");
  TestHexEditor hex;
  hex.setState("[41] 42");
  hex.setReadOnly(true);
  EXPECT_FALSE(hex.cut());
  EXPECT_EQ(clipboardAsText(), "before");
  EXPECT_EQ(hex.bytes(), "AB");
}

}  // namespace
