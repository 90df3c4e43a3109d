// Typing digits and characters, inserting digit text and byte strings, the
// insert and overwrite modes, and the digit helpers under them.

#include <gtest/gtest.h>

#include "EditFixture.h"

namespace {

// ------------------------------------------------------------ digit helpers

TEST(Digits, DigitValueOfEveryKindOfCharacter) {
  // digitValue must map hex digits of either case to 0 to 15 and anything else to -1. That
  // includes '/' and ':', the ASCII neighbours of '0' and '9', and 'g' and 'G', just past the
  // letter digits.
  const struct {
    char ch;
    int32_t value;
  } cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
               {'g', -1}, {'G', -1}, {' ', -1}, {'/', -1}, {':', -1}, {'\0', -1}};
  // The character is streamed as an int so that a failure on a blank or on NUL still names it
  // readably.
  for (const auto& c : cases) EXPECT_EQ(digitValue(c.ch), c.value) << "character " << int(c.ch);
}

// The third argument picks the digit: 0 is the high one, so 0x7E with 0xA becomes 0xAE, and 1 is
// the low one, giving 0x7A.
TEST(Digits, SetDigitReplacesOneDigitModulo16) {
  EXPECT_EQ(setDigit(0x7E, 0xA, 0), 0xAE);
  EXPECT_EQ(setDigit(0x7E, 0xA, 1), 0x7A);
  EXPECT_EQ(setDigit(0x7E, 0x1B, 0), 0xBE);  // 27 mod 16 = 11
  EXPECT_EQ(setDigit(0x00, 0xF, 1), 0x0F);
}

// With true, parseDigits drops spaces and tabs and turns each digit into one char holding its
// value, so "1 a\tF" becomes the three bytes 1, 10 and 15. With false it only checks the text, and
// refused text comes back untouched either way.
TEST(Digits, ParseDigitsSkipsBlanksAndRejectsOtherCharacters) {
  std::string t = "1 a\tF";
  EXPECT_TRUE(parseDigits(t, true));
  EXPECT_EQ(t, std::string("\x01\x0a\x0f", 3));

  std::string checkOnly = "12 34";
  EXPECT_TRUE(parseDigits(checkOnly, false));
  EXPECT_EQ(checkOnly, "12 34");

  std::string bad = "12x4";
  EXPECT_FALSE(parseDigits(bad, true));
  EXPECT_EQ(bad, "12x4");

  std::string blanks = " \t ";
  EXPECT_TRUE(parseDigits(blanks, true));
  EXPECT_EQ(blanks, "");
}

// ------------------------------------------------------------------- typing

struct TypingCase {
  // before and after are markup: '|' marks the caret, a '|' inside a byte puts it on the low
  // digit, and brackets mark the selection.
  const char* name;
  EditArea area;
  bool overwrite;
  const char* before;
  const char* keys;
  const char* after;
  int changes;  // changed() notifications
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class Typing : public ::testing::TestWithParam<TypingCase> {};

TEST_P(Typing, GivesTheExpectedBytesAndCaret) {
  const TypingCase& c = GetParam();
  TestHexEditor hex;
  hex.setEditArea(c.area);
  if (c.overwrite) {
    ASSERT_TRUE(hex.setOverwriteMode(true));
  }
  hex.setState(c.before);
  // The counter is made after setState, so only the notifications caused by the typed keys are
  // counted.
  ChangeCounter changes(hex);
  typeKeys(hex, c.keys);
  EXPECT_EQ(hex.state(), parseMarkup(c.after));
  EXPECT_EQ(changes.count, c.changes);
}

// In insert mode two digits make one byte in two steps. The first inserts a byte with a zero low
// digit and leaves the caret on that digit, as in "00 7|0 11", and the second fills it. A digit on
// a low digit replaces it, while a text character there overwrites the whole byte: 33 becomes 78
// for 'x'. In the address area a key inserts only a zero byte, and in overwrite mode it changes
// nothing yet still notifies once. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, Typing,
    ::testing::Values(
        TypingCase{"InsertTwoDigitsMakeOneByte", eaDigits, false, "00 11 22 |33", "A5", "00 11 22 A5 |33", 2},
        TypingCase{"InsertFirstDigitLeavesLowDigitZero", eaDigits, false, "00 |11", "7", "00 7|0 11", 1},
        TypingCase{"InsertAtLowDigitOverwrites", eaDigits, false, "00 11 22 3|3 44", "7", "00 11 22 37 |44", 1},
        TypingCase{"InsertAtEndAppends", eaDigits, false, "00 11|", "C3", "00 11 C3|", 2},
        TypingCase{"InsertIntoEmptyBuffer", eaDigits, false, "|", "5", "5|0", 1},
        TypingCase{"UpperAndLowerCaseDigitsAreEqual", eaDigits, false, "|", "Ff", "FF|", 2},
        TypingCase{"OverwriteReplacesBothDigits", eaDigits, true, "00 11 22 |33 44", "A5", "00 11 22 A5 |44", 2},
        TypingCase{"OverwriteAtEndAppends", eaDigits, true, "00 11|", "A", "00 11 A|0", 1},
        TypingCase{"OverwriteIntoEmptyBuffer", eaDigits, true, "|", "5", "5|0", 1},
        TypingCase{"OverwriteRunsPastTheEnd", eaDigits, true, "0|0", "123", "01 23 |", 3},
        TypingCase{"SelectionOfWholeBytesIsReplaced", eaDigits, false, "00 [11 22] 33", "A", "00 A|0 33", 2},
        TypingCase{"DigitExactSelectionIsReplaced", eaDigits, false, "0[0 11 2]2 33", "A", "0A |33", 3},
        TypingCase{"TextInsert", eaText, false, "00 11 22 |33", "x", "00 11 22 78 |33", 1},
        TypingCase{"TextInsertSeveral", eaText, false, "|", "abc", "61 62 63 |", 3},
        TypingCase{"TextAtLowDigitOverwritesAndKeepsDigit", eaText, false, "00 11 22 3|3 44", "x",
                   "00 11 22 78 4|4", 1},
        TypingCase{"TextAtLowDigitOfLastByte", eaText, false, "00 11 22 3|3", "x", "00 11 22 78 |", 1},
        TypingCase{"TextOverwrite", eaText, true, "00 |11 22", "AB", "00 41 42 |", 2},
        TypingCase{"TextControlCode", eaText, false, "|00", "\x02", "02 |00", 1},
        TypingCase{"AddressAreaInsertsZeroByteOnly", eaAddress, false, "00 |11", "5", "00 |00 11", 1},
        TypingCase{"AddressAreaOverwriteChangesNothing", eaAddress, true, "00 |11", "5", "00 |11", 1}),
    [](const auto& info) { return std::string(info.param.name); });


// typeValue keeps only the low byte of the value: 0x1241 leaves 0x41, which the text area stores
// as 'A'.
TEST(TypingCommand, ValueIsTakenModulo256) {
  TestHexEditor hex;
  hex.setEditArea(eaText);
  hex.setState("|");
  typeValue(hex, 0x1241);
  EXPECT_EQ(hex.bytes(), "A");
}

// In read-only mode typing reports failure, and neither the bytes nor the caret change.
TEST(TypingCommand, ReadOnlyRefusesTyping) {
  TestHexEditor hex;
  hex.setState("00 |11");
  hex.setReadOnly(true);
  EXPECT_FALSE(typeValue(hex, 5));
  EXPECT_EQ(hex.state(), parseMarkup("00 |11"));
}

// ------------------------------------------------------------ digit text

struct DigitsCase {
  const char* name;
  const char* before;
  const char* text;
  bool result;
  const char* after;
  int changes;
};

void PrintTo(const DigitsCase& c, std::ostream* os) { *os << c.name; }

class InsertDigitsCases : public ::testing::TestWithParam<DigitsCase> {};

TEST_P(InsertDigitsCases, GivesTheExpectedBytesAndCaret) {
  const DigitsCase& c = GetParam();
  TestHexEditor hex;
  hex.setState(c.before);
  ChangeCounter changes(hex);
  EXPECT_EQ(insertDigits(hex, c.text), c.result);
  EXPECT_EQ(hex.state(), parseMarkup(c.after));
  EXPECT_EQ(changes.count, c.changes);
}

// Pairs of digits go in as whole bytes before the caret's byte, and an odd last digit is dropped.
// With the caret on a low digit the byte is split: for "ab" at 7|E, the old high digit joins the
// first digit as 7A, and the last digit joins the old low one as BE. So "12345" at A|B keeps 1, 23
// and 4 but drops the 5. At the end of the buffer a lone digit joins a zero digit, so 5 gives 50.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertDigitsCases,
    ::testing::Values(
        DigitsCase{"PairsBeforeTheCaretByte", "00 01 02 03 04 |05", "12 34", true, "00 01 02 03 04 |12 34 05", 1},
        DigitsCase{"OddDigitIsDropped", "00 01 02 03 04 |05", "abc", true, "00 01 02 03 04 |AB 05", 1},
        DigitsCase{"LowDigitSplitsTheByte", "00 01 02 03 04 7|E", "ab", true, "00 01 02 03 04 7|A BE", 2},
        DigitsCase{"LowDigitSplitsAroundPairs", "00 A|B", "123456", true, "00 A|1 23 45 6B", 2},
        DigitsCase{"LowDigitOddCountDropsLast", "A|B", "12345", true, "A|1 23 4B", 2},
        DigitsCase{"LoneDigitReplacesHighDigit", "00 |7E", "3", true, "00 |3E", 2},
        DigitsCase{"LoneDigitReplacesLowDigit", "00 7|E", "3", true, "00 7|3", 2},
        DigitsCase{"BlanksOnlyReinsertTheByte", "00 |7E", " \t ", true, "00 |7E", 2},
        DigitsCase{"PairsAtTheEnd", "00|", "1234", true, "00 |12 34", 1},
        DigitsCase{"LoneDigitAtTheEndMergesWithZero", "00 11|", "5", true, "00 11 |50", 1},
        DigitsCase{"BlanksAtTheEndMergeWithZero", "00 11|", " ", true, "00 11 |00", 1},
        DigitsCase{"LoneDigitIntoEmptyBufferDoesNothing", "|", "5", true, "|", 0},
        DigitsCase{"PairsIntoEmptyBuffer", "|", "c0ffee", true, "|C0 FF EE", 1},
        DigitsCase{"SelectionIsDeletedFirst", "00 [11 22] 33", "ab", true, "00 |AB 33", 2},
        DigitsCase{"DigitExactSelectionThenSplit", "0[0 11 2]2 33", "ab", true, "0|A B2 33", 4},
        DigitsCase{"NonDigitTextIsRefused", "00 |11", "1g", false, "00 |11", 0},
        DigitsCase{"EmptyTextIsRefused", "00 |11", "", false, "00 |11", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The member takes a view of the caller's text and does not convert it in place the way
// parseDigits with true does.
TEST(InsertDigitsCommand, LeavesTheCallersTextAsItWas) {
  TestHexEditor hex;
  hex.setState("|00");
  std::string text = "12 34";
  ASSERT_TRUE(hex.insertDigits(QByteArrayView(text.data(), qsizetype(text.size()))));
  EXPECT_EQ(text, "12 34");
}

// Digit text is refused outside the digits area: in the text area the call fails and the byte
// stays.
TEST(InsertDigitsCommand, OnlyInTheDigitsArea) {
  TestHexEditor hex;
  hex.setState("|00");
  hex.setEditArea(eaText);
  EXPECT_FALSE(insertDigits(hex, "12"));
  EXPECT_EQ(hex.bytes(), hexBytes("00"));
}

// ------------------------------------------------------------ byte strings

TEST(InsertStringCommand, InsertsBeforeTheCaretInBothModes) {
  // The same check runs in insert and overwrite mode, since byte strings are always inserted: "AB"
  // is 41 42, placed before byte 11 with one notification.
  for (const bool overwrite : {false, true}) {
    TestHexEditor hex;
    if (overwrite) hex.setOverwriteMode(true);
    hex.setState("00 1|1");
    ChangeCounter changes(hex);
    EXPECT_TRUE(insertString(hex, "AB"));
    // The caret keeps its digit and now stands on the first inserted byte.
    EXPECT_EQ(hex.state(), parseMarkup("00 4|1 42 11")) << "overwrite " << overwrite;
    EXPECT_EQ(changes.count, 1);
  }
}

// Only the selection's byte indices count. From index 0 to index 2 the bytes 00 and 11 are
// removed, and byte 22 stays even though half of it is selected. The delete and the insert notify
// once each.
TEST(InsertStringCommand, SelectionGoesAsWholeBytes) {
  TestHexEditor hex;
  hex.setState("0[0 11 2]2 33");
  ChangeCounter changes(hex);
  EXPECT_TRUE(insertString(hex, std::string("\x00\xff", 2)));
  EXPECT_EQ(hex.state(), parseMarkup("|00 FF 22 33"));
  EXPECT_EQ(changes.count, 2);
}

// Refused empty data records nothing, so the undo list has nothing to pop.
TEST(InsertStringCommand, EmptyDataIsRefused) {
  TestHexEditor hex;
  hex.setState("00 |11");
  EXPECT_FALSE(insertString(hex, ""));
  EXPECT_EQ(hex.state(), parseMarkup("00 |11"));
  EXPECT_FALSE(hex.undoList().canPop());
}

// -------------------------------------------------------------------- modes

TEST(Modes, SwitchOnlyTheModeAndAreNotRecorded) {
  // Asking for the mode already on is not offered. Each switch returns true, and the bytes, caret
  // and undo list end as they began.
  TestHexEditor hex;
  hex.setState("00 |11");
  EXPECT_FALSE(hex.states().testFlag(esOverwrite));
  EXPECT_FALSE(hex.canRun(HexCommand::InsertMode));
  EXPECT_TRUE(hex.setOverwriteMode(true));
  EXPECT_TRUE(hex.states().testFlag(esOverwrite));
  EXPECT_FALSE(hex.canRun(HexCommand::OverwriteMode));
  EXPECT_TRUE(hex.toggleOverwriteMode());
  EXPECT_FALSE(hex.states().testFlag(esOverwrite));
  EXPECT_TRUE(hex.toggleOverwriteMode());
  EXPECT_TRUE(hex.setOverwriteMode(false));
  EXPECT_FALSE(hex.states().testFlag(esOverwrite));
  EXPECT_EQ(hex.state(), parseMarkup("00 |11"));
  EXPECT_FALSE(hex.undoList().canPop());
}

}  // namespace
