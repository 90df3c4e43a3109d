// The control's state: defaults, property clamps, the selection accessors,
// Data, Modified and the change notification.

#include <gtest/gtest.h>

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
  EXPECT_EQ(hex.CharMapping()[7], '.');
  EXPECT_EQ(hex.CharMapping()[65], 'A');
  EXPECT_EQ(hex.SelStart(), (TKHexEditorSelection{0, 0}));
  EXPECT_EQ(hex.SelEnd(), (TKHexEditorSelection{0, 0}));
  EXPECT_EQ(hex.Options(), TKHexEditorOptions{eoGroupUndo});
  EXPECT_EQ(hex.UndoLimit(), 1000);
  EXPECT_EQ(hex.ScrollSpeed(), 100u);
  EXPECT_EQ(hex.AddressPrefix(), "0x");
}

TEST(EditorState, MarkupRoundTrip) {
  TTestHexEditor hex;
  hex.SetState("0A [1B 2C] 3D");
  EXPECT_EQ(hex.State(), ParseMarkup("0A [1B 2C] 3D"));
  EXPECT_EQ(RenderMarkup(hex.State()), "0A [1B 2C ]3D");
  hex.SetState("0A 1|B");
  EXPECT_EQ(hex.SelEnd(), (TKHexEditorSelection{1, 1}));
}

}  // namespace
