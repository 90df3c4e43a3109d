// The row painter: which colours and characters each cell gets, address
// texts, lines and separators, the areas below and beside the rows, the
// colour modes, and that every pixel of the client area is painted.
//
// Every colour of the set is made distinct, so a recorded colour names the
// rule that chose it. The fixture's cells are 10 x 20 pixels.

#include <gtest/gtest.h>

#include <stdexcept>

#include <QApplication>
#include <QImage>

#include "support/PaintRecordingCanvas.h"
#include "support/TestEditor.h"

namespace {

const char* const ColorNames[KHexEditorColorCount] = {
    "AddressText",          "AddressBkGnd",  "BkGnd",           "DigitTextEven", "DigitTextOdd",
    "DigitBkGnd",           "HorzLines",     "InactiveCaretBkGnd", "InactiveCaretSelBkGnd",
    "InactiveCaretSelText", "InactiveCaretText", "LinesHighLight", "SelBkGnd", "SelBkGndFocused",
    "SelText",              "SelTextFocused", "Separators",     "TextText",      "TextBkgnd",
    "VertLines"};

QColor Distinct(int index) { return QColor(11 + index * 12, 201 - index * 7, 37 + index * 9); }

class Paint : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < KHexEditorColorCount; ++i) hex.Colors().SetColor(i, Distinct(i));
  }

  // The colour's name, for readable failures.
  static std::string Name(std::optional<QColor> c) {
    if (!c) return "nothing";
    for (int i = 0; i < KHexEditorColorCount; ++i) {
      if (Distinct(i) == *c) return ColorNames[i];
    }
    return c->name().toStdString();
  }
  static QColor C(TKHexEditorColorIndex i) { return Distinct(i); }

  void PaintRows(bool printing = false, bool printUnselected = false, bool printColors = true) {
    canvas.Clear();
    canvas.Font().Assign(hex.Font());
    TKHexEditorPaintData pd;
    pd.Canvas = &canvas;
    pd.PaintRect = {0, 0, hex.ClientWidth(), hex.ClientHeight()};
    pd.TopLine = hex.TopLine();
    pd.BottomLine = hex.ClientHeight() / hex.LineHeight() + hex.TopLine();
    pd.LeftChar = hex.LeftChar();
    pd.CharWidth = hex.CharWidth();
    pd.LineHeight = hex.LineHeight();
    pd.CharExtra = hex.CharExtra();
    pd.Printing = printing;
    pd.PrintUnselected = printUnselected;
    pd.PrintColors = printColors;
    hex.PaintLines(pd);
  }

  // Left edge of a cell of byte `index` (its row is taken from the index).
  int32_t DigitX(int32_t index, int32_t digit) {
    const int32_t cell = hex.GetLayout().digitCell(index % hex.LineSize()) + digit;
    return (cell - hex.LeftChar()) * hex.CharWidth();
  }
  int32_t TextX(int32_t index) {
    const int32_t cell = hex.GetLayout().textCellsLeft() + index % hex.LineSize();
    return (cell - hex.LeftChar()) * hex.CharWidth();
  }
  int32_t RowY(int32_t index) { return (index / hex.LineSize() - hex.TopLine()) * hex.LineHeight(); }

  // One letter for what a cell shows: '.' plain, '_' invisible (text in its
  // background colour), 'S' focused selection, 's' selection, 'C' inactive
  // caret, 'c' inactive caret in the selection, '-' background only,
  // '!' a text colour that does not go with the background.
  char Code(int32_t x, int32_t y, const QColor& plainText, const QColor& columnBkGnd) {
    const auto px = canvas.At(x + 3, y + 5);
    if (!px) return '?';
    if (!px->Char) {
      if (px->Background == columnBkGnd) return '-';
      if (px->Background == C(ciInactiveCaretBkGnd)) return 'C';
      if (px->Background == C(ciSelBkGnd)) return 's';
      return '?';
    }
    struct {
      TKHexEditorColorIndex Bk;
      QColor Text;
      char Code;
    } const pairs[] = {
        {ciSelBkGndFocused, C(ciSelTextFocused), 'S'},
        {ciSelBkGnd, C(ciSelText), 's'},
        {ciInactiveCaretBkGnd, C(ciInactiveCaretText), 'C'},
        {ciInactiveCaretSelBkGnd, C(ciInactiveCaretSelText), 'c'},
    };
    if (px->Background == columnBkGnd) {
      if (px->TextColor == columnBkGnd) return '_';
      return px->TextColor == plainText ? '.' : '!';
    }
    for (const auto& p : pairs) {
      if (px->Background == C(p.Bk)) return px->TextColor == p.Text ? p.Code : '!';
    }
    return '?';
  }
  // The digit cells of bytes first..last as "hl hl ...", the text cells as
  // one letter per byte.
  std::string DigitCodes(int32_t first, int32_t last) {
    std::string out;
    for (int32_t i = first; i <= last; ++i) {
      if (i > first) out += ' ';
      const QColor group = C((i % hex.LineSize()) / hex.DigitGrouping() % 2 ? ciDigitTextOdd : ciDigitTextEven);
      for (int32_t d = 0; d < 2; ++d) out += Code(DigitX(i, d), RowY(i), group, C(ciDigitBkGnd));
    }
    return out;
  }
  std::string TextCodes(int32_t first, int32_t last) {
    std::string out;
    for (int32_t i = first; i <= last; ++i) out += Code(TextX(i), RowY(i), C(ciTextText), C(ciTextBkgnd));
    return out;
  }
  std::string AddressBackground(int32_t row) { return Name(canvas.BackgroundAt(20, row * hex.LineHeight() + 5)); }
  std::string AddressText(int32_t row) {
    const auto* op = canvas.TextAt(5, (row - hex.TopLine()) * hex.LineHeight() + 5);
    return op ? op->Text : "(none)";
  }

  void Focus() {
    ASSERT_TRUE(GiveFocus(&hex));
    // The caret exists only in the digit and text columns.
    ASSERT_EQ(hex.States().testFlag(esCaretCreated), hex.EditArea() == eaDigits || hex.EditArea() == eaText);
  }

  TTestHexEditor hex{800, 400};
  TPaintRecordingCanvas canvas;
};

TEST_F(Paint, CellsShowTheirBytes) {
  hex.SetState("0A FF 09 41 |");
  PaintRows();
  EXPECT_EQ(AddressText(0), "0x00000000");
  const auto at = [&](int32_t x, int32_t y) { return canvas.At(x + 3, y + 5).value_or(TPaintRecordingCanvas::TPixel{}); };
  EXPECT_EQ(at(DigitX(0, 0), 0).Char, '0');
  EXPECT_EQ(at(DigitX(0, 1), 0).Char, 'A');
  EXPECT_EQ(at(DigitX(1, 0), 0).Char, 'F');
  EXPECT_EQ(at(DigitX(1, 1), 0).Char, 'F');
  EXPECT_EQ(at(TextX(2), 0).Char, '.');  // the default character map hides control codes
  EXPECT_EQ(at(TextX(3), 0).Char, 'A');
  // Digits take the colour of their group: bytes 0 and 1 even, 2 and 3 odd.
  EXPECT_EQ(Name(at(DigitX(1, 1), 0).TextColor), "DigitTextEven");
  EXPECT_EQ(Name(at(DigitX(2, 0), 0).TextColor), "DigitTextOdd");
  EXPECT_EQ(Name(at(TextX(3), 0).TextColor), "TextText");
  // Each character is placed on its own cell at the row's text offset.
  const auto* op = canvas.TextAt(DigitX(1, 0) + 1, 5);
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->X, DigitX(1, 0));
  EXPECT_EQ(op->Pitch, hex.CharWidth());
  EXPECT_EQ(op->Y, (hex.LineHeight() - std::abs(hex.Font().Height())) / 2);
}

TEST_F(Paint, BytesWithoutAGlyphShowADotOnScreenAndOnPaper) {
  // DEL, the C1 codes, the no-break space and the soft hyphen have no glyph
  // in most fonts; their neighbours do.
  hex.SetState("1F 20 7E 7F 80 9F A0 A1 AC AD AE FF |");
  const std::string expected = std::string(". ~....") + "\xA1\xAC.\xAE\xFF";
  for (const bool printing : {false, true}) {
    PaintRows(printing, /*printUnselected=*/true);
    std::string shown;
    for (int32_t i = 0; i < 12; ++i) {
      shown += canvas.At(TextX(i) + 3, RowY(i) + 5).value_or(TPaintRecordingCanvas::TPixel{}).Char.value_or('?');
    }
    EXPECT_EQ(shown, expected) << (printing ? "paper" : "screen");
  }
}

TEST_F(Paint, AddressTexts) {
  struct {
    TKHexEditorAddressMode Mode;
    int32_t Size;
    std::string Prefix;
    int32_t Row;
    std::string Text;
  } const cases[] = {
      {eamHex, 8, "0x", 1, "0x00000010"},
      {eamDec, 4, "0x", 700, "0x1200"},  // 11200 wraps at 10^4
      {eamHex, 2, "0x", 20, "0x40"},     // 320 wraps at 16^2
      {eamDec, 10, "", 3, "0000000048"},
      {eamHex, 3, "$", 4095, "$FF0"},
  };
  hex.SetBytes(std::string(4096 * 16, 'x'));
  for (const auto& c : cases) {
    hex.SetAddressMode(c.Mode);
    hex.SetAddressSize(c.Size);
    hex.SetAddressPrefix(c.Prefix);
    hex.SetTopLine(c.Row);
    PaintRows();
    EXPECT_EQ(AddressText(c.Row), c.Text) << "row " << c.Row;
  }
}

// Which cells of a row show the selection and the inactive caret.
struct TSelectionCase {
  const char* Name;
  const char* Markup;
  bool Focused;
  TKHexEditorArea Area;
  const char* Digits;  // bytes 0..7
  const char* Text;    // bytes 0..7
  const char* Address;
};

void PrintTo(const TSelectionCase& c, std::ostream* os) { *os << c.Name << " \"" << c.Markup << "\""; }

class PaintSelection : public Paint, public ::testing::WithParamInterface<TSelectionCase> {};

TEST_P(PaintSelection, CellsTakeTheRulesColours) {
  const TSelectionCase& c = GetParam();
  hex.SetState(c.Markup);
  hex.SetEditArea(c.Area);
  if (c.Focused) Focus();
  PaintRows();
  EXPECT_EQ(DigitCodes(0, 7), c.Digits);
  EXPECT_EQ(TextCodes(0, 7), c.Text);
  EXPECT_EQ(AddressBackground(0), c.Address);
}

INSTANTIATE_TEST_SUITE_P(
    , PaintSelection,
    ::testing::Values(
        TSelectionCase{"FocusedDigits", "00 11 22 3[3 44 55 ]66 77", true, eaDigits,  //
                       ".. .. .. .S SS SS .. ..", "...sss..", "SelBkGnd"},
        TSelectionCase{"UnfocusedShowsInactiveCaret", "00 11 22 3[3 44 55 ]66 77", false, eaDigits,
                       ".. .. .. .s ss ss C. ..", "...sssC.", "SelBkGnd"},
        TSelectionCase{"FocusedText", "00 11 22 3[3 44 55 ]66 77", true, eaText,  //
                       ".. .. .. .s ss ss .. ..", "...SSS..", "SelBkGnd"},
        TSelectionCase{"FocusedAddress", "00 11 22 3[3 44 55 ]66 77", true, eaAddress,
                       ".. .. .. .s ss ss C. ..", "...sssC.", "SelBkGndFocused"},
        TSelectionCase{"WithinOneByte", "00 11 22 33 44 [5]5 66 77", false, eaDigits,
                       ".. .. .. .. .. sC .. ..", ".....C..", "SelBkGnd"},
        TSelectionCase{"Backwards", "00 ]11 22 3[3 44 55 66 77", false, eaDigits,  //
                       ".. cs ss s. .. .. .. ..", ".cs.....", "SelBkGnd"},
        TSelectionCase{"CaretAtTheAppendPosition", "00 11 22 |", false, eaDigits,  //
                       ".. .. .. C. -- -- -- --", "...C----", "AddressBkGnd"},
        TSelectionCase{"CaretOnly", "00 11 2|2 33", false, eaDigits,  //
                       ".. .. .C .. .. -- -- --", "..C.----", "AddressBkGnd"},
        TSelectionCase{"EmptyBuffer", "|", false, eaDigits,  //
                       "C. -- -- -- -- -- -- --", "C-------", "AddressBkGnd"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A selection starting at a row's first byte does not mark the row above;
// one ending at a row's first digit does not mark that row.
TEST_F(Paint, AddressMarksRowsTheSelectionTouches) {
  hex.SetBytes(std::string(64, 'x'));
  hex.SetRawSelection({16, 0}, {32, 0});
  PaintRows();
  EXPECT_EQ(AddressBackground(0), "AddressBkGnd");
  EXPECT_EQ(AddressBackground(1), "SelBkGnd");
  EXPECT_EQ(AddressBackground(2), "AddressBkGnd");
  hex.SetRawSelection({16, 0}, {16, 1});
  PaintRows();
  EXPECT_EQ(AddressBackground(1), "AddressBkGnd");
  EXPECT_EQ(DigitCodes(16, 16), "sC");
}

TEST_F(Paint, PrintingShowsNoSelectionAndHidesUnselectedBytesOnRequest) {
  hex.SetState("00 11 22 33 [44 55 66 77 ]88 99");
  PaintRows(/*printing=*/true, /*printUnselected=*/false);
  EXPECT_EQ(DigitCodes(0, 9), "__ __ __ __ .. .. .. .. __ __");
  EXPECT_EQ(TextCodes(0, 9), "____....__");
  EXPECT_EQ(AddressBackground(0), "AddressBkGnd");
  EXPECT_EQ(AddressText(0), "0x00000000");
  PaintRows(/*printing=*/true, /*printUnselected=*/true);
  EXPECT_EQ(DigitCodes(0, 9), ".. .. .. .. .. .. .. .. .. ..");
  EXPECT_EQ(TextCodes(0, 9), "..........");
}

// Text and lines only in the mode's two colours; no other colour appears.
TEST_F(Paint, ModesPaintInTheirOwnColours) {
  hex.SetState("00 [11 22] 33");
  hex.SetDrawStyles(hex.DrawStyles() | TKHexEditorDrawStyles{edHorzLines, edVertLines});
  auto onlyColours = [&](const QColor& text, const QColor& background) {
    for (const auto& op : canvas.Ops) {
      if (op.Kind == TPaintRecordingCanvas::TOp::opText) {
        EXPECT_EQ(op.FontColor, text) << op.Text;
        EXPECT_EQ(op.Brush, background) << op.Text;
      } else {
        EXPECT_TRUE(op.Brush == text || op.Brush == background) << Name(op.Brush);
      }
    }
  };
  PaintRows(/*printing=*/true, /*printUnselected=*/true, /*printColors=*/false);
  onlyColours(Qt::black, Qt::white);

  hex.setEnabled(false);
  hex.SetDisabledDrawStyle(eddGrayed);
  PaintRows();
  onlyColours(hex.palette().color(QPalette::Disabled, QPalette::Text),
              hex.palette().color(QPalette::Active, QPalette::Base));

  // Faded: the colours are lightened; normal: a disabled control looks enabled.
  hex.SetDisabledDrawStyle(eddFaded);
  PaintRows();
  EXPECT_EQ(canvas.BackgroundAt(DigitX(1, 0) + 3, 5), LightenColor(C(ciSelBkGnd), lmOfRemainder, 0.5f));
  hex.SetDisabledDrawStyle(eddNormal);
  PaintRows();
  const auto disabledOps = canvas.Ops.size();
  const std::string disabledCodes = DigitCodes(0, 3);
  hex.setEnabled(true);
  PaintRows();
  EXPECT_EQ(canvas.Ops.size(), disabledOps);
  EXPECT_EQ(DigitCodes(0, 3), disabledCodes);
  EXPECT_EQ(hex.Colors().ColorMode, ecmNormal);
}

TEST_F(Paint, SingleBackgroundPaintsTheColumnsOnTheEditorBackground) {
  hex.SetState("00 11 |");
  hex.SetDrawStyles(hex.DrawStyles() | TKHexEditorDrawStyles{edSingleBkGnd});
  PaintRows();
  EXPECT_EQ(AddressBackground(0), "BkGnd");
  EXPECT_EQ(Name(canvas.BackgroundAt(DigitX(0, 0) + 3, 5)), "BkGnd");
  EXPECT_EQ(Name(canvas.BackgroundAt(TextX(1) + 3, 5)), "BkGnd");
  EXPECT_EQ(Name(canvas.BackgroundAt(DigitX(2, 0) + 3, 5)), "InactiveCaretBkGnd");
  EXPECT_EQ(Name(canvas.BackgroundAt(300, 390)), "BkGnd");  // below the rows
}

// Thickness of the runs of one colour crossing a point, down or across.
int32_t RunLength(const TPaintRecordingCanvas& canvas, QPoint from, int dx, int dy, const QColor& color) {
  int32_t n = 0;
  for (QPoint p = from; canvas.BackgroundAt(p.x(), p.y()) == color; p += QPoint(dx, dy)) ++n;
  return n;
}

TEST_F(Paint, LineThicknessesFollowTheCellSize) {
  struct {
    int32_t CharWidth, LineHeight, H, V, P;
  } const cases[] = {{10, 19, 1, 1, 1}, {10, 50, 2, 1, 1}, {40, 20, 1, 2, 2}};
  hex.SetBytes(std::string(40, 'x'));
  hex.SetDrawStyles(hex.DrawStyles() | TKHexEditorDrawStyles{edHorzLines, edVertLines});
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.CharWidth << " x " << c.LineHeight);
    hex.FixedCharWidth = c.CharWidth;
    hex.FixedLineHeight = c.LineHeight;
    hex.SetClientSize(69 * c.CharWidth + 20, 400);
    hex.ApplyMetrics();
    PaintRows();
    const int32_t x = DigitX(0, 0) + 3;
    // The line sits at the bottom of its row: count upwards from the row's
    // last pixel.
    EXPECT_EQ(RunLength(canvas, {x, c.LineHeight - 1}, 0, -1, C(ciHorzLines)), c.H);
    // The group line stands in the middle of the group cell after byte 1.
    const int32_t group = DigitX(1, 1) + c.CharWidth;
    EXPECT_EQ(RunLength(canvas, {group + c.CharWidth / 2, 3}, 1, 0, C(ciVertLines)), c.V);
    EXPECT_EQ(Name(canvas.BackgroundAt(group + c.CharWidth / 2 - 1, 3)), "DigitBkGnd");
    // The separator straddles the border between the address and digit
    // columns, down through every row and line.
    const int32_t border = 11 * c.CharWidth;
    for (int32_t y : {3, c.LineHeight - 1, 390}) {
      EXPECT_EQ(RunLength(canvas, {border - c.P, y}, 1, 0, C(ciSeparators)), 2 * c.P) << "y " << y;
    }
  }
}

TEST_F(Paint, LineColoursUnderCells) {
  hex.SetState("00 11 2[2 33 ]44");
  hex.SetDrawStyles(hex.DrawStyles() | TKHexEditorDrawStyles{edHorzLines});
  PaintRows();
  const int32_t lineY = hex.LineHeight() - 1;
  auto lineAt = [&](int32_t x) { return Name(canvas.BackgroundAt(x, lineY)); };
  EXPECT_EQ(lineAt(DigitX(0, 0) + 3), "HorzLines");
  EXPECT_EQ(lineAt(DigitX(2, 0) + 3), "HorzLines");
  EXPECT_EQ(lineAt(DigitX(2, 1) + 3), "LinesHighLight");
  EXPECT_EQ(lineAt(DigitX(3, 1) + 3), "LinesHighLight");
  EXPECT_EQ(lineAt(DigitX(3, 1) + 13), "HorzLines");  // the group cell's line keeps the plain colour
  EXPECT_EQ(lineAt(TextX(2) + 3), "LinesHighLight");
  EXPECT_EQ(lineAt(TextX(4) + 3), "HorzLines");
  EXPECT_EQ(lineAt(20), "LinesHighLight");  // a marked address
  // The append position (index 5) has its line; the group cell after it
  // only its left half; the empty cells and the short row's gap none.
  EXPECT_EQ(lineAt(DigitX(5, 1) + 3), "HorzLines");
  EXPECT_EQ(lineAt(DigitX(5, 1) + 13), "HorzLines");
  EXPECT_EQ(lineAt(DigitX(5, 1) + 17), "DigitBkGnd");
  EXPECT_EQ(lineAt(DigitX(6, 0) + 3), "DigitBkGnd");
  EXPECT_EQ(lineAt(DigitX(15, 1) + 13), "DigitBkGnd");
  EXPECT_EQ(lineAt(TextX(6) + 3), "TextBkgnd");
}

TEST_F(Paint, AreasBelowAndBesideTheRows) {
  hex.SetBytes(std::string(40, 'x'));  // three rows in a client of twenty
  Focus();
  PaintRows();
  EXPECT_EQ(Name(canvas.BackgroundAt(50, 390)), "AddressBkGnd");
  EXPECT_EQ(Name(canvas.BackgroundAt(300, 390)), "DigitBkGnd");
  EXPECT_EQ(Name(canvas.BackgroundAt(600, 390)), "TextBkgnd");
  EXPECT_EQ(Name(canvas.BackgroundAt(700, 10)), "BkGnd");
  EXPECT_EQ(Name(canvas.BackgroundAt(799, 399)), "BkGnd");
  EXPECT_EQ(Name(canvas.BackgroundAt(110, 390)), "Separators");
  EXPECT_EQ(Name(canvas.BackgroundAt(520, 10)), "Separators");

  // Without separators the gap cells belong to their columns entirely.
  hex.SetDrawStyles(hex.DrawStyles() & ~TKHexEditorDrawStyles{edSeparators});
  PaintRows();
  EXPECT_EQ(Name(canvas.BackgroundAt(109, 10)), "AddressBkGnd");
  EXPECT_EQ(Name(canvas.BackgroundAt(110, 10)), "DigitBkGnd");
  EXPECT_EQ(Name(canvas.BackgroundAt(109, 390)), "AddressBkGnd");
  EXPECT_EQ(Name(canvas.BackgroundAt(519, 10)), "DigitBkGnd");
  EXPECT_EQ(Name(canvas.BackgroundAt(520, 10)), "TextBkgnd");
}

// The control paints every pixel itself (there is no background erase).
TEST_F(Paint, EveryPixelOfTheClientAreaIsPainted) {
  struct {
    const char* Name;
    TKHexEditorDrawStyles Add, Remove;
    int32_t LineSize, Grouping, LeftChar, Bytes;
  } const cases[] = {
      {"defaults", {}, {}, 16, 2, 0, 100},
      {"all lines", {edHorzLines, edVertLines}, {}, 16, 2, 0, 37},
      {"no separators", {edHorzLines}, {edSeparators}, 16, 2, 0, 37},
      {"digits only", {edHorzLines, edVertLines}, {edAddress, edText}, 16, 4, 0, 21},
      {"address and text", {edHorzLines}, {edDigits}, 16, 2, 0, 21},
      {"odd grouping, scrolled", {edHorzLines, edVertLines}, {}, 10, 3, 7, 25},
      {"empty", {edHorzLines, edVertLines}, {}, 16, 2, 0, 0},
      {"no columns", {}, {edAddress, edDigits, edText}, 16, 2, 0, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestHexEditor h(800, 390);  // a partly visible last row
    h.FixedLineHeight = 26;      // lines two pixels thick
    h.ApplyMetrics();
    h.SetDrawStyles((h.DrawStyles() | c.Add) & ~c.Remove);
    h.SetLineSize(c.LineSize);
    h.SetDigitGrouping(c.Grouping);
    if (c.Bytes > 0) h.SetBytes(std::string(size_t(c.Bytes), 'x'));
    h.SetLeftChar(c.LeftChar);
    TPaintRecordingCanvas rec;
    rec.Font().Assign(h.Font());
    TKHexEditorPaintData pd;
    pd.Canvas = &rec;
    pd.PaintRect = {0, 0, h.ClientWidth(), h.ClientHeight()};
    pd.BottomLine = h.ClientHeight() / h.LineHeight();
    pd.LeftChar = h.LeftChar();
    pd.CharWidth = h.CharWidth();
    pd.LineHeight = h.LineHeight();
    h.PaintLines(pd);
    const auto holes = rec.Holes(pd.PaintRect);
    EXPECT_EQ(holes.Count, 0) << "first at (" << holes.First.x() << ", " << holes.First.y() << ")";
  }
}

// A failing canvas leaves the colour set's mode as it was.
TEST_F(Paint, ColourModeIsRestoredWhenPaintingFails) {
  hex.SetBytes("abc");
  hex.setEnabled(false);
  canvas.FailAt = 5;
  EXPECT_THROW(PaintRows(), std::runtime_error);
  EXPECT_EQ(hex.Colors().ColorMode, ecmNormal);
  EXPECT_TRUE(hex.Colors().SingleBkGnd == false);
}

// Palette roles are looked up in the control's own palette, and a faded
// colour made from one follows a change of that palette.
TEST_F(Paint, PaletteRolesComeFromTheControlsPalette) {
  hex.SetState("00 11 |");
  hex.Colors().SetDigitBkGnd(QPalette::Base);
  hex.setEnabled(false);
  hex.SetDisabledDrawStyle(eddFaded);
  for (const QColor base : {QColor(0x20, 0x40, 0x60), QColor(0x80, 0x10, 0x00)}) {
    QPalette pal = hex.palette();
    pal.setColor(QPalette::Active, QPalette::Base, base);
    hex.setPalette(pal);
    QApplication::processEvents();
    const QImage shot = hex.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(DigitX(1, 0) + 1, 1), LightenColor(base, lmOfRemainder, 0.5f));
  }
}

// The screen paint handler paints the rows through the real canvas.
TEST_F(Paint, ScreenShowsTheRows) {
  hex.SetState("00 [11 22] 33");
  Focus();
  QApplication::processEvents();
  const QImage shot = hex.viewport()->grab().toImage();
  auto pixel = [&](int32_t x, int32_t y) { return shot.pixelColor(x, y); };
  EXPECT_EQ(Name(pixel(DigitX(1, 0) + 1, 1)), "SelBkGndFocused");
  EXPECT_EQ(Name(pixel(TextX(2) + 1, 1)), "SelBkGnd");
  EXPECT_EQ(Name(pixel(DigitX(0, 0) + 1, 1)), "DigitBkGnd");
  EXPECT_EQ(Name(pixel(750, 390)), "BkGnd");
  // Some ink in the cell of the digit '1'.
  int ink = 0;
  for (int y = 0; y < hex.LineHeight(); ++y) {
    for (int x = DigitX(1, 0); x < DigitX(1, 1); ++x) ink += pixel(x, y) != C(ciSelBkGndFocused);
  }
  EXPECT_GT(ink, 0);
}

}  // namespace
