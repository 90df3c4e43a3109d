/*
 * Test support for the hex editor: a text markup for bytes, caret and selection, and a HexView
 * subclass with fixed cell metrics. parseMarkup turns markup into an EditorState, and renderMarkup
 * turns one back, which PrintTo uses for test failure output. setState parses markup, loads its
 * bytes and writes the selection into the view. state() reads the bytes and selection back for
 * comparison.
 */
#include "support/TestEditor.h"

#include <cstring>
#include <stdexcept>

#include <QApplication>
#include <QTest>

#include "platform/Memory.h"

namespace {

// Returns -1 for any non-hexadecimal character, which parseMarkup reports as a bad character.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string sel(const HexPosition& s) { return "{" + std::to_string(s.index) + ", " + std::to_string(s.digit) + "}"; }

}  // namespace

EditorState parseMarkup(std::string_view markup) {
  EditorState st;
  bool haveStart = false, haveEnd = false, haveBar = false;
  int pendingHigh = -1;
  // While a high digit is pending, a marker stands on that byte's low digit. In "0A 1|B", '|'
  // comes after '1' with one byte stored, giving {1, 1}. Otherwise the marker stands at {size, 0},
  // the next byte's high digit.
  auto position = [&]() -> HexPosition {
    const int32_t index = int32_t(st.bytes.size());
    return pendingHigh >= 0 ? HexPosition{index, 1} : HexPosition{index, 0};
  };
  for (char c : markup) {
    // A blank between the two digits of one byte is rejected, so bytes must be whole pairs.
    if (c == ' ' || c == '\t') {
      if (pendingHigh >= 0) throw std::invalid_argument("odd digit in markup");
      continue;
    }
    if (c == '[') {
      st.selStart = position();
      haveStart = true;
    } else if (c == ']') {
      st.selEnd = position();
      haveEnd = true;
    } else if (c == '|') {
      st.selStart = st.selEnd = position();
      haveBar = true;
    } else {
      const int v = hexValue(c);
      if (v < 0) throw std::invalid_argument(std::string("bad character in markup: ") + c);
      if (pendingHigh < 0) {
        pendingHigh = v;
      } else {
        // The high and low digits combine into one byte, so "1B" gives 1*16 + 11 = 27.
        st.bytes.push_back(char(pendingHigh * 16 + v));
        pendingHigh = -1;
      }
    }
  }
  if (pendingHigh >= 0) throw std::invalid_argument("odd digit at the end of markup");
  if (haveBar && (haveStart || haveEnd)) throw std::invalid_argument("'|' mixed with '[' or ']'");
  // With no markers at all, selStart and selEnd keep their default values.
  if (haveStart != haveEnd) throw std::invalid_argument("'[' needs ']'");
  return st;
}

std::string renderMarkup(const EditorState& st) {
  static const char* digits = "0123456789ABCDEF";
  // A collapsed selection prints only '|', at selEnd.
  const bool collapsed = st.selStart == st.selEnd;
  auto markers = [&](HexPosition at) {
    std::string m;
    if (collapsed) {
      if (st.selEnd == at) m += '|';
    } else {
      if (st.selStart == at) m += '[';
      if (st.selEnd == at) m += ']';
    }
    return m;
  };
  std::string out;
  const int32_t n = int32_t(st.bytes.size());
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0) out += ' ';
    const uint8_t b = uint8_t(st.bytes[size_t(i)]);
    out += markers({i, 0});
    out += digits[b >> 4];
    out += markers({i, 1});
    out += digits[b & 15];
  }
  // The append position {n, 0} has no digit after it, so its marker goes after the last byte, as
  // in "0A 1B|".
  const std::string tail = markers({n, 0});
  if (!tail.empty()) {
    if (n > 0) out += ' ';
    out += tail;
  }
  // Positions outside the buffer are shown plainly.
  auto outside = [&](const HexPosition& s) {
    // Digit 1 at index n is outside, because the append position has only digit 0.
    return s.index < 0 || s.index > n || s.digit < 0 || s.digit > 1 || (s.index == n && s.digit != 0);
  };
  if (outside(st.selStart) || outside(st.selEnd)) {
    out += "  (SelStart " + sel(st.selStart) + ", SelEnd " + sel(st.selEnd) + ")";
  }
  return out;
}

void PrintTo(const EditorState& state, std::ostream* os) { *os << '"' << renderMarkup(state) << '"'; }

std::string hexBytes(std::string_view hex) { return parseMarkup(hex).bytes; }

TestHexEditor::TestHexEditor(int clientWidth, int clientHeight, QWidget* parent) : HexView(parent) {
  setFrame(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  applyMetrics();
  setClientSize(clientWidth, clientHeight);
}

void TestHexEditor::updateCharMetrics() {
  m_charWidth = fixedCharWidth;
  m_lineHeight = fixedLineHeight;
  m_charExtra = fixedCharExtra;
}

void TestHexEditor::applyMetrics() {
  updateCharMetrics();
  updateScrollRange();
}

void TestHexEditor::setClientSize(int clientWidth, int clientHeight) {
  resize(clientWidth, clientHeight);
  // The control is shown so that its viewport is laid out for the new size.
  if (!isVisible()) show();
  // Let the scroll area lay out its viewport for the new size.
  QApplication::sendPostedEvents();
  // If layout leaves the viewport at a different size, it is forced to the exact client size that
  // tests compute with.
  if (viewport()->width() != clientWidth || viewport()->height() != clientHeight) {
    viewport()->resize(clientWidth, clientHeight);
  }
  updateScrollRange();
}

void TestHexEditor::adoptZeroBuffer(int64_t size) {
  document()->setZeroes(size);
  m_selStart = m_selEnd = {0, 0};
  updateScrollRange();
}

void TestHexEditor::setBytes(const std::string& bytes) {
  setData({reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size())});
}

std::string TestHexEditor::bytes() const { return document()->byteString(0, dataSize()); }

void TestHexEditor::setState(std::string_view markup) {
  const EditorState st = parseMarkup(markup);
  // Empty markup clears the control instead of loading zero bytes.
  if (st.bytes.empty()) {
    clear();
  } else {
    setBytes(st.bytes);
  }
  // The selection is written raw, without checks against the buffer.
  m_selStart = st.selStart;
  m_selEnd = st.selEnd;
  updateSelection(false, true);
  invalidate();
}

EditorState TestHexEditor::state() const { return {bytes(), selStart(), selEnd()}; }

bool giveFocus(QWidget* widget) {
  QWidget* window = widget->window();
  if (!window->isVisible()) window->show();
  QApplication::setActiveWindow(window);
  window->activateWindow();
  widget->setFocus(Qt::OtherFocusReason);
  // Pending events are processed so that activation and focus take effect before hasFocus is
  // checked.
  QApplication::processEvents();
  return widget->hasFocus();
}
