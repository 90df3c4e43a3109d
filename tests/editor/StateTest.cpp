// The control's state: defaults, property clamps and effects, the selection
// accessors, Data, Modified, Assign and the change notification.

#include <gtest/gtest.h>

#include <functional>

#include "platform/Caret.h"
#include "support/TestEditor.h"

namespace {

TEST(EditorState, NewControlDefaults) {
  TTestHexEditor hex;
  EXPECT_EQ(hex.Size(), 0);
  EXPECT_EQ(hex.Buffer(), nullptr);
  EXPECT_TRUE(hex.Empty());
  EXPECT_EQ(hex.LineCount(), 1);
  EXPECT_FALSE(hex.Modified());
  EXPECT_FALSE(hex.SelAvail());
  EXPECT_EQ(hex.EditArea(), eaDigits);
  EXPECT_EQ(hex.DrawStyles(), (TKHexEditorDrawStyles{edAddress, edDigits, edText, edInactiveCaret, edSeparators}));
  // Bytes without a visible glyph show a dot; all others themselves.
  for (int b = 0; b < 256; ++b) {
    const bool invisible = b <= 0x1F || (b >= 0x7F && b <= 0xA0) || b == 0xAD;
    EXPECT_EQ(hex.CharMapping()[size_t(b)], invisible ? '.' : char(b)) << b;
  }
  EXPECT_EQ(hex.SelStart(), (TKHexEditorSelection{0, 0}));
  EXPECT_EQ(hex.SelEnd(), (TKHexEditorSelection{0, 0}));
  EXPECT_EQ(hex.Options(), TKHexEditorOptions{eoGroupUndo});
  EXPECT_EQ(hex.UndoLimit(), 1000);
  EXPECT_EQ(hex.ScrollSpeed(), 100u);
  EXPECT_EQ(hex.AddressPrefix(), "0x");
  EXPECT_EQ(hex.AddressSize(), 8);
  EXPECT_EQ(hex.LineSize(), 16);
  EXPECT_EQ(hex.DigitGrouping(), 2);
  EXPECT_EQ(hex.LineHeightPercent(), 130);
  EXPECT_FALSE(hex.ReadOnly());
  EXPECT_EQ(hex.KeyMapping().size(), 53u);
}

TEST(EditorState, ControlFont) {
  HexView hex;
  EXPECT_EQ(hex.Font().Name(), "Courier");
  EXPECT_TRUE(hex.Font().Style().Contains(fsBold));
  EXPECT_EQ(hex.Font().Pitch(), fpFixed);
  EXPECT_EQ(hex.Font().Size(), 11);
  // Point sizes are kept within 8..100 and the pitch stays fixed.
  hex.Font().SetSize(4);
  EXPECT_EQ(hex.Font().Size(), 8);
  hex.Font().SetSize(300);
  EXPECT_EQ(hex.Font().Size(), 100);
  hex.Font().SetPitch(fpVariable);
  EXPECT_EQ(hex.Font().Pitch(), fpFixed);
  EXPECT_GE(hex.CharWidth(), 1);
  EXPECT_EQ(hex.CharWidth() % 2, 0);
  EXPECT_GE(hex.LineHeight(), 1);
}

struct ClampCase {
  const char* name;
  std::function<void(HexView&)> set;
  std::function<int64_t(HexView&)> get;
  int64_t expected;
};

class PropertyClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(PropertyClamp, StoresClampedValue) {
  TTestHexEditor hex;
  GetParam().set(hex);
  EXPECT_EQ(GetParam().get(hex), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyClamp,
    ::testing::Values(
        ClampCase{"AddressSizeLow", [](auto& h) { h.SetAddressSize(1); }, [](auto& h) { return h.AddressSize(); }, 2},
        ClampCase{"AddressSizeHigh", [](auto& h) { h.SetAddressSize(12); }, [](auto& h) { return h.AddressSize(); }, 10},
        ClampCase{"LineSizeLow", [](auto& h) { h.SetLineSize(0); }, [](auto& h) { return h.LineSize(); }, 1},
        ClampCase{"LineSizeHigh", [](auto& h) { h.SetLineSize(200); }, [](auto& h) { return h.LineSize(); }, 128},
        ClampCase{"DigitGroupingByLineSize16", [](auto& h) { h.SetDigitGrouping(12); },
                  [](auto& h) { return h.DigitGrouping(); }, 8},
        ClampCase{"DigitGroupingByLineSize4",
                  [](auto& h) {
                    h.SetLineSize(4);
                    h.SetDigitGrouping(12);
                  },
                  [](auto& h) { return h.DigitGrouping(); }, 4},
        ClampCase{"DigitGroupingNotReclampedByLineSize",
                  [](auto& h) {
                    h.SetDigitGrouping(8);
                    h.SetLineSize(4);
                  },
                  [](auto& h) { return h.DigitGrouping(); }, 8},
        ClampCase{"ScrollSpeedLow", [](auto& h) { h.SetScrollSpeed(20); }, [](auto& h) { return h.ScrollSpeed(); }, 50},
        ClampCase{"ScrollSpeedHigh", [](auto& h) { h.SetScrollSpeed(5000); }, [](auto& h) { return h.ScrollSpeed(); },
                  1000},
        ClampCase{"UndoLimitLow", [](auto& h) { h.SetUndoLimit(50); }, [](auto& h) { return h.UndoLimit(); }, 100},
        ClampCase{"UndoLimitHigh", [](auto& h) { h.SetUndoLimit(20000); }, [](auto& h) { return h.UndoLimit(); },
                  10000},
        ClampCase{"CharSpacingHigh", [](auto& h) { h.SetCharSpacing(101); }, [](auto& h) { return h.CharSpacing(); },
                  100},
        ClampCase{"LineHeightPercentLow", [](auto& h) { h.SetLineHeightPercent(5); },
                  [](auto& h) { return h.LineHeightPercent(); }, 10},
        ClampCase{"LineHeightPercentHigh", [](auto& h) { h.SetLineHeightPercent(2000); },
                  [](auto& h) { return h.LineHeightPercent(); }, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditorState, LineCountIncludesAppendPosition) {
  TTestHexEditor hex;
  for (auto [size, rows] : {std::pair{0, 1}, {15, 1}, {16, 2}, {17, 2}, {32, 3}}) {
    hex.SetBytes(std::string(size_t(size), 'x'));
    EXPECT_EQ(hex.LineCount(), rows) << "size " << size;
  }
}

struct AreaCase {
  TKHexEditorDrawStyles styles;
  TKHexEditorArea set;
  TKHexEditorArea expected;
};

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
    TTestHexEditor hex;
    hex.SetDrawStyles(c.styles);
    hex.SetEditArea(c.set);
    EXPECT_EQ(hex.EditArea(), c.expected) << "styles " << c.styles.toInt() << " set " << int(c.set);
  }
}

TEST(EditorState, NoAreaClearsBothEndsAtNextSelectionUpdate) {
  TTestHexEditor hex;
  hex.SetState("00 [11 22] 33");
  hex.SetDrawStyles({edAddress});
  ASSERT_EQ(hex.EditArea(), eaNone);
  hex.SetSelEnd({2, 0});
  EXPECT_EQ(hex.SelStart(), NoSelection);
  EXPECT_EQ(hex.SelEnd(), NoSelection);
}

// The ends stayed at {-1, 0} when the columns came back: a delete at the end
// of the row then recorded a change, removed nothing and left the selection
// broken, and the caret stayed in the column it had left.
TEST(EditorState, SelectionAndCaretFollowTheAreaBackFromNone) {
  TTestHexEditor hex;
  ASSERT_TRUE(GiveFocus(&hex));
  hex.SetState("40 2|3");
  hex.SetDrawStyles({edAddress});
  EXPECT_EQ(hex.SelEnd(), NoSelection);
  hex.SetDrawStyles({edAddress, edDigits, edText});
  EXPECT_EQ(hex.State(), ParseMarkup("|40 23"));
  EXPECT_TRUE(hex.deleteToLineEnd());
  EXPECT_EQ(hex.State(), ParseMarkup("|"));

  hex.SetState("40 2|3");
  const QPoint digit = hex.SelToPoint(hex.SelEnd(), eaDigits);
  EXPECT_EQ(hex.Caret().Rect().Left, digit.x());
  hex.SetEditArea(eaText);
  EXPECT_EQ(hex.Caret().Rect().Left, hex.SelToPoint(hex.SelEnd(), eaText).x());
}

TEST(EditorState, SelectionEndsAreClamped) {
  TTestHexEditor hex;
  hex.SetBytes(HexBytes("00 11 22"));
  hex.SetSelEnd({3 + 5, 1});
  EXPECT_EQ(hex.SelEnd(), (TKHexEditorSelection{3, 0}));
  hex.SetSelEnd({-3, 1});
  EXPECT_EQ(hex.SelEnd(), (TKHexEditorSelection{0, 1}));
  hex.SetSelStart({1, 7});
  EXPECT_EQ(hex.SelStart(), (TKHexEditorSelection{1, 1}));

  TTestHexEditor empty;
  empty.SetSelEnd({-3, 1});
  EXPECT_EQ(empty.SelEnd(), (TKHexEditorSelection{0, 0}));
}

TEST(EditorState, SelectionAccessors) {
  TTestHexEditor hex;
  hex.SetState("00 11 22 33 44 [55 66 77] 88");
  EXPECT_EQ(hex.SelLow(), (TKHexEditorSelection{5, 0}));
  EXPECT_EQ(hex.SelHigh(), (TKHexEditorSelection{8, 0}));
  EXPECT_EQ(hex.SelLength(), (TKHexEditorSelection{3, 0}));
  EXPECT_TRUE(hex.SelAvail());

  hex.SetState("00 11 22 33 44 ]55 66 77[ 88");
  EXPECT_EQ(hex.SelLow(), (TKHexEditorSelection{5, 0}));
  EXPECT_EQ(hex.SelHigh(), (TKHexEditorSelection{8, 0}));

  // Two digits of one byte: not empty, but no whole byte.
  hex.SetState("00 11 22 33 44 [5]5 66");
  EXPECT_EQ(hex.SelLength(), (TKHexEditorSelection{0, 1}));
  EXPECT_FALSE(hex.SelAvail());
  // On equal indices the anchor is the low end, whatever the digits.
  hex.SetState("00 11 22 33 44 ]5[5 66");
  EXPECT_EQ(hex.SelLow(), hex.SelStart());
  EXPECT_EQ(hex.SelHigh(), hex.SelEnd());
}

TEST(EditorState, DataWriteCopiesAndNotifies) {
  TTestHexEditor hex;
  int changes = 0;
  QObject::connect(&hex, &HexView::changed, [&] { ++changes; });
  const std::string bytes = HexBytes("01 02 03");
  hex.SetData({reinterpret_cast<const uint8_t*>(bytes.data()), 3});
  EXPECT_EQ(changes, 1);  // empty before: only the new content
  EXPECT_EQ(hex.Bytes(), bytes);
  EXPECT_NE(static_cast<const void*>(hex.Buffer()), static_cast<const void*>(bytes.data()));

  hex.SetData(hex.Data());  // the same block and size: nothing
  EXPECT_EQ(changes, 1);

  const std::string other = HexBytes("AA BB");
  hex.SetData({reinterpret_cast<const uint8_t*>(other.data()), 2});
  EXPECT_EQ(changes, 3);  // release, then new content
  EXPECT_EQ(hex.Bytes(), other);

  // A view into the control's own bytes survives the release.
  hex.SetData({hex.Buffer() + 1, 1});
  EXPECT_EQ(hex.Bytes(), HexBytes("BB"));

  hex.SetData({nullptr, 5});
  EXPECT_TRUE(hex.Empty());
  const int before = changes;
  hex.SetData({reinterpret_cast<const uint8_t*>(other.data()), 0});  // no block of length 0
  EXPECT_TRUE(hex.Empty());
  EXPECT_EQ(changes, before + 1);
}

TEST(EditorState, ModifiedFlag) {
  TTestHexEditor hex;
  int changes = 0;
  QObject::connect(&hex, &HexView::changed, [&] { ++changes; });
  hex.SetModified(true);
  EXPECT_TRUE(hex.Modified());
  hex.SetModified(false);
  EXPECT_FALSE(hex.Modified());
  EXPECT_EQ(changes, 0);

  // Without eoUndoAfterSave clearing the flag empties both lists.
  hex.UndoList().AddChange(ecrInsertString, "x", true);
  EXPECT_TRUE(hex.Modified());
  hex.SetModified(false);
  EXPECT_FALSE(hex.Modified());
  EXPECT_FALSE(hex.UndoList().CanPop());

  // With it the history stays and the current position becomes the save point.
  hex.SetOptions({eoGroupUndo, eoUndoAfterSave});
  hex.UndoList().AddChange(ecrInsertString, "x", true);
  hex.SetModified(false);
  EXPECT_FALSE(hex.Modified());
  EXPECT_TRUE(hex.UndoList().CanPop());
  hex.UndoList().AddChange(ecrCaretPos, "", false);
  EXPECT_FALSE(hex.Modified());  // caret records change no data
  hex.UndoList().AddChange(ecrInsertString, "y", true);
  EXPECT_TRUE(hex.Modified());
}

TEST(EditorState, ChangedOnlyForDataRecords) {
  TTestHexEditor hex;
  int changes = 0;
  QObject::connect(&hex, &HexView::changed, [&] { ++changes; });
  hex.UndoList().AddChange(ecrCaretPos, "", false);
  EXPECT_EQ(changes, 0);
  hex.UndoList().AddChange(ecrInsertChar, "a", true);
  EXPECT_EQ(changes, 1);
  hex.RedoList().AddChange(ecrInsertChar, "a", true);
  EXPECT_EQ(changes, 1);
  // Selection and read-only changes raise nothing.
  hex.SetBytes("abc");
  changes = 0;
  hex.SetSelEnd({2, 0});
  hex.SetReadOnly(true);
  EXPECT_TRUE(hex.ReadOnly());
  EXPECT_EQ(changes, 0);
}

TEST(EditorState, AssignCopiesSettingsNotState) {
  TTestHexEditor src, dst;
  src.SetBytes(HexBytes("01 02 03 04"));
  src.SetAddressPrefix("$");
  src.SetAddressSize(4);
  src.SetAddressMode(eamDec);
  src.SetLineSize(8);
  src.SetDigitGrouping(4);
  src.SetDrawStyles({edDigits, edText, edHorzLines});
  src.SetEditArea(eaText);
  src.SetOptions({eoUndoAfterSave});
  src.SetSelEnd({3, 0});
  src.SetReadOnly(true);
  src.SetScrollSpeed(300);
  src.Colors().SetBkGnd(QColor(0x56, 0x34, 0x12));
  TKHexEditorCharMapping map = src.CharMapping();
  map[0] = '#';
  src.SetCharMapping(map);

  dst.SetModified(true);
  dst.Assign(src);
  EXPECT_EQ(dst.Bytes(), src.Bytes());
  EXPECT_NE(dst.Buffer(), src.Buffer());
  EXPECT_EQ(dst.AddressPrefix(), "$");
  EXPECT_EQ(dst.AddressSize(), 4);
  EXPECT_EQ(dst.AddressMode(), eamDec);
  EXPECT_EQ(dst.LineSize(), 8);
  EXPECT_EQ(dst.DrawStyles(), (TKHexEditorDrawStyles{edDigits, edText, edHorzLines}));
  EXPECT_EQ(dst.EditArea(), eaText);
  EXPECT_EQ(dst.Options(), TKHexEditorOptions{eoUndoAfterSave});
  EXPECT_EQ(dst.SelEnd(), (TKHexEditorSelection{3, 0}));
  EXPECT_EQ(dst.Colors().BkGnd(), ColorSetting(QColor(0x56, 0x34, 0x12)));
  EXPECT_EQ(dst.CharMapping()[0], '#');
  EXPECT_FALSE(dst.Modified());
  // Not copied.
  EXPECT_FALSE(dst.ReadOnly());
  EXPECT_EQ(dst.ScrollSpeed(), 100u);
  // Digit grouping is assigned before the line size, against the old one.
  EXPECT_EQ(dst.DigitGrouping(), 4);
}

TEST(EditorState, KeyMappingIsCopiedOnWrite) {
  TTestHexEditor hex;
  TKHexEditorKeyMapping map = hex.KeyMapping();
  map.push_back({QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Q)), HexCommand::SelectAll});
  hex.SetKeyMapping(map);
  map.clear();
  EXPECT_EQ(hex.KeyMapping().size(), 54u);
  EXPECT_EQ(DefaultKeyMapping().size(), 53u);
}

TEST(EditorState, MarkupRoundTrip) {
  TTestHexEditor hex;
  hex.SetState("0A [1B 2C] 3D");
  EXPECT_EQ(hex.State(), ParseMarkup("0A [1B 2C] 3D"));
  EXPECT_EQ(RenderMarkup(hex.State()), "0A [1B 2C ]3D");
  hex.SetState("0A 1|B");
  EXPECT_EQ(hex.SelEnd(), (TKHexEditorSelection{1, 1}));
  hex.SetState("0A 1B|");
  EXPECT_EQ(hex.SelEnd(), (TKHexEditorSelection{2, 0}));
  EXPECT_THROW(ParseMarkup("0A 1"), std::invalid_argument);
}

}  // namespace
