/*
 * Works out each column's width in cells from the columns shown, the bytes per row, the grouping
 * and the separator size, and maps between byte positions and cells. The constructor and
 * withBytesPerRow call measure, which fills the cached widths that the left-edge helpers,
 * caretCell and hitTest read. withCellWidth leaves those widths alone, because they are counted in
 * cells, not pixels. hitTest walks the columns left to right, turning pixels into cells with the
 * cell width, and returns the first area that both answers and contains the point.
 */
#include "editor/RowGeometry.h"

#include <algorithm>

// Bytes per row, grouping and cell width are clamped to at least 1, so the divisions in measure,
// rowCount and hitTest never divide by zero.
RowGeometry::RowGeometry(Columns columns, int bytesPerRow, int grouping, int addressChars, int separator,
                         int cellWidth)
    : m_columns(columns),
      m_bytesPerRow(std::max(bytesPerRow, 1)),
      m_grouping(std::max(grouping, 1)),
      m_addressChars(addressChars),
      m_separator(separator),
      m_cellWidth(std::max(cellWidth, 1)) {
  measure();
}

RowGeometry RowGeometry::withCellWidth(int cellWidth) const {
  RowGeometry g = *this;
  g.m_cellWidth = std::max(cellWidth, 1);
  return g;
}

RowGeometry RowGeometry::withBytesPerRow(int bytesPerRow) const {
  RowGeometry g = *this;
  g.m_bytesPerRow = std::max(bytesPerRow, 1);
  g.measure();
  return g;
}

void RowGeometry::measure() {
  const bool address = has(Column::Address);
  const bool digits = has(Column::Digits);
  const bool text = has(Column::Text);
  m_addressWidth = m_addressSep = m_digitsWidth = m_digitsSepBefore = m_digitsSepAfter = 0;
  m_textWidth = m_textSep = 0;
  if (address) {
    m_addressWidth = m_addressChars;
    if (digits || text) m_addressSep = m_separator;
  }
  if (digits) {
    // Two cells a byte and one between groups, none after the last group.
    m_digitsWidth = 2 * m_bytesPerRow + m_bytesPerRow / m_grouping;
    // Example: 16 bytes in groups of 2 give 32 + 8 cells, and since 16 % 2 is 0 the trailing gap
    // is dropped, for 39. Five bytes give 10 + 2 = 12, which already has no trailing gap.
    if (m_bytesPerRow % m_grouping == 0) m_digitsWidth -= 1;
    if (address) m_digitsSepBefore = m_separator;
    if (text) m_digitsSepAfter = m_separator;
  }
  if (text) {
    m_textWidth = m_bytesPerRow;
    if (address || digits) m_textSep = m_separator;
  }
  m_totalWidth = m_addressWidth + m_addressSep + m_digitsWidth + m_digitsSepBefore + m_digitsSepAfter +
                 m_textWidth + m_textSep;
}

qint64 RowGeometry::rowCount(qint64 size) const {
  if (!m_columns) return 0;
  // The append position takes a cell of its own.
  return (size + 1 + m_bytesPerRow - 1) / m_bytesPerRow;
}

int RowGeometry::caretCell(HexArea area, int i, int digit) const {
  switch (area) {
    case HexArea::Digits:
      if (has(Column::Digits)) return digitCell(i) + digit;
      break;
    case HexArea::Text:
      if (has(Column::Text)) return textCellsLeft() + i;
      break;
    case HexArea::Address:
      // The address has no caret cell of its own, so its caret stands on the first byte cell of
      // the digits, or else of the text.
      if (has(Column::Digits)) return digitCellsLeft();
      if (has(Column::Text)) return textCellsLeft();
      break;
    case HexArea::None:
      break;
  }
  return digitsLeft();
}

RowGeometry::Hit RowGeometry::hitTest(qint64 x, qint64 rowStart, qint64 size, HexArea lock) const {
  const qint64 cw = m_cellWidth;
  const qint64 half = cw / 2;
  const bool locked = lock != HexArea::None;
  Hit hit;
  hit.area = lock;
  // Whether an area answers at all: every area when free, the locked one
  // when dragging.
  auto answers = [&](HexArea area) { return !locked || lock == area; };
  // Dragging past a column's edge: the row's start, or the next row's.
  auto outside = [&](qint64 right) { hit.offset = rowStart + (x >= right ? m_bytesPerRow : 0); };

  qint64 left = 0;
  if (has(Column::Address)) {
    const qint64 right = left + qint64(m_addressWidth + m_addressSep) * cw;
    if (answers(HexArea::Address)) {
      if (x >= left && x < right) {
        hit = {rowStart, 0, HexArea::Address};
        return hit;
      }
      // While locked to the address, a point outside it still sets an offset, and the walk goes on
      // with the area staying the address.
      if (locked) outside(right);
    }
    left = right;
  }
  // A free point left of the current edge, such as a negative x, hits nothing.
  if (x < left && !locked) return hit;

  if (has(Column::Digits)) {
    const qint64 right = left + qint64(m_digitsSepBefore + m_digitsWidth + m_digitsSepAfter) * cw;
    if (answers(HexArea::Digits)) {
      if (x >= left && x < right) {
        qint64 cell = left + m_digitsSepBefore * cw;
        for (int i = 0; i < m_bytesPerRow; ++i) {
          const bool gap = gapAfter(i);
          // A group gap belongs half to each neighbour; the last byte takes
          // the separator after the column.
          qint64 cellRight = cell + 2 * cw;
          if (gap) {
            cellRight += half;
          } else if (i == m_bytesPerRow - 1) {
            cellRight += m_digitsSepAfter * cw;
          }
          if (x < cellRight) {
            // Rounds to the nearest digit edge: with a cell width of 8, x - cell = 5 gives (5 + 4)
            // / 8 = 1, the second digit, and 13 gives 2.
            const qint64 d = (std::max<qint64>(x - cell, 0) + half) / cw;
            qint64 offset = rowStart + i;
            qint64 digit = d;
            // The right half of the second digit is the next byte's start.
            if (d >= 2 && offset < size) {
              offset += 1;
              digit = 0;
            }
            // A free point past the data's end keeps the empty hit; a locked one keeps whatever
            // offset it lands on.
            if (offset <= size || locked) hit = {offset, int(digit), HexArea::Digits};
            return hit;
          }
          cell = cellRight + (gap ? half : 0);
        }
      } else if (locked) {
        outside(right);
      }
    }
    left = right;
    if (x < left && !locked) return hit;
  }

  if (has(Column::Text)) {
    const qint64 right = left + qint64(m_textSep + m_textWidth) * cw;
    if (answers(HexArea::Text)) {
      if (x >= left && x < right) {
        const qint64 into = std::max<qint64>(x - (left + m_textSep * cw), 0);
        // The append position's whole cell selects it; elsewhere the
        // nearer edge of a character.
        qint64 offset = rowStart;
        // Example with a cell width of 8: into = 12 gives (12 + 4) / 8 = 2, so rowStart + 2. Any
        // point in the append cell gives size.
        if (offset + into / cw == size) {
          offset = size;
        } else {
          offset += (into + half) / cw;
        }
        if (offset <= size || locked) hit = {offset, 0, HexArea::Text};
      } else if (locked) {
        outside(right);
      }
    }
  }
  return hit;
}
