// Painting the rows: a painter per column (address, digits, text) with the
// selection, the inactive caret, the lines and the column separators, then
// the areas below and beside the rows. The screen, the printer and the
// preview all paint through paintLines; every column position comes from
// the row geometry.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <QScopedValueRollback>

#include "editor/HexView.h"
#include "editor/HexViewDigits.h"
#include "platform/Errors.h"
#include "storage/StorageErrors.h"

namespace {

// What the column painters of one paint share: the canvas, the geometry,
// the colours looked up once, the bytes, the selection and the line widths.
struct RowPaint {
  Canvas& C;
  const RowGeometry& g;
  const QColor* col;
  // The bytes of the row being painted, read from the document for it.
  std::vector<uint8_t> rowBytes{};
  int64_t rowStart = 0;
  // False when the file under the document could not give the row's bytes
  // (another program made it shorter): they show as question marks.
  bool readable = true;
  int64_t size = 0;
  int32_t CW = 0;
  int32_t h = 0;  // the horizontal line under a row
  int32_t v = 0;  // the vertical line in a group gap
  int32_t p = 0;  // a column separator
  bool live = false;
  // The inactive caret is painted (not while printing, not with a caret).
  bool caret = false;
  bool printUnselected = false;
  HexPosition lo{}, hi{};
  // The ends as they are (the caret is the moving end).
  int64_t selStart = 0;
  HexPosition selEnd{};
  EditArea editArea = eaNone;
  bool focused = false;

  uint8_t byte(int64_t p) const { return rowBytes[size_t(p - rowStart)]; }

  void fill(int32_t left, int32_t top, int32_t right, int32_t bottom, const QColor& color) const {
    C.setBrushColor(color);
    C.fillRect({left, top, right, bottom});
  }
  void text(const Rect& cell, int32_t y, std::string_view t, const QColor& fg, const QColor& bg) const {
    C.font().setColor(fg);
    C.setBrushColor(bg);
    C.cellTextRect(cell, cell.left, y, CW, t);
  }

  // A digit or character cell: selected, under the inactive caret, or
  // plain (hidden when printing only the selection).
  struct CellColors {
    QColor fg, bg, line;
  };
  CellColors cellColors(bool inSel, bool isCaret, bool focusedArea, const QColor& plainText, const QColor& back) const {
    if (live && inSel)
      return {col[isCaret       ? ciInactiveCaretSelText
                  : focusedArea ? ciSelTextFocused
                                : ciSelText],
              col[isCaret       ? ciInactiveCaretSelBackground
                  : focusedArea ? ciSelBackgroundFocused
                                : ciSelBackground],
              col[ciLinesHighLight]};
    if (isCaret) return {col[ciInactiveCaretText], col[ciInactiveCaretBackground], col[ciHorzLines]};
    return {live || printUnselected || inSel ? plainText : back, back, col[ciHorzLines]};
  }
};

// One row on the canvas: its top, the bottom of its cells (above the
// horizontal line), the text's top and the offset of its first byte.
struct Row {
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t textY = 0;
  int64_t start = 0;

  void lineUnder(const RowPaint& rp, const Rect& cell, const QColor& color) const {
    if (rp.h > 0) rp.fill(cell.left, bottom, cell.right, bottom + rp.h, color);
  }
};

// The address with its prefix; numbers wrap at base ^ digits.
class AddressColumn {
 public:
  AddressColumn(const std::string& prefix, int32_t digits, bool hex)
      : m_prefix(prefix), m_digits(digits), m_base(hex ? 16 : 10) {
    for (int32_t i = 0; i < m_digits; ++i) m_modulus *= m_base;
    m_text.reserve(m_prefix.size() + size_t(m_digits));
  }

  // Paints the address of a row from X on; returns where the next column
  // begins.
  int32_t paintRow(const RowPaint& rp, const Row& row, int32_t x) {
    const QColor* col = rp.col;
    const int64_t s = row.start;
    QColor line = col[ciHorzLines], fg = col[ciAddressText], bg = col[ciAddressBackground];
    const bool selNotEmpty = rp.lo.index != rp.hi.index || rp.lo.digit != rp.hi.digit;
    if (rp.live && selNotEmpty && s + rp.g.bytesPerRow() - 1 >= rp.lo.index && s < rp.hi.index) {
      line = col[ciLinesHighLight];
      const bool focusedArea = rp.editArea == eaAddress && rp.focused;
      fg = col[focusedArea ? ciSelTextFocused : ciSelText];
      bg = col[focusedArea ? ciSelBackgroundFocused : ciSelBackground];
    }
    m_text = m_prefix;
    const size_t at = m_text.size();
    m_text.resize(at + size_t(m_digits));
    int64_t n = s % m_modulus;
    for (int32_t k = m_digits; k-- > 0;) {
      m_text[at + size_t(k)] = hexDigits[n % m_base];
      n /= m_base;
    }
    const int32_t CW = rp.CW;
    const Rect cell{x, row.top, x + rp.g.addressWidth() * CW, row.bottom};
    rp.text(cell, row.textY, m_text, fg, bg);
    row.lineUnder(rp, cell, line);
    x = cell.right;
    if (rp.g.addressSeparator() > 0) {
      const int32_t right = x + rp.g.addressSeparator() * CW;
      rp.fill(x, row.top, right - rp.p, row.bottom, col[ciAddressBackground]);
      if (rp.h > 0) rp.fill(x, row.bottom, right - rp.p, row.bottom + rp.h, col[ciHorzLines]);
      x = right;
    }
    return x;
  }

 private:
  const std::string& m_prefix;
  int32_t m_digits;
  int64_t m_base;
  int64_t m_modulus = 1;
  std::string m_text;
};

// Two hexadecimal digits a byte in groups; the caret's byte and the
// selection's ends are painted a digit at a time.
int32_t paintDigitsRow(const RowPaint& rp, const Row& row, int32_t x) {
  const QColor* col = rp.col;
  const RowGeometry& g = rp.g;
  const int32_t CW = rp.CW;
  const int32_t half = CW / 2;
  const int32_t h = rp.h;
  const int32_t lineSize = g.bytesPerRow();
  const int64_t s = row.start;
  if (g.digitsSeparatorBefore() > 0) {
    const int32_t right = x + g.digitsSeparatorBefore() * CW;
    rp.fill(x + rp.p, row.top, right, row.bottom, col[ciDigitBackground]);
    if (h > 0) rp.fill(x + rp.p, row.bottom, right, row.bottom + h, col[ciHorzLines]);
    x = right;
  }
  const bool focusedArea = rp.editArea == eaDigits && rp.focused;
  for (int32_t i = 0; i < lineSize; ++i) {
    const int64_t p = s + i;
    const bool gap = g.gapAfter(i);
    if (p > rp.size) {
      rp.fill(x, row.top, x + 2 * CW + (gap ? CW : 0), row.bottom + h, col[ciDigitBackground]);
      x += 2 * CW + (gap ? CW : 0);
      continue;
    }
    const QColor& group = col[(i / g.grouping()) % 2 != 0 ? ciDigitTextOdd : ciDigitTextEven];
    char t[2] = {' ', ' '};
    if (p < rp.size) {
      t[0] = rp.readable ? hexDigits[rp.byte(p) >> 4] : '?';
      t[1] = rp.readable ? hexDigits[rp.byte(p) & 15] : '?';
    }
    if (p != rp.selStart && p != rp.selEnd.index) {
      const bool inSel = rp.lo.index <= p && p < rp.hi.index;
      const Rect cell{x, row.top, x + 2 * CW, row.bottom};
      const RowPaint::CellColors c = rp.cellColors(inSel, false, focusedArea, group, col[ciDigitBackground]);
      rp.text(cell, row.textY, {t, 2}, c.fg, c.bg);
      row.lineUnder(rp, cell, c.line);
    } else {
      const HexPosition lo = rp.lo, hi = rp.hi;
      for (int32_t d = 0; d < 2; ++d) {
        const Rect cell{x + d * CW, row.top, x + (d + 1) * CW, row.bottom};
        const bool inSel = lo.index == hi.index ? std::min(lo.digit, hi.digit) <= d && d < std::max(lo.digit, hi.digit)
                                                : (p == lo.index && d >= lo.digit) || (p == hi.index && d < hi.digit);
        const bool isCaret = rp.caret && p == rp.selEnd.index && d == rp.selEnd.digit;
        const RowPaint::CellColors c = rp.cellColors(inSel, isCaret, focusedArea, group, col[ciDigitBackground]);
        rp.text(cell, row.textY, {t + d, 1}, c.fg, c.bg);
        row.lineUnder(rp, cell, c.line);
      }
    }
    x += 2 * CW;
    if (gap) {
      rp.fill(x, row.top, x + CW, row.bottom, col[ciDigitBackground]);
      if (h > 0) {
        // After the append position the line stops in the middle of the
        // group cell; the rest of the strip keeps the background.
        const int32_t w = p < rp.size ? CW : half;
        rp.fill(x, row.bottom, x + w, row.bottom + h, col[ciHorzLines]);
        if (w < CW) rp.fill(x + w, row.bottom, x + CW, row.bottom + h, col[ciDigitBackground]);
      }
      if (rp.v > 0) rp.fill(x + half, row.top, x + half + rp.v, row.bottom, col[ciVertLines]);
      x += CW;
    }
  }
  if (g.digitsSeparatorAfter() > 0) {
    const int32_t right = x + g.digitsSeparatorAfter() * CW;
    rp.fill(x, row.top, right - rp.p, row.bottom, col[ciDigitBackground]);
    if (h > 0) {
      const bool fullRow = s + lineSize - 1 < rp.size;
      rp.fill(x, row.bottom, right - rp.p, row.bottom + h, col[fullRow ? ciHorzLines : ciDigitBackground]);
    }
    x = right;
  }
  return x;
}

// A character a byte, through the character mapping.
int32_t paintTextRow(const RowPaint& rp, const Row& row, int32_t x, const CharMapping& mapping) {
  const QColor* col = rp.col;
  const RowGeometry& g = rp.g;
  const int32_t CW = rp.CW;
  if (g.textSeparator() > 0) {
    const int32_t right = x + g.textSeparator() * CW;
    rp.fill(x + rp.p, row.top, right, row.bottom, col[ciTextBackground]);
    if (rp.h > 0) rp.fill(x + rp.p, row.bottom, right, row.bottom + rp.h, col[ciHorzLines]);
    x = right;
  }
  const bool focusedArea = rp.editArea == eaText && rp.focused;
  for (int32_t i = 0; i < g.bytesPerRow(); ++i, x += CW) {
    const int64_t p = row.start + i;
    if (p > rp.size) {
      rp.fill(x, row.top, x + CW, row.bottom + rp.h, col[ciTextBackground]);
      continue;
    }
    const bool inSel = rp.lo.index <= p && p < rp.hi.index;
    const bool isCaret = rp.caret && p == rp.selEnd.index;
    const RowPaint::CellColors c = rp.cellColors(inSel, isCaret, focusedArea, col[ciTextText], col[ciTextBackground]);
    const Rect cell{x, row.top, x + CW, row.bottom};
    if (p < rp.size) {
      rp.text(cell, row.textY, rp.readable ? std::string_view(&mapping[rp.byte(p)], 1) : "?", c.fg, c.bg);
    } else {
      rp.fill(cell.left, cell.top, cell.right, cell.bottom, c.bg);
    }
    row.lineUnder(rp, cell, c.line);
  }
  return x;
}

}  // namespace

void HexView::paintLines(const RowPaintData& PD) {
  if (!PD.canvas) return;
  Canvas& C = *PD.canvas;
  HexColors& colors = *m_colors;
  // The lookup mode is painting's own: it goes back also when painting
  // ends by an error.
  const QScopedValueRollback restoreMode(colors.colorMode);

  const int32_t lineSize = PD.lineSize > 0 ? PD.lineSize : m_lineSize;
  const RowGeometry g = rowLayout(lineSize);
  C.setCharExtra(PD.charExtra);
  C.setBrushStyle(Qt::SolidPattern);

  const int32_t CW = PD.charWidth;
  const int32_t LH = PD.lineHeight;
  if (CW <= 0 || LH <= 0) return;
  const bool drawAddress = m_drawStyles.testFlag(edAddress);
  const bool drawDigits = m_drawStyles.testFlag(edDigits);
  const bool drawText = m_drawStyles.testFlag(edText);
  const int32_t X0 = PD.paintRect.left - PD.leftChar * CW;
  const int32_t d = (LH - std::abs(C.font().height())) / 2;

  if (PD.printing) {
    colors.colorMode = PD.printColors ? ecmNormal : ecmBlackWhite;
  } else if (isEnabled() || m_disabledDrawStyle == eddNormal) {
    colors.colorMode = ecmNormal;
  } else {
    colors.colorMode = m_disabledDrawStyle == eddGrayed ? ecmGrayed : ecmFaded;
  }
  colors.singleBackground = m_drawStyles.testFlag(edSingleBackground);
  // The answers cannot change while the rows are painted; palette roles are
  // looked up in the control's palette now.
  const QPalette pal = palette();
  QColor col[HexColorCount];
  for (int i = 0; i < HexColorCount; ++i) col[i] = colors.getColor(i).resolved(pal);

  RowPaint rp{C, g, col};
  rp.size = dataSize();
  rp.rowBytes.resize(size_t(lineSize));
  rp.CW = CW;
  rp.h = m_drawStyles.testFlag(edHorzLines) ? std::max(1, LH / 25) : 0;
  rp.v = m_drawStyles.testFlag(edVertLines) ? std::max(1, CW / 20) : 0;
  rp.p = m_drawStyles.testFlag(edSeparators) ? std::max(1, CW / 20) : 0;
  rp.live = !PD.printing;
  rp.caret = !PD.printing && !m_states.testFlag(esCaretCreated) && m_drawStyles.testFlag(edInactiveCaret);
  rp.printUnselected = PD.printUnselected;
  rp.lo = selLow();
  rp.hi = selHigh();
  rp.selStart = m_selStart.index;
  rp.selEnd = m_selEnd;
  rp.editArea = m_editArea;
  rp.focused = hasFocus();
  const int32_t h = rp.h;
  const int32_t p = rp.p;
  AddressColumn address(m_addressPrefix, addressDigits(), m_addressMode == eamHex);

  CanvasBatch batch(C);
  const int64_t firstRow = std::max<int64_t>(PD.topLine, 0);
  const int64_t lastRow = std::min(PD.bottomLine, divRoundUp64(dataSize() + 1, lineSize) - 1);
  int64_t firstTop = int64_t(PD.paintRect.top) + (int64_t(firstRow) - PD.topLine) * LH;
  int32_t rowTop = int32_t(std::clamp<int64_t>(firstTop, INT32_MIN, INT32_MAX));
  for (int64_t r = firstRow; r <= lastRow && rowTop <= INT32_MAX - 2 * LH; ++r, rowTop += LH) {
    const Row row{rowTop, rowTop + LH - h, rowTop + d, r * lineSize};
    rp.rowStart = row.start;
    rp.readable = true;
    if (row.start < rp.size) {
      try {
        m_document->read(row.start, {rp.rowBytes.data(), size_t(std::min<int64_t>(lineSize, rp.size - row.start))});
      } catch (const FileChangedError& e) {
        rp.readable = false;
        // Said once for the content, not at every paint.
        if (!m_readFailureShown) {
          m_readFailureShown = true;
          showErrorLater(e.message());
        }
      }
    }
    int32_t x = X0;
    if (drawAddress) x = address.paintRow(rp, row, x);
    if (drawDigits) x = paintDigitsRow(rp, row, x);
    if (drawText) paintTextRow(rp, row, x, m_charMapping);
  }

  // Below and beside the rows.
  const int32_t yb = PD.paintRect.bottom;
  const int32_t yt = rowTop;
  int32_t x = X0;
  if (drawAddress) {
    const int32_t right = x + (g.addressWidth() + g.addressSeparator()) * CW;
    const bool follows = drawDigits || drawText;
    if (yt < yb) rp.fill(x, yt, right - (follows ? p : 0), yb, col[ciAddressBackground]);
    if (p > 0 && follows) rp.fill(right - p, PD.paintRect.top, right + p, yb, col[ciSeparators]);
    x = right;
  }
  if (drawDigits) {
    const int32_t right = x + (g.digitsSeparatorBefore() + g.digitsWidth() + g.digitsSeparatorAfter()) * CW;
    if (yt < yb) {
      rp.fill(x + (drawAddress ? p : 0), yt, right - (drawText ? p : 0), yb, col[ciDigitBackground]);
    }
    if (p > 0 && drawText) rp.fill(right - p, PD.paintRect.top, right + p, yb, col[ciSeparators]);
    x = right;
  }
  if (drawText) {
    const int32_t right = x + (g.textSeparator() + g.textWidth()) * CW;
    if (yt < yb) rp.fill(x + (drawAddress || drawDigits ? p : 0), yt, right, yb, col[ciTextBackground]);
    x = right;
  }
  // On a page these would be the control's client coordinates, which mean
  // nothing there: a printed or previewed page keeps what lies beside the
  // rows.
  if (!PD.printing && x < clientWidth()) rp.fill(x, 0, clientWidth(), clientHeight(), col[ciBackground]);
}
