// The command frame: the enabled rules, the caret record of the movement
// group, results, and when a command repaints the whole control.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPaintEvent>
#include <QVBoxLayout>

#include "platform/Caret.h"
#include "support/TestEditor.h"

namespace {

enum Flag : unsigned {
  ReadOnly = 1,
  Overwrite = 2,
  NoArea = 4,       // only the address column is drawn: EditArea is eaNone
  UndoRecord = 8,   // the undo list holds a record
  RedoRecord = 16,  // the redo list holds a record
  NoClipboard = 32,
  Disabled = 64,
  Hidden = 128,
};

constexpr TKHexEditorSelection Same{-2, -2};

struct EnabledCase {
  const char* name;
  TKHexEditorCommand command;
  bool expected;
  int32_t size = 20;
  TKHexEditorSelection caret{0, 0};
  TKHexEditorSelection anchor = Same;
  TKHexEditorArea area = eaDigits;
  unsigned flags = 0;
  int32_t topLine = 0;
  int clientWidth = 800;
  int clientHeight = 400;
};

// Line size 16 throughout; a 20-byte buffer has rows 0..15 and 16..20.
const EnabledCase kEnabledCases[] = {
    {.name = "left at start", .command = ecLeft, .expected = false},
    {.name = "left from low digit at start", .command = ecLeft, .expected = true, .caret = {0, 1}},
    {.name = "left from low digit at start, text", .command = ecSelLeft, .expected = false, .caret = {0, 1}, .area = eaText},
    {.name = "left from byte 1", .command = ecSelLeft, .expected = true, .caret = {1, 0}},
    {.name = "right before end", .command = ecRight, .expected = true, .caret = {19, 1}},
    {.name = "right at end", .command = ecSelRight, .expected = false, .caret = {20, 0}},
    {.name = "right without area", .command = ecRight, .expected = false, .caret = {-1, 0}, .flags = NoArea},
    {.name = "down at end", .command = ecDown, .expected = false, .caret = {20, 0}},
    {.name = "down on last row", .command = ecSelDown, .expected = true, .caret = {17, 0}},
    {.name = "editor bottom at end", .command = ecEditorBottom, .expected = false, .caret = {20, 0}},
    {.name = "editor bottom at end, out of view", .command = ecEditorBottom, .expected = true, .size = 1000, .caret = {1000, 0}},
    {.name = "editor bottom at end, no area", .command = ecSelEditorBottom, .expected = false, .size = 0, .caret = {-1, 0}, .flags = NoArea},
    {.name = "editor bottom", .command = ecSelEditorBottom, .expected = true, .caret = {3, 0}},
    {.name = "up on first row", .command = ecUp, .expected = false, .caret = {15, 1}},
    {.name = "up on second row", .command = ecSelUp, .expected = true, .caret = {16, 0}},
    {.name = "page up on first row", .command = ecPageUp, .expected = false, .caret = {15, 0}},
    {.name = "page up on second row", .command = ecSelPageUp, .expected = true, .caret = {16, 0}},
    {.name = "line start at column 0", .command = ecLineStart, .expected = false, .caret = {16, 0}},
    {.name = "line start at column 1", .command = ecSelLineStart, .expected = true, .caret = {17, 0}},
    {.name = "line end at column 15", .command = ecLineEnd, .expected = false, .caret = {15, 0}},
    {.name = "line end at column 14", .command = ecSelLineEnd, .expected = true, .caret = {14, 1}},
    {.name = "line end, short buffer", .command = ecLineEnd, .expected = true, .size = 5, .caret = {4, 0}},
    {.name = "line end at end, short buffer", .command = ecLineEnd, .expected = false, .size = 5, .caret = {5, 0}},
    {.name = "page down above last row", .command = ecPageDown, .expected = true, .caret = {15, 1}},
    {.name = "page down on last row", .command = ecSelPageDown, .expected = false, .caret = {16, 0}},
    {.name = "page down, no whole line below", .command = ecPageDown, .expected = true, .size = 100, .caret = {90, 0}},
    {.name = "page left at column 1", .command = ecPageLeft, .expected = true, .caret = {17, 0}},
    {.name = "page left at column 0", .command = ecSelPageLeft, .expected = false, .caret = {16, 0}},
    {.name = "page left, narrow view", .command = ecPageLeft, .expected = false, .caret = {17, 0}, .clientWidth = 20},
    {.name = "page left, narrow view, text", .command = ecPageLeft, .expected = true, .caret = {17, 0}, .area = eaText, .clientWidth = 20},
    {.name = "page right at column 14", .command = ecPageRight, .expected = true, .caret = {14, 0}},
    {.name = "page right at column 15", .command = ecSelPageRight, .expected = false, .caret = {15, 0}},
    {.name = "page right, narrow view", .command = ecPageRight, .expected = false, .caret = {14, 0}, .clientWidth = 20},
    {.name = "page top on top row", .command = ecPageTop, .expected = false, .size = 1000, .caret = {165, 0}, .topLine = 10},
    {.name = "page top below top row", .command = ecSelPageTop, .expected = true, .size = 1000, .caret = {181, 0}, .topLine = 10},
    {.name = "page top above the view", .command = ecPageTop, .expected = true, .size = 1000, .caret = {5, 0}, .topLine = 10},
    {.name = "page top at byte 0", .command = ecPageTop, .expected = false, .size = 1000, .caret = {0, 0}, .topLine = 1},
    {.name = "page bottom on last whole row", .command = ecPageBottom, .expected = false, .size = 1000, .caret = {304, 0}},
    {.name = "page bottom above it", .command = ecSelPageBottom, .expected = true, .size = 1000, .caret = {288, 0}},
    {.name = "page bottom on the part row", .command = ecPageBottom, .expected = true, .size = 1000, .caret = {320, 0}, .clientHeight = 410},
    {.name = "page bottom at end", .command = ecPageBottom, .expected = false, .size = 20, .caret = {20, 0}},
    {.name = "editor top at start", .command = ecEditorTop, .expected = false, .caret = {0, 1}},
    {.name = "editor top at start, out of view", .command = ecSelEditorTop, .expected = true, .size = 1000, .topLine = 10},
    {.name = "editor top", .command = ecSelEditorTop, .expected = true, .caret = {1, 0}},
    {.name = "goto without area, read-only, empty", .command = ecGotoXY, .expected = true, .size = 0, .caret = {-1, 0}, .flags = NoArea | ReadOnly},
    {.name = "sel goto", .command = ecSelGotoXY, .expected = true},
    {.name = "scroll up at top", .command = ecScrollUp, .expected = false, .size = 1000},
    {.name = "scroll up", .command = ecScrollUp, .expected = true, .size = 1000, .topLine = 1},
    {.name = "scroll down at bottom", .command = ecScrollDown, .expected = false, .size = 1000, .topLine = 44},
    {.name = "scroll down", .command = ecScrollDown, .expected = true, .size = 1000, .topLine = 43},
    {.name = "scroll left at left", .command = ecScrollLeft, .expected = false},
    {.name = "scroll right, row fits", .command = ecScrollRight, .expected = false},
    {.name = "scroll right, narrow view", .command = ecScrollRight, .expected = true, .clientWidth = 300},
    {.name = "scroll center, caret below", .command = ecScrollCenter, .expected = true, .size = 1000, .caret = {800, 0}},
    {.name = "scroll center, caret in view", .command = ecScrollCenter, .expected = false, .size = 1000, .caret = {20, 0}},
    {.name = "undo with a record", .command = ecUndo, .expected = true, .flags = UndoRecord},
    {.name = "undo without a record", .command = ecUndo, .expected = false},
    {.name = "undo read-only", .command = ecUndo, .expected = false, .flags = UndoRecord | ReadOnly},
    {.name = "redo with a record", .command = ecRedo, .expected = true, .flags = RedoRecord},
    {.name = "redo read-only", .command = ecRedo, .expected = false, .flags = RedoRecord | ReadOnly},
    {.name = "copy one digit", .command = ecCopy, .expected = true, .caret = {5, 1}, .anchor = {5, 0}},
    {.name = "copy nothing selected", .command = ecCopy, .expected = false, .caret = {5, 1}},
    {.name = "copy read-only", .command = ecCopy, .expected = true, .caret = {7, 0}, .anchor = {5, 0}, .flags = ReadOnly},
    {.name = "copy empty buffer", .command = ecCopy, .expected = false, .size = 0},
    {.name = "cut one digit", .command = ecCut, .expected = true, .caret = {5, 1}, .anchor = {5, 0}},
    {.name = "cut read-only", .command = ecCut, .expected = false, .caret = {7, 0}, .anchor = {5, 0}, .flags = ReadOnly},
    {.name = "paste", .command = ecPaste, .expected = true},
    {.name = "paste into empty buffer", .command = ecPaste, .expected = true, .size = 0},
    {.name = "paste, clipboard empty", .command = ecPaste, .expected = false, .flags = NoClipboard},
    {.name = "paste read-only", .command = ecPaste, .expected = false, .flags = ReadOnly},
    {.name = "paste without area", .command = ecPaste, .expected = false, .caret = {-1, 0}, .flags = NoArea},
    {.name = "insert char into empty buffer", .command = ecInsertChar, .expected = true, .size = 0},
    {.name = "insert char read-only", .command = ecInsertChar, .expected = false, .flags = ReadOnly},
    {.name = "insert string without area", .command = ecInsertString, .expected = false, .caret = {-1, 0}, .flags = NoArea},
    {.name = "insert string, text", .command = ecInsertString, .expected = true, .area = eaText},
    {.name = "insert digits", .command = ecInsertDigits, .expected = true},
    {.name = "insert digits, text", .command = ecInsertDigits, .expected = false, .area = eaText},
    {.name = "delete last char at start", .command = ecDeleteLastChar, .expected = false, .caret = {0, 1}},
    {.name = "delete last char, selection", .command = ecDeleteLastChar, .expected = true, .caret = {0, 0}, .anchor = {2, 0}},
    {.name = "delete last char", .command = ecDeleteLastChar, .expected = true, .caret = {1, 0}},
    {.name = "delete last char read-only", .command = ecDeleteLastChar, .expected = false, .caret = {1, 0}, .flags = ReadOnly},
    {.name = "delete char at end", .command = ecDeleteChar, .expected = false, .caret = {20, 0}},
    {.name = "delete char at end, selection", .command = ecDeleteChar, .expected = true, .caret = {20, 0}, .anchor = {18, 0}},
    {.name = "delete char, empty buffer", .command = ecDeleteChar, .expected = false, .size = 0},
    {.name = "delete BOL at column 0", .command = ecDeleteBOL, .expected = false, .caret = {16, 0}},
    {.name = "delete BOL at column 1", .command = ecDeleteBOL, .expected = true, .caret = {17, 0}},
    {.name = "delete EOL at column 15", .command = ecDeleteEOL, .expected = true, .caret = {15, 0}},
    {.name = "delete EOL at end, short buffer", .command = ecDeleteEOL, .expected = false, .size = 5, .caret = {5, 0}},
    {.name = "delete line at end, column 0", .command = ecDeleteLine, .expected = false, .size = 16, .caret = {16, 0}},
    {.name = "delete line at end, column 4", .command = ecDeleteLine, .expected = true, .caret = {20, 0}},
    {.name = "delete line at start", .command = ecDeleteLine, .expected = true},
    {.name = "select all", .command = ecSelectAll, .expected = true},
    {.name = "select all read-only", .command = ecSelectAll, .expected = true, .flags = ReadOnly},
    {.name = "select all without area", .command = ecSelectAll, .expected = false, .caret = {-1, 0}, .flags = NoArea},
    {.name = "clear all read-only", .command = ecClearAll, .expected = false, .flags = ReadOnly},
    {.name = "select all, empty buffer", .command = ecSelectAll, .expected = false, .size = 0},
    {.name = "clear all without area", .command = ecClearAll, .expected = false, .caret = {-1, 0}, .flags = NoArea},
    {.name = "clear all", .command = ecClearAll, .expected = true},
    {.name = "clear index selection, one digit", .command = ecClearIndexSelection, .expected = false, .caret = {5, 1}, .anchor = {5, 0}},
    {.name = "clear selection, one digit", .command = ecClearSelection, .expected = false, .caret = {5, 1}, .anchor = {5, 0}},
    {.name = "clear selection, one byte", .command = ecClearSelection, .expected = true, .caret = {6, 0}, .anchor = {5, 0}},
    {.name = "search read-only", .command = ecSearch, .expected = true, .flags = ReadOnly},
    {.name = "search empty buffer", .command = ecSearch, .expected = false, .size = 0},
    {.name = "replace", .command = ecReplace, .expected = true},
    {.name = "replace read-only", .command = ecReplace, .expected = false, .flags = ReadOnly},
    {.name = "replace without area", .command = ecReplace, .expected = false, .caret = {-1, 0}, .flags = NoArea},
    {.name = "insert mode while inserting", .command = ecInsertMode, .expected = false},
    {.name = "insert mode while overwriting", .command = ecInsertMode, .expected = true, .flags = Overwrite},
    {.name = "overwrite mode while overwriting", .command = ecOverwriteMode, .expected = false, .flags = Overwrite},
    {.name = "overwrite mode while inserting", .command = ecOverwriteMode, .expected = true},
    {.name = "toggle mode read-only", .command = ecToggleMode, .expected = true, .flags = ReadOnly},
    {.name = "got focus", .command = ecGotFocus, .expected = true},
    {.name = "lost focus", .command = ecLostFocus, .expected = true},
    {.name = "switch area, digits", .command = ecSwitchArea, .expected = true, .flags = ReadOnly},
    {.name = "switch area, text", .command = ecSwitchArea, .expected = true, .area = eaText},
    {.name = "switch area, one column", .command = ecSwitchArea, .expected = false, .caret = {-1, 0}, .flags = NoArea},
    {.name = "ordinal 62", .command = TKHexEditorCommand(62), .expected = true},
    {.name = "ordinal 255", .command = TKHexEditorCommand(255), .expected = true},
    {.name = "disabled: goto", .command = ecGotoXY, .expected = false, .flags = Disabled},
    {.name = "disabled: toggle mode", .command = ecToggleMode, .expected = false, .flags = Disabled},
    {.name = "disabled: ordinal 62", .command = TKHexEditorCommand(62), .expected = false, .flags = Disabled},
    {.name = "hidden: search", .command = ecSearch, .expected = false, .flags = Hidden},
    {.name = "hidden: focus", .command = ecGotFocus, .expected = false, .flags = Hidden},
};

void Apply(TTestHexEditor& hex, const EnabledCase& c) {
  hex.SetClientSize(c.clientWidth, c.clientHeight);
  if (c.size > 0) hex.SetBytes(std::string(size_t(c.size), '\x5A'));
  if (c.flags & NoArea) hex.SetDrawStyles({edAddress});
  hex.SetEditArea(c.area);
  hex.SetTopLine(c.topLine);
  hex.SetRawSelection(c.anchor == Same ? c.caret : c.anchor, c.caret);
  if (c.flags & ReadOnly) hex.SetReadOnly(true);
  if (c.flags & Overwrite) hex.ExecuteCommand(ecOverwriteMode);
  if (c.flags & UndoRecord) hex.UndoList().AddChange(ecrCaretPos, {}, false);
  if (c.flags & RedoRecord) hex.RedoList().AddChange(ecrCaretPos, {}, false);
  if (c.flags & Disabled) hex.setEnabled(false);
  if (c.flags & Hidden) hex.hide();
}

TEST(CommandEnabled, RuleTable) {
  QGuiApplication::clipboard()->setText(QStringLiteral("41"));
  for (const EnabledCase& c : kEnabledCases) {
    if (c.flags & NoClipboard) {
      QGuiApplication::clipboard()->setMimeData(new QMimeData);
    } else if (QGuiApplication::clipboard()->mimeData()->formats().isEmpty()) {
      QGuiApplication::clipboard()->setText(QStringLiteral("41"));
    }
    TTestHexEditor hex;
    Apply(hex, c);
    ASSERT_EQ(hex.TopLine(), c.topLine) << c.name << ": the view can't take that scroll position";
    EXPECT_EQ(hex.CommandEnabled(c.command), c.expected) << c.name;
  }
}

TEST(CommandEnabled, IsAPureQuery) {
  TTestHexEditor hex(800, 400);
  hex.SetBytes(std::string(1000, 'x'));
  hex.SetTopLine(10);
  hex.SetRawSelection({5, 0}, {800, 1});
  const TEditorState before = hex.State();
  for (int c = 0; c <= 62; ++c) hex.CommandEnabled(TKHexEditorCommand(c));
  EXPECT_EQ(hex.State(), before);
  EXPECT_EQ(hex.TopLine(), 10);
  EXPECT_EQ(hex.UndoList().Count(), 0);
}

// ------------------------------------------------------------------ the frame

TEST(ExecuteCommand, DisabledCommandDoesNothing) {
  TTestHexEditor hex;
  hex.SetState("|00 01 02");
  EXPECT_FALSE(hex.ExecuteCommand(ecLeft));
  EXPECT_FALSE(hex.ExecuteCommand(ecUndo));
  EXPECT_EQ(hex.UndoList().Count(), 0) << "a disabled movement records no caret position";
  EXPECT_EQ(hex.State(), ParseMarkup("|00 01 02"));
}

TEST(ExecuteCommand, MovementRecordsTheCaretBeforeMoving) {
  TTestHexEditor hex;
  hex.SetBytes(std::string(100, 'x'));
  hex.SetRawSelection({90, 1}, {90, 1});
  // Enabled, but no whole line follows: the caret stays, the record is made.
  ASSERT_TRUE(hex.ExecuteCommand(ecPageDown));
  EXPECT_EQ(hex.SelEnd(), (TKHexEditorSelection{90, 1}));
  ASSERT_EQ(hex.UndoList().Count(), 1);
  EXPECT_EQ(hex.UndoList().Item(0).Reason, ecrCaretPos);
  EXPECT_EQ(hex.UndoList().Item(0).SelEnd, (TKHexEditorSelection{90, 1}));

  // The record holds the position before the move.
  hex.UndoList().Clear();
  ASSERT_TRUE(hex.ExecuteCommand(ecSelLeft));
  ASSERT_EQ(hex.UndoList().Count(), 1);
  EXPECT_EQ(hex.UndoList().Item(0).SelEnd, (TKHexEditorSelection{90, 1}));
  EXPECT_EQ(hex.SelEnd(), (TKHexEditorSelection{90, 0}));
}

TEST(ExecuteCommand, OnlyTheMovementGroupRecordsTheCaret) {
  TTestHexEditor hex(800, 100);
  hex.SetBytes(std::string(1000, 'x'));
  for (TKHexEditorCommand c : {ecScrollDown, ecScrollUp, ecToggleMode, ecGotFocus, ecSwitchArea, TKHexEditorCommand(62)}) {
    ASSERT_TRUE(hex.ExecuteCommand(c)) << int(c);
  }
  EXPECT_EQ(hex.UndoList().Count(), 0);
  TPoint p{250, 10};
  EXPECT_TRUE(hex.ExecuteCommand(ecGotoXY, &p));
  EXPECT_EQ(hex.UndoList().Count(), 1);
}

TEST(ExecuteCommand, UnknownOrdinalRunsAndChangesNothing) {
  TTestHexEditor hex;
  hex.SetState("00 [01 02] 03");
  EXPECT_TRUE(hex.ExecuteCommand(TKHexEditorCommand(62)));
  EXPECT_EQ(hex.State(), ParseMarkup("00 [01 02] 03"));
  EXPECT_EQ(hex.UndoList().Count(), 0);
}

TEST(ExecuteCommand, BodiesThatCannotActReturnFalse) {
  TTestHexEditor hex;
  hex.SetState("00 01 |02");
  TPoint offRight{750, 5};
  TPoint belowLastRow{250, 100};
  EXPECT_FALSE(hex.ExecuteCommand(ecGotoXY, &offRight));
  EXPECT_FALSE(hex.ExecuteCommand(ecSelGotoXY, &belowLastRow));
  EXPECT_FALSE(hex.ExecuteCommand(ecGotoXY, nullptr));
  EXPECT_EQ(hex.State(), ParseMarkup("00 01 |02"));
  EXPECT_EQ(hex.EditArea(), eaDigits);
  // The caret record of the frame has been made all the same.
  EXPECT_EQ(hex.UndoList().Count(), 1);
}

// ---------------------------------------------------------- repaint decision

// Collects the region of the paint events of a widget.
class PaintSpy : public QObject {
 public:
  explicit PaintSpy(QWidget* w) : FWidget(w) { w->installEventFilter(this); }
  // Settles pending paints, then forgets them.
  void Reset() {
    QApplication::processEvents();
    FRegion = QRegion();
  }
  // Whether the whole widget was painted since the last Reset.
  bool FullRepaint() {
    QApplication::processEvents();
    // (QRegion::contains only tells whether a rectangle overlaps.)
    return (QRegion(FWidget->rect()) - FRegion).isEmpty();
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) FRegion += static_cast<QPaintEvent*>(e)->region();
    return false;
  }

 private:
  QWidget* FWidget;
  QRegion FRegion;
};

TEST(RepaintDecision, CaretMovesWithoutFullRepaintWhenFocused) {
  TTestHexEditor hex;
  ASSERT_TRUE(GiveFocus(&hex));
  hex.SetState("00 |01 02 03");
  PaintSpy spy(hex.viewport());
  spy.Reset();
  ASSERT_TRUE(hex.ExecuteCommand(ecRight));
  EXPECT_FALSE(spy.FullRepaint());
  // The caret itself was redrawn at its new place.
  EXPECT_EQ(hex.Caret().Rect().Left, hex.SelToPoint({1, 1}, eaDigits).X);
}

TEST(RepaintDecision, Table) {
  struct Case {
    const char* name;
    bool focused;
    bool inactiveCaret;
    const char* before;
    TKHexEditorCommand command;
    bool full;
  };
  // {1, 0} in the digit column: a click there leaves the caret where it is.
  TPoint onByte1{141, 5};
  const Case cases[] = {
      {"focused, no selection", true, true, "00 |01 02 03", ecRight, false},
      {"focused, selection collapses", true, true, "00 [01 02] 03", ecRight, true},
      {"focused, selection made", true, true, "00 |01 02 03", ecSelRight, true},
      {"focused, empty selection of one digit", true, true, "00 [0]1 02 03", ecGotoXY, true},
      {"unfocused, inactive caret moves", false, true, "00 |01 02 03", ecRight, true},
      {"unfocused, no inactive caret", false, false, "00 |01 02 03", ecRight, false},
      {"unfocused, caret stays", false, true, "00 |01 02 03", ecGotoXY, false},
  };
  for (const Case& c : cases) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* hex = new TTestHexEditor(800, 400);
    layout->addWidget(other);
    layout->addWidget(hex);
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(GiveFocus(c.focused ? static_cast<QWidget*>(hex) : other)) << c.name;
    TKHexEditorDrawStyles styles = hex->DrawStyles();
    styles.Set(edInactiveCaret, c.inactiveCaret);
    hex->SetDrawStyles(styles);
    hex->SetState(c.before);
    PaintSpy spy(hex->viewport());
    spy.Reset();
    ASSERT_TRUE(hex->ExecuteCommand(c.command, &onByte1)) << c.name;
    EXPECT_EQ(spy.FullRepaint(), c.full) << c.name;
  }
}

// ------------------------------------------------------------ focus commands

TEST(FocusCommands, CaretFollowsTheFocus) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* other = new QLineEdit(&window);
  auto* hex = new TTestHexEditor(800, 400);
  layout->addWidget(hex);
  layout->addWidget(other);
  window.resize(900, 600);
  window.show();
  hex->SetState("00 1|1 22");

  ASSERT_TRUE(GiveFocus(hex));
  EXPECT_TRUE(hex->States().Contains(esCaretCreated));
  EXPECT_TRUE(hex->Caret().Visible());
  const TPoint at = hex->SelToPoint({1, 1}, eaDigits);
  EXPECT_EQ(hex->Caret().Rect().Left, at.X);
  EXPECT_EQ(hex->Caret().Rect().Top, at.Y);

  PaintSpy spy(hex->viewport());
  spy.Reset();
  ASSERT_TRUE(GiveFocus(other));
  EXPECT_FALSE(hex->States().Contains(esCaretCreated));
  EXPECT_FALSE(hex->Caret().Created());
  EXPECT_TRUE(spy.FullRepaint()) << "the selection colours and the inactive caret change";
}

}  // namespace
