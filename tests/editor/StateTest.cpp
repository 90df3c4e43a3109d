// The control's state: defaults, property clamps and effects, the selection
// accessors, Data, Modified, Assign and the change notification.

#include <gtest/gtest.h>

#include <functional>

#include "platform/Caret.h"
#include "support/TestEditor.h"

namespace {

// A new control has no buffer, yet it still reports one line, because the append position at
// offset 0 needs a row of its own.
TEST(EditorState, NewControlDefaults) {
  TestHexEditor hex;
  EXPECT_EQ(hex.dataSize(), 0);
  EXPECT_EQ(hex.buffer(), nullptr);
  EXPECT_TRUE(hex.empty());
  EXPECT_EQ(hex.lineCount(), 1);
  EXPECT_FALSE(hex.modified());
  EXPECT_FALSE(hex.selAvail());
  EXPECT_EQ(hex.editArea(), eaDigits);
  EXPECT_EQ(hex.drawStyles(), (DrawStyles{edAddress, edDigits, edText, edInactiveCaret, edSeparators}));
  // Bytes without a visible glyph show a dot; all others themselves.
  for (int b = 0; b < 256; ++b) {
    // The dot ranges are 0x00..0x1F, 0x7F..0xA0 and the single byte 0xAD; every other byte value
    // must map to itself.
    const bool invisible = b <= 0x1F || (b >= 0x7F && b <= 0xA0) || b == 0xAD;
    EXPECT_EQ(hex.charMapping()[size_t(b)], invisible ? '.' : char(b)) << b;
  }
  EXPECT_EQ(hex.selStart(), (HexPosition{0, 0}));
  EXPECT_EQ(hex.selEnd(), (HexPosition{0, 0}));
  EXPECT_EQ(hex.options(), HexOptions{eoGroupUndo});
  EXPECT_EQ(hex.undoLimit(), 1000);
  EXPECT_EQ(hex.scrollSpeed(), 100u);
  EXPECT_EQ(hex.addressPrefix(), "0x");
  EXPECT_EQ(hex.addressSize(), 8);
  EXPECT_EQ(hex.lineSize(), 16);
  EXPECT_EQ(hex.digitGrouping(), 2);
  EXPECT_EQ(hex.lineHeightPercent(), 130);
  EXPECT_FALSE(hex.readOnly());
  // This count matches defaultKeyMapping().size(), which KeyMappingIsCopiedOnWrite checks against
  // the same 53.
  EXPECT_EQ(hex.keyMapping().size(), 53u);
}

TEST(EditorState, ControlFont) {
  // A plain HexView is enough here, since only font and metric accessors are used.
  HexView hex;
  EXPECT_EQ(hex.viewFont().name(), "Courier");
  EXPECT_TRUE(hex.viewFont().style().contains(fsBold));
  EXPECT_EQ(hex.viewFont().pitch(), fpFixed);
  EXPECT_EQ(hex.viewFont().size(), 11);
  // Point sizes are kept within 8..100 and the pitch stays fixed.
  hex.viewFont().setSize(4);
  EXPECT_EQ(hex.viewFont().size(), 8);
  hex.viewFont().setSize(300);
  EXPECT_EQ(hex.viewFont().size(), 100);
  hex.viewFont().setPitch(fpVariable);
  EXPECT_EQ(hex.viewFont().pitch(), fpFixed);
  // Whatever font the clamps leave, the measured character width must come out positive and even,
  // and the line height positive.
  EXPECT_GE(hex.charWidth(), 1);
  EXPECT_EQ(hex.charWidth() % 2, 0);
  EXPECT_GE(hex.lineHeight(), 1);
}

// One row of the parameterised suite. set runs on a freshly built editor, and get widens the
// result to int64_t so that unsigned and signed properties compare against one expected type. name
// becomes the test's suffix through the lambda passed to INSTANTIATE_TEST_SUITE_P.
struct ClampCase {
  const char* name;
  std::function<void(HexView&)> set;
  std::function<int64_t(HexView&)> get;
  int64_t expected;
};

class PropertyClamp : public ::testing::TestWithParam<ClampCase> {};

// Each case starts from the defaults (line size 16, grouping 2), so one case's setters cannot
// affect another.
TEST_P(PropertyClamp, StoresClampedValue) {
  TestHexEditor hex;
  GetParam().set(hex);
  EXPECT_EQ(GetParam().get(hex), GetParam().expected);
}

// Digit grouping is clamped against the line size current at the moment it is set. Against the
// default 16, a request of 12 is stored as 8; against a line size of 4 it is stored as 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyClamp,
    ::testing::Values(
        ClampCase{"AddressSizeLow", [](auto& h) { h.setAddressSize(1); }, [](auto& h) { return h.addressSize(); }, 2},
        ClampCase{"AddressSizeHigh", [](auto& h) { h.setAddressSize(12); }, [](auto& h) { return h.addressSize(); },
                  10},
        ClampCase{"LineSizeLow", [](auto& h) { h.setLineSize(0); }, [](auto& h) { return h.lineSize(); }, 1},
        ClampCase{"LineSizeHigh", [](auto& h) { h.setLineSize(200); }, [](auto& h) { return h.lineSize(); }, 128},
        ClampCase{"DigitGroupingByLineSize16", [](auto& h) { h.setDigitGrouping(12); },
                  [](auto& h) { return h.digitGrouping(); }, 8},
        ClampCase{"DigitGroupingByLineSize4",
                  [](auto& h) {
                    // Line size goes first, so the request of 12 meets the limit of 4.
                    h.setLineSize(4);
                    h.setDigitGrouping(12);
                  },
                  [](auto& h) { return h.digitGrouping(); }, 4},
        ClampCase{"DigitGroupingNotReclampedByLineSize",
                  [](auto& h) {
                    // Reverse order: 8 is accepted against 16, and the later line size of 4 does
                    // not recheck the stored grouping.
                    h.setDigitGrouping(8);
                    h.setLineSize(4);
                  },
                  [](auto& h) { return h.digitGrouping(); }, 8},
        ClampCase{"ScrollSpeedLow", [](auto& h) { h.setScrollSpeed(20); }, [](auto& h) { return h.scrollSpeed(); }, 50},
        ClampCase{"ScrollSpeedHigh", [](auto& h) { h.setScrollSpeed(5000); }, [](auto& h) { return h.scrollSpeed(); },
                  1000},
        ClampCase{"UndoLimitLow", [](auto& h) { h.setUndoLimit(50); }, [](auto& h) { return h.undoLimit(); }, 100},
        ClampCase{"UndoLimitHigh", [](auto& h) { h.setUndoLimit(20000); }, [](auto& h) { return h.undoLimit(); },
                  10000},
        ClampCase{"CharSpacingHigh", [](auto& h) { h.setCharSpacing(101); }, [](auto& h) { return h.charSpacing(); },
                  100},
        ClampCase{"LineHeightPercentLow", [](auto& h) { h.setLineHeightPercent(5); },
                  [](auto& h) { return h.lineHeightPercent(); }, 10},
        ClampCase{"LineHeightPercentHigh", [](auto& h) { h.setLineHeightPercent(2000); },
                  [](auto& h) { return h.lineHeightPercent(); }, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditorState, LineCountIncludesAppendPosition) {
  TestHexEditor hex;
  // With 16 bytes per line the count is size / 16 + 1. 15 bytes give 1 row, 16 give 2 because the
  // append position opens a new row, and 32 give 3.
  for (auto [size, rows] : {std::pair{0, 1}, {15, 1}, {16, 2}, {17, 2}, {32, 3}}) {
    hex.setBytes(std::string(size_t(size), 'x'));
    EXPECT_EQ(hex.lineCount(), rows) << "size " << size;
  }
}

// The columns drawn, the area requested, and the area the control must end up with.
struct AreaCase {
  DrawStyles styles;
  EditArea set;
  EditArea expected;
};

// An area whose column isn't drawn is replaced. Digits asked with only text shown become text, and
// with only the address shown the result is eaNone. eaAddress survives only while the address
// column is drawn, and eaNone is not kept when a column is available.
TEST(EditorState, EditAreaFollowsDrawStyles) {
  const AreaCase cases[] = {
      {{edAddress}, eaDigits, eaNone},
      {{edText}, eaDigits, eaText},
      {{edDigits}, eaText, eaDigits},
      {{edAddress, edDigits, edText}, eaAddress, eaAddress},
      {{edDigits, edText}, eaAddress, eaDigits},
      {{edText}, eaNone, eaText},
  };
  for (const AreaCase& c : cases) {
    // A fresh editor per case keeps the previous case's area from deciding the next one.
    TestHexEditor hex;
    hex.setDrawStyles(c.styles);
    hex.setEditArea(c.set);
    EXPECT_EQ(hex.editArea(), c.expected) << "styles " << c.styles.toInt() << " set " << int(c.set);
  }
}

TEST(EditorState, NoAreaClearsBothEndsAtNextSelectionUpdate) {
  TestHexEditor hex;
  hex.setState("00 [11 22] 33");
  hex.setDrawStyles({edAddress});
  ASSERT_EQ(hex.editArea(), eaNone);
  // The requested {2, 0} is not stored: with no area, this update sets both ends to noSelection.
  hex.setSelEnd({2, 0});
  EXPECT_EQ(hex.selStart(), noSelection);
  EXPECT_EQ(hex.selEnd(), noSelection);
}

// The ends stayed at {-1, 0} when the columns came back: a delete at the end
// of the row then recorded a change, removed nothing and left the selection
// broken, and the caret stayed in the column it had left.
TEST(EditorState, SelectionAndCaretFollowTheAreaBackFromNone) {
  TestHexEditor hex;
  ASSERT_TRUE(giveFocus(&hex));
  hex.setState("40 2|3");
  // Dropping to the address column alone clears the selection.
  hex.setDrawStyles({edAddress});
  EXPECT_EQ(hex.selEnd(), noSelection);
  hex.setDrawStyles({edAddress, edDigits, edText});
  // When the columns return, both ends come back at offset 0 digit 0, not at noSelection.
  EXPECT_EQ(hex.state(), parseMarkup("|40 23"));
  // From offset 0 the delete covers the whole row, so both bytes go and only the append position
  // remains.
  EXPECT_TRUE(hex.deleteToLineEnd());
  EXPECT_EQ(hex.state(), parseMarkup("|"));

  hex.setState("40 2|3");
  // Caret placement is compared by x coordinate against selToPoint for the same position in each
  // column.
  const QPoint digit = hex.selToPoint(hex.selEnd(), eaDigits);
  EXPECT_EQ(hex.caret().rect().left, digit.x());
  hex.setEditArea(eaText);
  // Switching the area moves the caret into the text column at the same selection end.
  EXPECT_EQ(hex.caret().rect().left, hex.selToPoint(hex.selEnd(), eaText).x());
}

TEST(EditorState, SelectionEndsAreClamped) {
  TestHexEditor hex;
  hex.setBytes(hexBytes("00 11 22"));
  // Offset 8 is past the three bytes, so it becomes the append position 3, whose digit is forced
  // to 0.
  hex.setSelEnd({3 + 5, 1});
  EXPECT_EQ(hex.selEnd(), (HexPosition{3, 0}));
  hex.setSelEnd({-3, 1});
  // A negative offset clamps to 0 but keeps digit 1, because byte 0 has a second digit.
  EXPECT_EQ(hex.selEnd(), (HexPosition{0, 1}));
  hex.setSelStart({1, 7});
  // The digit index is limited to 0..1, so 7 becomes 1.
  EXPECT_EQ(hex.selStart(), (HexPosition{1, 1}));

  TestHexEditor empty;
  empty.setSelEnd({-3, 1});
  // In an empty control only the append position exists, so the digit also drops to 0.
  EXPECT_EQ(empty.selEnd(), (HexPosition{0, 0}));
}

TEST(EditorState, SelectionAccessors) {
  TestHexEditor hex;
  hex.setState("00 11 22 33 44 [55 66 77] 88");
  // In the markup '[' marks the start and ']' the end. Here start {5, 0} and end {8, 0}, and the
  // length is high minus low, {3, 0}.
  EXPECT_EQ(hex.selLow(), (HexPosition{5, 0}));
  EXPECT_EQ(hex.selHigh(), (HexPosition{8, 0}));
  EXPECT_EQ(hex.selLength(), (HexPosition{3, 0}));
  EXPECT_TRUE(hex.selAvail());

  hex.setState("00 11 22 33 44 ]55 66 77[ 88");
  // Reversed markup puts the start at 8 and the end at 5; low and high still order by offset.
  EXPECT_EQ(hex.selLow(), (HexPosition{5, 0}));
  EXPECT_EQ(hex.selHigh(), (HexPosition{8, 0}));

  // Two digits of one byte: not empty, but no whole byte.
  hex.setState("00 11 22 33 44 [5]5 66");
  EXPECT_EQ(hex.selLength(), (HexPosition{0, 1}));
  // selAvail needs at least one whole byte, not just a non-empty range.
  EXPECT_FALSE(hex.selAvail());
  // On equal indices the anchor is the low end, whatever the digits.
  hex.setState("00 11 22 33 44 ]5[5 66");
  EXPECT_EQ(hex.selLow(), hex.selStart());
  EXPECT_EQ(hex.selHigh(), hex.selEnd());
}

TEST(EditorState, DataWriteCopiesAndNotifies) {
  TestHexEditor hex;
  int changes = 0;
  QObject::connect(&hex, &HexView::changed, [&] { ++changes; });
  const std::string bytes = hexBytes("01 02 03");
  hex.setData({reinterpret_cast<const uint8_t*>(bytes.data()), 3});
  EXPECT_EQ(changes, 1);  // empty before: only the new content
  EXPECT_EQ(hex.bytes(), bytes);
  // The control keeps its own copy rather than the caller's pointer.
  EXPECT_NE(static_cast<const void*>(hex.buffer()), static_cast<const void*>(bytes.data()));

  hex.setData(hex.data());  // the same block and size: nothing
  EXPECT_EQ(changes, 1);

  const std::string other = hexBytes("AA BB");
  hex.setData({reinterpret_cast<const uint8_t*>(other.data()), 2});
  EXPECT_EQ(changes, 3);  // release, then new content
  EXPECT_EQ(hex.bytes(), other);

  // A view into the control's own bytes survives the release.
  hex.setData({hex.buffer() + 1, 1});
  // Offset 1 of the previous content "AA BB" is kept, so the copy is taken from the block before
  // it is released.
  EXPECT_EQ(hex.bytes(), hexBytes("BB"));

  // A null block with a non-zero size leaves the control empty.
  hex.setData({nullptr, 5});
  EXPECT_TRUE(hex.empty());
  const int before = changes;
  hex.setData({reinterpret_cast<const uint8_t*>(other.data()), 0});  // no block of length 0
  EXPECT_TRUE(hex.empty());
  // Exactly one notification is raised even though the control was already empty.
  EXPECT_EQ(changes, before + 1);
}

TEST(EditorState, ModifiedFlag) {
  TestHexEditor hex;
  int changes = 0;
  QObject::connect(&hex, &HexView::changed, [&] { ++changes; });
  hex.setModified(true);
  EXPECT_TRUE(hex.modified());
  hex.setModified(false);
  EXPECT_FALSE(hex.modified());
  // Setting or clearing the flag directly raises no changed signal.
  EXPECT_EQ(changes, 0);

  // Without eoUndoAfterSave clearing the flag empties both lists.
  hex.undoList().addChange(ecrInsertString, hex.document()->fragment("x"), true);
  EXPECT_TRUE(hex.modified());
  hex.setModified(false);
  EXPECT_FALSE(hex.modified());
  // Clearing the flag here leaves nothing to undo.
  EXPECT_FALSE(hex.undoList().canPop());

  // With it the history stays and the current position becomes the save point.
  hex.setOptions({eoGroupUndo, eoUndoAfterSave});
  hex.undoList().addChange(ecrInsertString, hex.document()->fragment("x"), true);
  hex.setModified(false);
  EXPECT_FALSE(hex.modified());
  EXPECT_TRUE(hex.undoList().canPop());
  // A caret record, added with false, does not move the control away from the save point.
  hex.undoList().addChange(ecrCaretPos, {}, false);
  EXPECT_FALSE(hex.modified());  // caret records change no data
  hex.undoList().addChange(ecrInsertString, hex.document()->fragment("y"), true);
  // A data record after the save point makes the control modified again.
  EXPECT_TRUE(hex.modified());
}

TEST(EditorState, ChangedOnlyForDataRecords) {
  TestHexEditor hex;
  int changes = 0;
  QObject::connect(&hex, &HexView::changed, [&] { ++changes; });
  hex.undoList().addChange(ecrCaretPos, {}, false);
  EXPECT_EQ(changes, 0);
  hex.undoList().addChange(ecrInsertChar, hex.document()->fragment("a"), true);
  EXPECT_EQ(changes, 1);
  // A record added to the redo list raises no notification; only the undo list's data records
  // count.
  hex.redoList().addChange(ecrInsertChar, hex.document()->fragment("a"), true);
  EXPECT_EQ(changes, 1);
  // Selection and read-only changes raise nothing.
  hex.setBytes("abc");
  changes = 0;
  // Once the counter is reset, a new selection end and read-only mode raise nothing.
  hex.setSelEnd({2, 0});
  hex.setReadOnly(true);
  EXPECT_TRUE(hex.readOnly());
  EXPECT_EQ(changes, 0);
}

TEST(EditorState, AssignCopiesSettingsNotState) {
  TestHexEditor src, dst;
  src.setBytes(hexBytes("01 02 03 04"));
  src.setAddressPrefix("$");
  src.setAddressSize(4);
  src.setAddressMode(eamDec);
  src.setLineSize(8);
  src.setDigitGrouping(4);
  src.setDrawStyles({edDigits, edText, edHorzLines});
  src.setEditArea(eaText);
  src.setOptions({eoUndoAfterSave});
  src.setSelEnd({3, 0});
  src.setReadOnly(true);
  src.setScrollSpeed(300);
  src.colors().setBackground(QColor(0x56, 0x34, 0x12));
  CharMapping map = src.charMapping();
  map[0] = '#';
  src.setCharMapping(map);

  // The destination's flag is set first so the check below shows that assign clears it.
  dst.setModified(true);
  dst.assign(src);
  EXPECT_EQ(dst.bytes(), src.bytes());
  // Equal bytes but separate buffers: assign copies the content.
  EXPECT_NE(dst.buffer(), src.buffer());
  EXPECT_EQ(dst.addressPrefix(), "$");
  EXPECT_EQ(dst.addressSize(), 4);
  EXPECT_EQ(dst.addressMode(), eamDec);
  EXPECT_EQ(dst.lineSize(), 8);
  EXPECT_EQ(dst.drawStyles(), (DrawStyles{edDigits, edText, edHorzLines}));
  EXPECT_EQ(dst.editArea(), eaText);
  EXPECT_EQ(dst.options(), HexOptions{eoUndoAfterSave});
  // The selection end is copied along with the settings.
  EXPECT_EQ(dst.selEnd(), (HexPosition{3, 0}));
  EXPECT_EQ(dst.colors().background(), ColorSetting(QColor(0x56, 0x34, 0x12)));
  EXPECT_EQ(dst.charMapping()[0], '#');
  EXPECT_FALSE(dst.modified());
  // Not copied.
  EXPECT_FALSE(dst.readOnly());
  EXPECT_EQ(dst.scrollSpeed(), 100u);
  // Digit grouping is assigned before the line size, against the old one.
  EXPECT_EQ(dst.digitGrouping(), 4);
}

TEST(EditorState, KeyMappingIsCopiedOnWrite) {
  TestHexEditor hex;
  KeyMapping map = hex.keyMapping();
  map.push_back({QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Q)), HexCommand::SelectAll});
  hex.setKeyMapping(map);
  // Clearing the local list afterwards must not reach the control, which holds its own 54 entries.
  map.clear();
  EXPECT_EQ(hex.keyMapping().size(), 54u);
  // Adding an entry to one control leaves the default list at 53.
  EXPECT_EQ(defaultKeyMapping().size(), 53u);
}

TEST(EditorState, MarkupRoundTrip) {
  TestHexEditor hex;
  hex.setState("0A [1B 2C] 3D");
  EXPECT_EQ(hex.state(), parseMarkup("0A [1B 2C] 3D"));
  // Rendering places the end marker right before the next byte ("]3D"), while parsing also
  // accepted "2C] 3D".
  EXPECT_EQ(renderMarkup(hex.state()), "0A [1B 2C ]3D");
  hex.setState("0A 1|B");
  // '|' between the two digits of a byte means that byte's second digit, {1, 1}.
  EXPECT_EQ(hex.selEnd(), (HexPosition{1, 1}));
  hex.setState("0A 1B|");
  // '|' after the last byte is the append position, offset 2 digit 0.
  EXPECT_EQ(hex.selEnd(), (HexPosition{2, 0}));
  // A byte written with only one digit is rejected with std::invalid_argument.
  EXPECT_THROW(parseMarkup("0A 1"), std::invalid_argument);
}

}  // namespace
