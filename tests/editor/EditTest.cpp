// The delete commands, the two selection deletes, select-all and clear-all,
// and the buffer primitives under them.

#include <gtest/gtest.h>

#include "EditFixture.h"
#include "platform/Errors.h"
#include "platform/Memory.h"

namespace {

// One row of the delete table: the command, the markup before it, what runCommand must return, the
// markup after it and the number of change notifications. In every row whose result is false, the
// after markup equals the before markup and changes is 0.
struct DeleteCase {
  const char* name;
  HexCommand command;
  const char* before;
  bool result;
  const char* after;
  int changes;
};

// Lets gtest print just the case name for a failing parameter, rather than the raw bytes of the
// struct.
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DeleteCommands : public ::testing::TestWithParam<DeleteCase> {};

// Four bytes per line keep the line commands readable.
TEST_P(DeleteCommands, GiveTheExpectedBytesAndCaret) {
  const DeleteCase& c = GetParam();
  TestHexEditor hex;
  // Row 1 then covers bytes 4 to 7. DeleteToLineStart on "00 01 02 03 04 05 |06 07" removes bytes
  // 4 and 5 and leaves the caret on 06, now byte 4. DeleteLine with the caret in 05 removes bytes
  // 4 to 7, so 08 moves up to byte 4.
  hex.setLineSize(4);
  hex.setState(c.before);
  // The counter is made after setState, so that only the command's notifications are in the count
  // that the row checks.
  ChangeCounter changes(hex);
  // A true result with nothing to delete is possible: DeleteToLineEndAtEndDeletesNothing returns
  // true and raises no change.
  EXPECT_EQ(hex.runCommand(c.command), c.result);
  // Comparing whole states checks the caret and the selection too, not only the bytes.
  EXPECT_EQ(hex.state(), parseMarkup(c.after));
  EXPECT_EQ(changes.count, c.changes);
}

// The name generator turns each row's name into its test name, so the names must stay unique and
// made only of letters, digits and underscores. The two selection rows differ in count: the
// selection that starts and ends inside bytes raises two notifications, while the whole-byte one
// raises one.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteCommands,
    ::testing::Values(
        DeleteCase{"BackspaceOnLowDigitDeletesPreviousByte", HexCommand::DeleteLastChar, "00 01 02 03 04 0|5", true,
                   "00 01 02 03 |05", 1},
        DeleteCase{"BackspaceAtEnd", HexCommand::DeleteLastChar, "00 01|", true, "00 |", 1},
        DeleteCase{"BackspaceAtStartIsDisabled", HexCommand::DeleteLastChar, "|00 01", false, "|00 01", 0},
        DeleteCase{"DeleteOnLowDigitDeletesCaretByte", HexCommand::DeleteChar, "00 01 02 03 04 0|5 06", true,
                   "00 01 02 03 04 |06", 1},
        DeleteCase{"DeleteAtEndIsDisabled", HexCommand::DeleteChar, "00 01|", false, "00 01|", 0},
        DeleteCase{"DeleteLastByteEmptiesBuffer", HexCommand::DeleteChar, "|00", true, "|", 1},
        DeleteCase{"DeleteToLineStart", HexCommand::DeleteToLineStart, "00 01 02 03 04 05 |06 07", true,
                   "00 01 02 03 |06 07", 1},
        DeleteCase{"DeleteToLineStartAtColumnZeroIsDisabled", HexCommand::DeleteToLineStart, "00 01 02 03 |04", false,
                   "00 01 02 03 |04", 0},
        DeleteCase{"DeleteToLineEnd", HexCommand::DeleteToLineEnd, "00 01 02 03 04 |05 06 07 08", true,
                   "00 01 02 03 04 |08", 1},
        DeleteCase{"DeleteToLineEndOnShortLastLine", HexCommand::DeleteToLineEnd, "00 01 02 03 04 |05 06", true,
                   "00 01 02 03 04 |", 1},
        DeleteCase{"DeleteToLineEndAtEndDeletesNothing", HexCommand::DeleteToLineEnd, "00 01 02 03 04|", true,
                   "00 01 02 03 04|", 0},
        DeleteCase{"DeleteLine", HexCommand::DeleteLine, "00 01 02 03 04 0|5 06 07 08", true, "00 01 02 03 |08", 1},
        DeleteCase{"DeleteShortLastLine", HexCommand::DeleteLine, "00 01 02 03 04 0|5 06", true, "00 01 02 03 |", 1},
        DeleteCase{"DeleteLineAtEndPosition", HexCommand::DeleteLine, "00 01 02 03 04 05|", true, "00 01 02 03 |", 1},
        DeleteCase{"DeleteLineOnEmptyLastRowIsDisabled", HexCommand::DeleteLine, "00 01 02 03|", false, "00 01 02 03|",
                   0},
        // With a selection every delete command deletes just the selection,
        // digit-exact.
        DeleteCase{"BackspaceWithSelection", HexCommand::DeleteLastChar, "0[0 11 2]2 33", true, "0|2 33", 2},
        DeleteCase{"DeleteLineWithSelection", HexCommand::DeleteLine, "00 [11 22] 33 44 55", true, "00 |33 44 55", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------- selection deletes

struct ClearCase {
  // clearSelection must return true in every row, so unlike DeleteCase there is no expected
  // result.
  const char* name;
  const char* before;
  const char* after;
  int changes;
};

void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }

class ClearSelectionCases : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearSelectionCases, RemovesTheSelectedDigits) {
  const ClearCase& c = GetParam();
  TestHexEditor hex;
  hex.setState(c.before);
  ChangeCounter changes(hex);
  EXPECT_TRUE(hex.clearSelection());
  EXPECT_EQ(hex.state(), parseMarkup(c.after));
  EXPECT_EQ(changes.count, c.changes);
}

// The Backwards row holds the same digits as LowToLowDigitsEvenCount with the ends swapped and
// expects the same result, so the direction of the selection does not change what is removed.
// OneDigitChangesNoByte leaves the bytes as they were, yet it still expects one notification.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClearSelectionCases,
    ::testing::Values(ClearCase{"WholeBytes", "AA [12 34] CC", "AA |CC", 1},
                      ClearCase{"LowToLowDigitsEvenCount", "AA BB 1[2 34 56 7]8 CC", "AA BB 1|8 CC", 2},
                      ClearCase{"LowToLowDigitsBackwards", "AA BB 1]2 34 56 7[8 CC", "AA BB 1|8 CC", 2},
                      ClearCase{"HighToLowDigitKeepsLastDigit", "AA [BB C]C DD", "AA |CC DD", 1},
                      ClearCase{"LowToHighDigitMovesLastDigit", "A[A BB ]CC", "A|B CC", 2},
                      ClearCase{"LowDigitToEnd", "A[A BB CC ]", "A|C", 2},
                      ClearCase{"OneDigitChangesNoByte", "A[A ]BB", "A|A BB", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The selection "[1]1" covers one digit of byte 1, so both of its ends lie on the same byte. Both
// clear commands are then disabled, while Copy stays enabled.
TEST(ClearSelectionCommand, NeedsTheEndsOnDifferentBytes) {
  TestHexEditor hex;
  hex.setState("00 [1]1 22");
  EXPECT_FALSE(hex.canRun(HexCommand::ClearSelection));
  EXPECT_FALSE(hex.canRun(HexCommand::ClearIndexSelection));
  EXPECT_TRUE(hex.canRun(HexCommand::Copy));
}

// BackspaceWithSelection starts from the same markup, keeps the outer digits and ends as "0|2 33".
// The index variant instead drops whole bytes 0 and 1 and keeps byte 2, the end byte, whole even
// though the selection ends inside it.
TEST(ClearIndexSelectionCommand, IgnoresTheDigitsOfBothEnds) {
  TestHexEditor hex;
  hex.setState("0[0 11 2]2 33");
  ChangeCounter changes(hex);
  EXPECT_TRUE(hex.clearIndexSelection());
  EXPECT_EQ(hex.state(), parseMarkup("|22 33"));
  EXPECT_EQ(changes.count, 1);
}

// ------------------------------------------------- select all and clear all

TEST(SelectAllCommand, SelectsEveryByteAndRecordsTheCaret) {
  TestHexEditor hex;
  hex.setState("00 1|1 22");
  ChangeCounter changes(hex);
  // Selecting raises no change notification, but it does push one undo item.
  EXPECT_TRUE(hex.selectAll());
  EXPECT_EQ(hex.state(), parseMarkup("[00 11 22 ]"));
  EXPECT_EQ(changes.count, 0);
  // ASSERT stops the test before item(0) is read from a list that lacks it. The item keeps the
  // caret from before the select, {1, 1}, which is the position written "1|1" in the setup markup.
  ASSERT_EQ(hex.undoList().index(), 0);
  EXPECT_EQ(hex.undoList().item(0).reason, ecrCaretPos);
  EXPECT_EQ(hex.undoList().item(0).selEnd, (HexPosition{1, 1}));
}

TEST(SelectAllCommand, DisabledWhenEmptySelectsInReadOnlyMode) {
  TestHexEditor hex;
  hex.setState("|");
  // An empty buffer leaves both commands nothing to act on, so both report false.
  EXPECT_FALSE(hex.selectAll());
  EXPECT_FALSE(hex.clearAll());
  hex.setState("|00 11");
  // Read-only blocks only the edit: selectAll still succeeds, clearAll reports false and the bytes
  // stay.
  hex.setReadOnly(true);
  EXPECT_TRUE(hex.selectAll());
  EXPECT_EQ(hex.state(), parseMarkup("[00 11 ]"));
  EXPECT_FALSE(hex.clearAll());
  EXPECT_EQ(hex.bytes(), hexBytes("00 11"));
}

TEST(ClearAllCommand, EmptiesTheBuffer) {
  TestHexEditor hex;
  hex.setState("0|0");
  ChangeCounter changes(hex);
  // Clearing all frees the buffer itself, so buffer() is null afterwards rather than a zero-length
  // block, and exactly one notification is raised.
  EXPECT_TRUE(hex.clearAll());
  EXPECT_TRUE(hex.empty());
  EXPECT_EQ(hex.buffer(), nullptr);
  EXPECT_EQ(hex.state(), parseMarkup("|"));
  EXPECT_EQ(changes.count, 1);
}

// -------------------------------------------------------- buffer primitives

TEST(BufferPrimitives, InsertAndDeleteIgnoreRangesOutsideTheBuffer) {
  TestHexEditor hex;
  hex.setState("00 11 |22");
  // The buffer holds 3 bytes, so the valid insert positions are 0 to 3: -1 and 4 lie outside and
  // change nothing.
  hex.insertBytes(-1, "x", 1);
  hex.insertBytes(4, "x", 1);
  hex.insertBytes(1, "", 1);
  hex.insertBytes(1, "x", 0);
  hex.deleteBytes(-1, 1);
  // This asks for bytes 2 and 3 of a 3-byte buffer; it is refused whole rather than cut down to
  // byte 2.
  hex.deleteBytes(2, 2);
  hex.deleteBytes(1, 0);
  // In these two calls, index plus count overflows int32_t; both must still leave the bytes as
  // they were.
  hex.deleteBytes(INT32_MAX, 2);
  hex.deleteBytes(1, INT32_MAX);
  EXPECT_EQ(hex.bytes(), hexBytes("00 11 22"));
}

TEST(BufferPrimitives, InsertNeverReadsPastTheString) {
  TestHexEditor hex;
  hex.setState("|00");
  // The count of 1000 is cut to the string's two bytes, 'A' and 'B' (0x41 and 0x42), which are
  // inserted after byte 0.
  hex.insertBytes(1, "AB", 1000);
  EXPECT_EQ(hex.bytes(), hexBytes("00 41 42"));
}

TEST(BufferPrimitives, InsertAndDeleteAtBothEnds) {
  TestHexEditor hex;
  hex.setState("|");
  // Into an empty buffer, position 0 is the only valid one.
  hex.insertByte(0, 0x22);
  hex.insertBytes(0, hexBytes("00 11"), 2);
  // Position 3 equals the size, so the byte is appended.
  hex.insertByte(3, 0x33);
  EXPECT_EQ(hex.bytes(), hexBytes("00 11 22 33"));
  hex.deleteByte(0);
  // Once byte 0 is gone, the buffer is 11 22 33, so index 2 is now the last byte, 33.
  hex.deleteByte(2);
  EXPECT_EQ(hex.bytes(), hexBytes("11 22"));
  hex.deleteBytes(0, 2);
  EXPECT_TRUE(hex.empty());
  EXPECT_EQ(hex.dataSize(), 0);
}

// Large blocks are mapped and shrink in place; small results get a fresh
// block. Both paths keep the bytes around the deleted range.
TEST(BufferPrimitives, DeleteAcrossTheLargeBlockSize) {
  TestHexEditor hex;
  std::string data(size_t(3) << 20, '\0');
  // The term i / 4096 gives each 4096-byte run its own offset, so bytes shifted by a whole run
  // would not compare equal.
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7 + i / 4096);
  hex.setBytes(data);
  // The first delete cuts 1 MiB at offset 10 from 3 MiB, leaving 2 MiB; data.erase mirrors each
  // delete so that the two can be compared.
  hex.deleteBytes(10, 1 << 20);
  data.erase(10, 1 << 20);
  // ASSERT is used here because the second delete is mirrored on data as it now stands.
  ASSERT_EQ(hex.bytes(), data);
  // This delete leaves only the first and last 100 bytes, 200 in all: the small result that the
  // comment above says gets a fresh block.
  hex.deleteBytes(100, int32_t(data.size()) - 200);
  data.erase(100, data.size() - 200);
  EXPECT_EQ(hex.bytes(), data);
}

// A buffer at the largest size refuses to grow with a clear error and no
// change, while typing over its bytes goes on.
TEST(BufferPrimitives, NeverGrowsPastTheLargestSize) {
  TestHexEditor hex;
  // Pieces over no memory: only the bytes written below take any.
  hex.adoptZeroBuffer(HexMaxSize);
  hex.setEditArea(eaText);
  ChangeCounter changes(hex);
  // Returns true only if the edit throws a PlatformError whose message contains "at most".
  // Returning normally gives false, and any other exception escapes and fails the test.
  auto refused = [&](auto&& edit) {
    try {
      edit();
    } catch (const PlatformError& e) {
      return e.message().contains(QStringLiteral("at most"));
    }
    return false;
  };
  EXPECT_TRUE(refused([&] { typeValue(hex, 'x'); }));
  EXPECT_TRUE(refused([&] { insertString(hex, "ab"); }));
  EXPECT_TRUE(refused([&] { hex.insertByte(0, 1); }));
  // Digit entry needs the digits area; the text area is set again afterwards for the overwrite
  // check.
  hex.setEditArea(eaDigits);
  EXPECT_TRUE(refused([&] { insertDigits(hex, "1234"); }));
  hex.setEditArea(eaText);
  EXPECT_EQ(hex.dataSize(), HexMaxSize);
  // No refused edit may leave an undo item, or an undo group still open, behind its exception.
  EXPECT_EQ(hex.undoList().count(), 0);
  EXPECT_EQ(hex.undoList().groupLevel(), 0);
  EXPECT_EQ(changes.count, 0);

  // Overwriting replaces a byte without growing the buffer, so it is not refused at the largest
  // size.
  hex.setOverwriteMode(true);
  EXPECT_TRUE(typeValue(hex, 'x'));
  EXPECT_EQ(hex.byteAt(0), 'x');
  EXPECT_EQ(hex.dataSize(), HexMaxSize);
}

}  // namespace
