#pragma once
// The geometry of one row: which columns it has, how wide each is in
// character cells, where every byte's cells lie and which position a point
// hits. A plain value; the view's hit-testing and caret, the screen painter
// and the page painter all take their columns from it, so the rows on the
// screen and on paper can't disagree.
//
// A row is, left to right: the address, a separator, the digit column
// (a separator cell before and after it) and the text column (a separator
// before it); a separator exists only between two columns that are shown.
// Digits come in groups of grouping bytes, one blank cell between groups.

#include <QFlags>
#include <QtGlobal>

// The part of a row a position belongs to (the values the editor stores).
enum class HexArea : quint8 { None, Address, Digits, Text };

class RowGeometry {
 public:
  enum class Column : quint8 { Address = 1, Digits = 2, Text = 4 };
  Q_DECLARE_FLAGS(Columns, Column)

  // Where a point lands: a byte offset (-1 for none), its digit and area.
  struct Hit {
    qint64 offset = -1;
    int digit = 0;
    HexArea area = HexArea::None;
    friend bool operator==(const Hit&, const Hit&) = default;
  };

  RowGeometry() = default;
  // addressChars: the cells of the address with its prefix; separator: the
  // cells of each separator; cellWidth: pixels per cell (at least 1).
  RowGeometry(Columns columns, int bytesPerRow, int grouping, int addressChars, int separator, int cellWidth);

  Columns columns() const { return m_columns; }
  bool has(Column c) const { return m_columns.testFlag(c); }
  int bytesPerRow() const { return m_bytesPerRow; }
  int grouping() const { return m_grouping; }
  int cellWidth() const { return m_cellWidth; }
  // The same row with another cell width (a page's cells).
  RowGeometry withCellWidth(int cellWidth) const;
  // The same row with another number of bytes (a shorter printed row).
  RowGeometry withBytesPerRow(int bytesPerRow) const;

  // Widths in cells.
  int addressWidth() const { return m_addressWidth; }
  int addressSeparator() const { return m_addressSep; }
  int digitsWidth() const { return m_digitsWidth; }
  int digitsSeparatorBefore() const { return m_digitsSepBefore; }
  int digitsSeparatorAfter() const { return m_digitsSepAfter; }
  int textWidth() const { return m_textWidth; }
  int textSeparator() const { return m_textSep; }
  int totalWidth() const { return m_totalWidth; }

  // Left edges in cells from the row's start: of each column with the
  // separators before it, and of its first byte cell.
  int digitsLeft() const { return m_addressWidth + m_addressSep; }
  int digitCellsLeft() const { return digitsLeft() + m_digitsSepBefore; }
  int textLeft() const { return digitCellsLeft() + m_digitsWidth + m_digitsSepAfter; }
  int textCellsLeft() const { return textLeft() + m_textSep; }
  // The first digit cell of byte column i (0 .. bytesPerRow - 1), in cells.
  int digitCell(int i) const { return digitCellsLeft() + (i / m_grouping) * (2 * m_grouping + 1) + (i % m_grouping) * 2; }
  // Whether a blank group cell follows byte column i.
  bool gapAfter(int i) const { return i < m_bytesPerRow - 1 && (i + 1) % m_grouping == 0; }

  // Rows for size bytes and the append position after them (0 when no
  // column is shown).
  qint64 rowCount(qint64 size) const;

  // The cell, from the row's start, where the caret stands for byte column
  // i and digit in area (an area whose column is hidden: the first cell
  // after the address).
  int caretCell(HexArea area, int i, int digit) const;

  // Hit-testing x pixels from the row's start (scrolling included) in the
  // row that starts at rowStart, of data holding size bytes. With lock at
  // None, the area under the point wins and a point outside every column
  // hits nothing. With lock at an area (dragging), only that area answers:
  // left of it the row's start, right of it the next row's start.
  Hit hitTest(qint64 x, qint64 rowStart, qint64 size, HexArea lock = HexArea::None) const;

  friend bool operator==(const RowGeometry&, const RowGeometry&) = default;

 private:
  void measure();

  Columns m_columns;
  int m_bytesPerRow = 16;
  int m_grouping = 2;
  int m_addressChars = 10;
  int m_separator = 1;
  int m_cellWidth = 1;

  int m_addressWidth = 0;
  int m_addressSep = 0;
  int m_digitsWidth = 0;
  int m_digitsSepBefore = 0;
  int m_digitsSepAfter = 0;
  int m_textWidth = 0;
  int m_textSep = 0;
  int m_totalWidth = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RowGeometry::Columns)
