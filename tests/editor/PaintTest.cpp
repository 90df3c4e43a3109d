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
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "document/HexDocument.h"
#include "platform/Errors.h"
#include "support/PaintRecordingCanvas.h"
#include "support/TestEditor.h"

namespace {

const char* const colorNames[HexColorCount] = {"AddressText",
                                               "AddressBackground",
                                               "Background",
                                               "DigitTextEven",
                                               "DigitTextOdd",
                                               "DigitBackground",
                                               "HorzLines",
                                               "InactiveCaretBackground",
                                               "InactiveCaretSelBackground",
                                               "InactiveCaretSelText",
                                               "InactiveCaretText",
                                               "LinesHighLight",
                                               "SelBackground",
                                               "SelBackgroundFocused",
                                               "SelText",
                                               "SelTextFocused",
                                               "Separators",
                                               "TextText",
                                               "TextBackground",
                                               "VertLines"};

QColor distinct(int index) { return QColor(11 + index * 12, 201 - index * 7, 37 + index * 9); }

class Paint : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < HexColorCount; ++i) hex.colors().setColor(i, distinct(i));
  }

  // The colour's name, for readable failures.
  static std::string name(std::optional<QColor> c) {
    if (!c) return "nothing";
    for (int i = 0; i < HexColorCount; ++i) {
      if (distinct(i) == *c) return colorNames[i];
    }
    return c->name().toStdString();
  }
  static QColor C(HexColorIndex i) { return distinct(i); }

  void paintRows(bool printing = false, bool printUnselected = false, bool printColors = true) {
    canvas.clear();
    canvas.font().assign(hex.viewFont());
    RowPaintData pd;
    pd.canvas = &canvas;
    pd.paintRect = {0, 0, hex.clientWidth(), hex.clientHeight()};
    pd.topLine = hex.topLine();
    pd.bottomLine = hex.clientHeight() / hex.lineHeight() + hex.topLine();
    pd.leftChar = hex.leftChar();
    pd.charWidth = hex.charWidth();
    pd.lineHeight = hex.lineHeight();
    pd.charExtra = hex.charExtra();
    pd.printing = printing;
    pd.printUnselected = printUnselected;
    pd.printColors = printColors;
    hex.paintLines(pd);
  }

  // Left edge of a cell of byte `index` (its row is taken from the index).
  int32_t digitX(int32_t index, int32_t digit) {
    const int32_t cell = hex.getLayout().digitCell(index % hex.lineSize()) + digit;
    return (cell - hex.leftChar()) * hex.charWidth();
  }
  int32_t textX(int32_t index) {
    const int32_t cell = hex.getLayout().textCellsLeft() + index % hex.lineSize();
    return (cell - hex.leftChar()) * hex.charWidth();
  }
  int32_t rowY(int32_t index) { return (index / hex.lineSize() - hex.topLine()) * hex.lineHeight(); }

  // One letter for what a cell shows: '.' plain, '_' invisible (text in its
  // background colour), 'S' focused selection, 's' selection, 'C' inactive
  // caret, 'c' inactive caret in the selection, '-' background only,
  // '!' a text colour that does not go with the background.
  char code(int32_t x, int32_t y, const QColor& plainText, const QColor& columnBackground) {
    const auto px = canvas.at(x + 3, y + 5);
    if (!px) return '?';
    if (!px->character) {
      if (px->background == columnBackground) return '-';
      if (px->background == C(ciInactiveCaretBackground)) return 'C';
      if (px->background == C(ciSelBackground)) return 's';
      return '?';
    }
    struct {
      HexColorIndex bk;
      QColor text;
      char code;
    } const pairs[] = {
        {ciSelBackgroundFocused, C(ciSelTextFocused), 'S'},
        {ciSelBackground, C(ciSelText), 's'},
        {ciInactiveCaretBackground, C(ciInactiveCaretText), 'C'},
        {ciInactiveCaretSelBackground, C(ciInactiveCaretSelText), 'c'},
    };
    if (px->background == columnBackground) {
      if (px->textColor == columnBackground) return '_';
      return px->textColor == plainText ? '.' : '!';
    }
    for (const auto& p : pairs) {
      if (px->background == C(p.bk)) return px->textColor == p.text ? p.code : '!';
    }
    return '?';
  }
  // The digit cells of bytes first..last as "hl hl ...", the text cells as
  // one letter per byte.
  std::string digitCodes(int32_t first, int32_t last) {
    std::string out;
    for (int32_t i = first; i <= last; ++i) {
      if (i > first) out += ' ';
      const QColor group = C((i % hex.lineSize()) / hex.digitGrouping() % 2 ? ciDigitTextOdd : ciDigitTextEven);
      for (int32_t d = 0; d < 2; ++d) out += code(digitX(i, d), rowY(i), group, C(ciDigitBackground));
    }
    return out;
  }
  std::string textCodes(int32_t first, int32_t last) {
    std::string out;
    for (int32_t i = first; i <= last; ++i) out += code(textX(i), rowY(i), C(ciTextText), C(ciTextBackground));
    return out;
  }
  std::string addressBackground(int32_t row) { return name(canvas.backgroundAt(20, row * hex.lineHeight() + 5)); }
  std::string addressText(int32_t row) {
    const auto* op = canvas.textAt(5, (row - hex.topLine()) * hex.lineHeight() + 5);
    return op ? op->text : "(none)";
  }

  void focus() {
    ASSERT_TRUE(giveFocus(&hex));
    // The caret exists only in the digit and text columns.
    ASSERT_EQ(hex.states().testFlag(esCaretCreated), hex.editArea() == eaDigits || hex.editArea() == eaText);
  }

  TestHexEditor hex{800, 400};
  PaintRecordingCanvas canvas;
};

TEST_F(Paint, CellsShowTheirBytes) {
  hex.setState("0A FF 09 41 |");
  paintRows();
  EXPECT_EQ(addressText(0), "0x00000000");
  const auto at = [&](int32_t x, int32_t y) { return canvas.at(x + 3, y + 5).value_or(PaintRecordingCanvas::Pixel{}); };
  EXPECT_EQ(at(digitX(0, 0), 0).character, '0');
  EXPECT_EQ(at(digitX(0, 1), 0).character, 'A');
  EXPECT_EQ(at(digitX(1, 0), 0).character, 'F');
  EXPECT_EQ(at(digitX(1, 1), 0).character, 'F');
  EXPECT_EQ(at(textX(2), 0).character, '.');  // the default character map hides control codes
  EXPECT_EQ(at(textX(3), 0).character, 'A');
  // Digits take the colour of their group: bytes 0 and 1 even, 2 and 3 odd.
  EXPECT_EQ(name(at(digitX(1, 1), 0).textColor), "DigitTextEven");
  EXPECT_EQ(name(at(digitX(2, 0), 0).textColor), "DigitTextOdd");
  EXPECT_EQ(name(at(textX(3), 0).textColor), "TextText");
  // Each character is placed on its own cell at the row's text offset.
  const auto* op = canvas.textAt(digitX(1, 0) + 1, 5);
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->x, digitX(1, 0));
  EXPECT_EQ(op->pitch, hex.charWidth());
  EXPECT_EQ(op->y, (hex.lineHeight() - std::abs(hex.viewFont().height())) / 2);
}

// Bytes of a file that another program made shorter while it is shown
// paint as question marks instead of ending the program, and the user is
// told once, not at every paint.
TEST_F(Paint, BytesOfAFileMadeShorterShowAsQuestionMarks) {
  QTemporaryDir dir;
  const QString path = dir.filePath("shrinks.bin");
  const int32_t size = 64 << 10;  // rows past the first page of the file
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'A'));
  }
  HexDocument doc;
  doc.openFile(path);
  hex.setDocument(&doc);
  QStringList shown;
  const auto reporter = errorReporter;
  errorReporter = [&](const QString& m) { shown << m; };
  ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 0), 0);
  for (int k = 0; k < 2; ++k) {
    paintRows();
    QApplication::processEvents();
  }
  errorReporter = reporter;
  const auto at = [&](int32_t x, int32_t y) { return canvas.at(x + 3, y + 5).value_or(PaintRecordingCanvas::Pixel{}); };
  EXPECT_EQ(at(digitX(0, 0), 0).character, '?');
  EXPECT_EQ(at(digitX(1, 1), 0).character, '?');
  EXPECT_EQ(at(textX(2), 0).character, '?');
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains("is now shorter")) << shown[0].toStdString();
  hex.setDocument(nullptr);
}

TEST_F(Paint, BytesWithoutAGlyphShowADotOnScreenAndOnPaper) {
  // DEL, the C1 codes, the no-break space and the soft hyphen have no glyph
  // in most fonts; their neighbours do.
  hex.setState("1F 20 7E 7F 80 9F A0 A1 AC AD AE FF |");
  const std::string expected = std::string(". ~....") + "\xA1\xAC.\xAE\xFF";
  for (const bool printing : {false, true}) {
    paintRows(printing, /*printUnselected=*/true);
    std::string shown;
    for (int32_t i = 0; i < 12; ++i) {
      shown += canvas.at(textX(i) + 3, rowY(i) + 5).value_or(PaintRecordingCanvas::Pixel{}).character.value_or('?');
    }
    EXPECT_EQ(shown, expected) << (printing ? "paper" : "screen");
  }
}

TEST_F(Paint, AddressTexts) {
  struct {
    HexAddressMode mode;
    int32_t size;
    std::string prefix;
    int32_t Row;
    std::string text;
  } const cases[] = {
      {eamHex, 8, "0x", 1, "0x00000010"},
      // Fewer digits than the offsets need (65536 bytes): as many as they need.
      {eamDec, 4, "0x", 700, "0x11200"},
      {eamHex, 2, "0x", 20, "0x00140"},
      {eamDec, 10, "", 3, "0000000048"},
      {eamHex, 3, "$", 4095, "$0FFF0"},
  };
  hex.setBytes(std::string(4096 * 16, 'x'));
  for (const auto& c : cases) {
    hex.setAddressMode(c.mode);
    hex.setAddressSize(c.size);
    hex.setAddressPrefix(c.prefix);
    hex.setTopLine(c.Row);
    paintRows();
    EXPECT_EQ(addressText(c.Row), c.text) << "row " << c.Row;
  }
}

// Which cells of a row show the selection and the inactive caret.
struct SelectionCase {
  const char* name;
  const char* markup;
  bool focused;
  EditArea area;
  const char* digits;  // bytes 0..7
  const char* text;    // bytes 0..7
  const char* address;
};

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name << " \"" << c.markup << "\""; }

class PaintSelection : public Paint, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(PaintSelection, CellsTakeTheRulesColours) {
  const SelectionCase& c = GetParam();
  hex.setState(c.markup);
  hex.setEditArea(c.area);
  if (c.focused) focus();
  paintRows();
  EXPECT_EQ(digitCodes(0, 7), c.digits);
  EXPECT_EQ(textCodes(0, 7), c.text);
  EXPECT_EQ(addressBackground(0), c.address);
}

INSTANTIATE_TEST_SUITE_P(
    , PaintSelection,
    ::testing::Values(SelectionCase{"FocusedDigits", "00 11 22 3[3 44 55 ]66 77", true, eaDigits,  //
                                    ".. .. .. .S SS SS .. ..", "...sss..", "SelBackground"},
                      SelectionCase{"UnfocusedShowsInactiveCaret", "00 11 22 3[3 44 55 ]66 77", false, eaDigits,
                                    ".. .. .. .s ss ss C. ..", "...sssC.", "SelBackground"},
                      SelectionCase{"FocusedText", "00 11 22 3[3 44 55 ]66 77", true, eaText,  //
                                    ".. .. .. .s ss ss .. ..", "...SSS..", "SelBackground"},
                      SelectionCase{"FocusedAddress", "00 11 22 3[3 44 55 ]66 77", true, eaAddress,
                                    ".. .. .. .s ss ss C. ..", "...sssC.", "SelBackgroundFocused"},
                      SelectionCase{"WithinOneByte", "00 11 22 33 44 [5]5 66 77", false, eaDigits,
                                    ".. .. .. .. .. sC .. ..", ".....C..", "SelBackground"},
                      SelectionCase{"Backwards", "00 ]11 22 3[3 44 55 66 77", false, eaDigits,  //
                                    ".. cs ss s. .. .. .. ..", ".cs.....", "SelBackground"},
                      SelectionCase{"CaretAtTheAppendPosition", "00 11 22 |", false, eaDigits,  //
                                    ".. .. .. C. -- -- -- --", "...C----", "AddressBackground"},
                      SelectionCase{"CaretOnly", "00 11 2|2 33", false, eaDigits,  //
                                    ".. .. .C .. .. -- -- --", "..C.----", "AddressBackground"},
                      SelectionCase{"EmptyBuffer", "|", false, eaDigits,  //
                                    "C. -- -- -- -- -- -- --", "C-------", "AddressBackground"}),
    [](const auto& info) { return std::string(info.param.name); });

// A selection starting at a row's first byte does not mark the row above;
// one ending at a row's first digit does not mark that row.
TEST_F(Paint, AddressMarksRowsTheSelectionTouches) {
  hex.setBytes(std::string(64, 'x'));
  hex.setRawSelection({16, 0}, {32, 0});
  paintRows();
  EXPECT_EQ(addressBackground(0), "AddressBackground");
  EXPECT_EQ(addressBackground(1), "SelBackground");
  EXPECT_EQ(addressBackground(2), "AddressBackground");
  hex.setRawSelection({16, 0}, {16, 1});
  paintRows();
  EXPECT_EQ(addressBackground(1), "AddressBackground");
  EXPECT_EQ(digitCodes(16, 16), "sC");
}

TEST_F(Paint, PrintingShowsNoSelectionAndHidesUnselectedBytesOnRequest) {
  hex.setState("00 11 22 33 [44 55 66 77 ]88 99");
  paintRows(/*printing=*/true, /*printUnselected=*/false);
  EXPECT_EQ(digitCodes(0, 9), "__ __ __ __ .. .. .. .. __ __");
  EXPECT_EQ(textCodes(0, 9), "____....__");
  EXPECT_EQ(addressBackground(0), "AddressBackground");
  EXPECT_EQ(addressText(0), "0x00000000");
  paintRows(/*printing=*/true, /*printUnselected=*/true);
  EXPECT_EQ(digitCodes(0, 9), ".. .. .. .. .. .. .. .. .. ..");
  EXPECT_EQ(textCodes(0, 9), "..........");
}

// Text and lines only in the mode's two colours; no other colour appears.
TEST_F(Paint, ModesPaintInTheirOwnColours) {
  hex.setState("00 [11 22] 33");
  hex.setDrawStyles(hex.drawStyles() | DrawStyles{edHorzLines, edVertLines});
  auto onlyColours = [&](const QColor& text, const QColor& background) {
    for (const auto& op : canvas.ops) {
      if (op.Kind == PaintRecordingCanvas::Op::opText) {
        EXPECT_EQ(op.fontColor, text) << op.text;
        EXPECT_EQ(op.brush, background) << op.text;
      } else {
        EXPECT_TRUE(op.brush == text || op.brush == background) << name(op.brush);
      }
    }
  };
  paintRows(/*printing=*/true, /*printUnselected=*/true, /*printColors=*/false);
  onlyColours(Qt::black, Qt::white);

  hex.setEnabled(false);
  hex.setDisabledDrawStyle(eddGrayed);
  paintRows();
  onlyColours(hex.palette().color(QPalette::Disabled, QPalette::Text),
              hex.palette().color(QPalette::Active, QPalette::Base));

  // Faded: the colours are lightened; normal: a disabled control looks enabled.
  hex.setDisabledDrawStyle(eddFaded);
  paintRows();
  EXPECT_EQ(canvas.backgroundAt(digitX(1, 0) + 3, 5), lightenColor(C(ciSelBackground), lmOfRemainder, 0.5f));
  hex.setDisabledDrawStyle(eddNormal);
  paintRows();
  const auto disabledOps = canvas.ops.size();
  const std::string disabledCodes = digitCodes(0, 3);
  hex.setEnabled(true);
  paintRows();
  EXPECT_EQ(canvas.ops.size(), disabledOps);
  EXPECT_EQ(digitCodes(0, 3), disabledCodes);
  EXPECT_EQ(hex.colors().colorMode, ecmNormal);
}

TEST_F(Paint, SingleBackgroundPaintsTheColumnsOnTheEditorBackground) {
  hex.setState("00 11 |");
  hex.setDrawStyles(hex.drawStyles() | DrawStyles{edSingleBackground});
  paintRows();
  EXPECT_EQ(addressBackground(0), "Background");
  EXPECT_EQ(name(canvas.backgroundAt(digitX(0, 0) + 3, 5)), "Background");
  EXPECT_EQ(name(canvas.backgroundAt(textX(1) + 3, 5)), "Background");
  EXPECT_EQ(name(canvas.backgroundAt(digitX(2, 0) + 3, 5)), "InactiveCaretBackground");
  EXPECT_EQ(name(canvas.backgroundAt(300, 390)), "Background");  // below the rows
}

// Thickness of the runs of one colour crossing a point, down or across.
int32_t runLength(const PaintRecordingCanvas& canvas, QPoint from, int dx, int dy, const QColor& color) {
  int32_t n = 0;
  for (QPoint p = from; canvas.backgroundAt(p.x(), p.y()) == color; p += QPoint(dx, dy)) ++n;
  return n;
}

TEST_F(Paint, LineThicknessesFollowTheCellSize) {
  struct {
    int32_t charWidth, lineHeight, h, v, p;
  } const cases[] = {{10, 19, 1, 1, 1}, {10, 50, 2, 1, 1}, {40, 20, 1, 2, 2}};
  hex.setBytes(std::string(40, 'x'));
  hex.setDrawStyles(hex.drawStyles() | DrawStyles{edHorzLines, edVertLines});
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.charWidth << " x " << c.lineHeight);
    hex.fixedCharWidth = c.charWidth;
    hex.fixedLineHeight = c.lineHeight;
    hex.setClientSize(69 * c.charWidth + 20, 400);
    hex.applyMetrics();
    paintRows();
    const int32_t x = digitX(0, 0) + 3;
    // The line sits at the bottom of its row: count upwards from the row's
    // last pixel.
    EXPECT_EQ(runLength(canvas, {x, c.lineHeight - 1}, 0, -1, C(ciHorzLines)), c.h);
    // The group line stands in the middle of the group cell after byte 1.
    const int32_t group = digitX(1, 1) + c.charWidth;
    EXPECT_EQ(runLength(canvas, {group + c.charWidth / 2, 3}, 1, 0, C(ciVertLines)), c.v);
    EXPECT_EQ(name(canvas.backgroundAt(group + c.charWidth / 2 - 1, 3)), "DigitBackground");
    // The separator straddles the border between the address and digit
    // columns, down through every row and line.
    const int32_t border = 11 * c.charWidth;
    for (int32_t y : {3, c.lineHeight - 1, 390}) {
      EXPECT_EQ(runLength(canvas, {border - c.p, y}, 1, 0, C(ciSeparators)), 2 * c.p) << "y " << y;
    }
  }
}

TEST_F(Paint, LineColoursUnderCells) {
  hex.setState("00 11 2[2 33 ]44");
  hex.setDrawStyles(hex.drawStyles() | DrawStyles{edHorzLines});
  paintRows();
  const int32_t lineY = hex.lineHeight() - 1;
  auto lineAt = [&](int32_t x) { return name(canvas.backgroundAt(x, lineY)); };
  EXPECT_EQ(lineAt(digitX(0, 0) + 3), "HorzLines");
  EXPECT_EQ(lineAt(digitX(2, 0) + 3), "HorzLines");
  EXPECT_EQ(lineAt(digitX(2, 1) + 3), "LinesHighLight");
  EXPECT_EQ(lineAt(digitX(3, 1) + 3), "LinesHighLight");
  EXPECT_EQ(lineAt(digitX(3, 1) + 13), "HorzLines");  // the group cell's line keeps the plain colour
  EXPECT_EQ(lineAt(textX(2) + 3), "LinesHighLight");
  EXPECT_EQ(lineAt(textX(4) + 3), "HorzLines");
  EXPECT_EQ(lineAt(20), "LinesHighLight");  // a marked address
  // The append position (index 5) has its line; the group cell after it
  // only its left half; the empty cells and the short row's gap none.
  EXPECT_EQ(lineAt(digitX(5, 1) + 3), "HorzLines");
  EXPECT_EQ(lineAt(digitX(5, 1) + 13), "HorzLines");
  EXPECT_EQ(lineAt(digitX(5, 1) + 17), "DigitBackground");
  EXPECT_EQ(lineAt(digitX(6, 0) + 3), "DigitBackground");
  EXPECT_EQ(lineAt(digitX(15, 1) + 13), "DigitBackground");
  EXPECT_EQ(lineAt(textX(6) + 3), "TextBackground");
}

TEST_F(Paint, AreasBelowAndBesideTheRows) {
  hex.setBytes(std::string(40, 'x'));  // three rows in a client of twenty
  focus();
  paintRows();
  EXPECT_EQ(name(canvas.backgroundAt(50, 390)), "AddressBackground");
  EXPECT_EQ(name(canvas.backgroundAt(300, 390)), "DigitBackground");
  EXPECT_EQ(name(canvas.backgroundAt(600, 390)), "TextBackground");
  EXPECT_EQ(name(canvas.backgroundAt(700, 10)), "Background");
  EXPECT_EQ(name(canvas.backgroundAt(799, 399)), "Background");
  EXPECT_EQ(name(canvas.backgroundAt(110, 390)), "Separators");
  EXPECT_EQ(name(canvas.backgroundAt(520, 10)), "Separators");

  // Without separators the gap cells belong to their columns entirely.
  hex.setDrawStyles(hex.drawStyles() & ~DrawStyles{edSeparators});
  paintRows();
  EXPECT_EQ(name(canvas.backgroundAt(109, 10)), "AddressBackground");
  EXPECT_EQ(name(canvas.backgroundAt(110, 10)), "DigitBackground");
  EXPECT_EQ(name(canvas.backgroundAt(109, 390)), "AddressBackground");
  EXPECT_EQ(name(canvas.backgroundAt(519, 10)), "DigitBackground");
  EXPECT_EQ(name(canvas.backgroundAt(520, 10)), "TextBackground");
}

// The control paints every pixel itself (there is no background erase).
TEST_F(Paint, EveryPixelOfTheClientAreaIsPainted) {
  struct {
    const char* name;
    DrawStyles add, remove;
    int32_t lineSize, grouping, leftChar, bytes;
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
    SCOPED_TRACE(c.name);
    TestHexEditor h(800, 390);  // a partly visible last row
    h.fixedLineHeight = 26;     // lines two pixels thick
    h.applyMetrics();
    h.setDrawStyles((h.drawStyles() | c.add) & ~c.remove);
    h.setLineSize(c.lineSize);
    h.setDigitGrouping(c.grouping);
    if (c.bytes > 0) h.setBytes(std::string(size_t(c.bytes), 'x'));
    h.setLeftChar(c.leftChar);
    PaintRecordingCanvas rec;
    rec.font().assign(h.viewFont());
    RowPaintData pd;
    pd.canvas = &rec;
    pd.paintRect = {0, 0, h.clientWidth(), h.clientHeight()};
    pd.bottomLine = h.clientHeight() / h.lineHeight();
    pd.leftChar = h.leftChar();
    pd.charWidth = h.charWidth();
    pd.lineHeight = h.lineHeight();
    h.paintLines(pd);
    const auto holes = rec.holes(pd.paintRect);
    EXPECT_EQ(holes.count, 0) << "first at (" << holes.first.x() << ", " << holes.first.y() << ")";
  }
}

// A failing canvas leaves the colour set's mode as it was.
TEST_F(Paint, ColourModeIsRestoredWhenPaintingFails) {
  hex.setBytes("abc");
  hex.setEnabled(false);
  canvas.failAt = 5;
  EXPECT_THROW(paintRows(), std::runtime_error);
  EXPECT_EQ(hex.colors().colorMode, ecmNormal);
  EXPECT_TRUE(hex.colors().singleBackground == false);
}

// Palette roles are looked up in the control's own palette, and a faded
// colour made from one follows a change of that palette.
TEST_F(Paint, PaletteRolesComeFromTheControlsPalette) {
  hex.setState("00 11 |");
  hex.colors().setDigitBackground(QPalette::Base);
  hex.setEnabled(false);
  hex.setDisabledDrawStyle(eddFaded);
  for (const QColor base : {QColor(0x20, 0x40, 0x60), QColor(0x80, 0x10, 0x00)}) {
    QPalette pal = hex.palette();
    pal.setColor(QPalette::Active, QPalette::Base, base);
    hex.setPalette(pal);
    QApplication::processEvents();
    const QImage shot = hex.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(digitX(1, 0) + 1, 1), lightenColor(base, lmOfRemainder, 0.5f));
  }
}

// The screen paint handler paints the rows through the real canvas.
TEST_F(Paint, ScreenShowsTheRows) {
  hex.setState("00 [11 22] 33");
  focus();
  QApplication::processEvents();
  const QImage shot = hex.viewport()->grab().toImage();
  auto pixel = [&](int32_t x, int32_t y) { return shot.pixelColor(x, y); };
  EXPECT_EQ(name(pixel(digitX(1, 0) + 1, 1)), "SelBackgroundFocused");
  EXPECT_EQ(name(pixel(textX(2) + 1, 1)), "SelBackground");
  EXPECT_EQ(name(pixel(digitX(0, 0) + 1, 1)), "DigitBackground");
  EXPECT_EQ(name(pixel(750, 390)), "Background");
  // Some ink in the cell of the digit '1'.
  int ink = 0;
  for (int y = 0; y < hex.lineHeight(); ++y) {
    for (int x = digitX(1, 0); x < digitX(1, 1); ++x) ink += pixel(x, y) != C(ciSelBackgroundFocused);
  }
  EXPECT_GT(ink, 0);
}

}  // namespace
