// Two views showing one document: each edits it, and the other follows.

#include <gtest/gtest.h>

#include "editor/EditFixture.h"

namespace {

TEST(TwoViews, EachShowsTheOthersEditsAndKeepsItsCaretOnItsByte) {
  TTestHexEditor a;
  TTestHexEditor b;
  a.SetState("00 11 22 33");
  b.setDocument(a.document());
  EXPECT_EQ(b.Bytes(), a.Bytes());
  TChangeCounter bChanges(b);

  // B's caret on 33, A's at the start: A's insertion moves B's caret along
  // (A's stays before what it inserted).
  b.SetRawSelection({3, 0}, {3, 0});
  a.SetRawSelection({0, 0}, {0, 0});
  ASSERT_TRUE(InsertString(a, HexBytes("AA BB")));
  EXPECT_EQ(b.Bytes(), HexBytes("AA BB 00 11 22 33"));
  EXPECT_EQ(b.State(), ParseMarkup("AA BB 00 11 22 |33"));
  EXPECT_EQ(a.State(), ParseMarkup("|AA BB 00 11 22 33"));
  EXPECT_GE(bChanges.Count, 1);

  // B deletes the byte under its caret: A's caret stays on AA.
  ASSERT_TRUE(b.deleteChar());
  EXPECT_EQ(a.State(), ParseMarkup("|AA BB 00 11 22"));

  // Undo in either view takes back the document's newest edit, and the
  // view that undoes gets the record's selection.
  ASSERT_TRUE(a.undo());
  EXPECT_EQ(a.State(), ParseMarkup("AA BB 00 11 22 |33"));
  EXPECT_EQ(b.Bytes(), HexBytes("AA BB 00 11 22 33"));
  ASSERT_TRUE(b.undo());
  EXPECT_EQ(b.Bytes(), HexBytes("00 11 22 33"));
  EXPECT_EQ(b.State(), ParseMarkup("|00 11 22 33"));
  EXPECT_FALSE(a.Modified());
  EXPECT_FALSE(b.Modified());
}

// A removal that swallows the other view's caret leaves it where the bytes
// were; a view set back to no document shows an empty one of its own.
TEST(TwoViews, CaretInsideARemovalAndLeavingTheDocument) {
  TTestHexEditor a;
  TTestHexEditor b;
  a.SetState("00 11 22 33 44");
  b.setDocument(a.document());
  b.SetRawSelection({3, 0}, {3, 0});
  a.SetRawSelection({1, 0}, {4, 0});
  ASSERT_TRUE(a.clearIndexSelection());
  EXPECT_EQ(b.State(), ParseMarkup("00 |44"));

  b.setDocument(nullptr);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(a.Bytes(), HexBytes("00 44"));
  // A keeps editing alone, B does not follow.
  ASSERT_TRUE(InsertString(a, HexBytes("55")));
  EXPECT_TRUE(b.Empty());
}

}  // namespace
