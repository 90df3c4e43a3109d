// Two views showing one document: each edits it, and the other follows.

#include <gtest/gtest.h>

#include "editor/EditFixture.h"

namespace {

TEST(TwoViews, EachShowsTheOthersEditsAndKeepsItsCaretOnItsByte) {
  TestHexEditor a;
  TestHexEditor b;
  a.setState("00 11 22 33");
  b.setDocument(a.document());
  EXPECT_EQ(b.bytes(), a.bytes());
  ChangeCounter bChanges(b);

  // B's caret on 33, A's at the start: A's insertion moves B's caret along
  // (A's stays before what it inserted).
  b.setRawSelection({3, 0}, {3, 0});
  a.setRawSelection({0, 0}, {0, 0});
  ASSERT_TRUE(insertString(a, hexBytes("AA BB")));
  EXPECT_EQ(b.bytes(), hexBytes("AA BB 00 11 22 33"));
  EXPECT_EQ(b.state(), parseMarkup("AA BB 00 11 22 |33"));
  EXPECT_EQ(a.state(), parseMarkup("|AA BB 00 11 22 33"));
  EXPECT_GE(bChanges.count, 1);

  // B deletes the byte under its caret: A's caret stays on AA.
  ASSERT_TRUE(b.deleteChar());
  EXPECT_EQ(a.state(), parseMarkup("|AA BB 00 11 22"));

  // Undo in either view takes back the document's newest edit, and the
  // view that undoes gets the record's selection.
  ASSERT_TRUE(a.undo());
  EXPECT_EQ(a.state(), parseMarkup("AA BB 00 11 22 |33"));
  EXPECT_EQ(b.bytes(), hexBytes("AA BB 00 11 22 33"));
  ASSERT_TRUE(b.undo());
  EXPECT_EQ(b.bytes(), hexBytes("00 11 22 33"));
  EXPECT_EQ(b.state(), parseMarkup("|00 11 22 33"));
  EXPECT_FALSE(a.modified());
  EXPECT_FALSE(b.modified());
}

// A removal that swallows the other view's caret leaves it where the bytes
// were; a view set back to no document shows an empty one of its own.
TEST(TwoViews, CaretInsideARemovalAndLeavingTheDocument) {
  TestHexEditor a;
  TestHexEditor b;
  a.setState("00 11 22 33 44");
  b.setDocument(a.document());
  b.setRawSelection({3, 0}, {3, 0});
  a.setRawSelection({1, 0}, {4, 0});
  ASSERT_TRUE(a.clearIndexSelection());
  EXPECT_EQ(b.state(), parseMarkup("00 |44"));

  b.setDocument(nullptr);
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(a.bytes(), hexBytes("00 44"));
  // A keeps editing alone, B does not follow.
  ASSERT_TRUE(insertString(a, hexBytes("55")));
  EXPECT_TRUE(b.empty());
}

TEST(TwoViews, ADeletedDocumentGivesWayToTheViewsOwn) {
  TestHexEditor view;
  view.setState("00 11");
  auto* shared = new HexDocument;
  view.setDocument(shared);
  ASSERT_TRUE(insertString(view, hexBytes("AA BB")));
  delete shared;
  EXPECT_EQ(view.document(), view.findChild<HexDocument*>());
  EXPECT_EQ(view.state(), parseMarkup("|00 11"));
  // The view goes on editing its own bytes.
  ASSERT_TRUE(insertString(view, hexBytes("CC")));
  EXPECT_EQ(view.bytes(), hexBytes("CC 00 11"));
}

}  // namespace
