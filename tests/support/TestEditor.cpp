#include "support/TestEditor.h"

#include <cstring>
#include <stdexcept>

#include <QApplication>
#include <QTest>

#include "platform/Memory.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Sel(const TKHexEditorSelection& s) {
  return "{" + std::to_string(s.Index) + ", " + std::to_string(s.Digit) + "}";
}

}  // namespace

TEditorState ParseMarkup(std::string_view markup) {
  TEditorState st;
  bool haveStart = false, haveEnd = false, haveBar = false;
  int pendingHigh = -1;
  auto position = [&]() -> TKHexEditorSelection {
    const int32_t index = int32_t(st.Bytes.size());
    return pendingHigh >= 0 ? TKHexEditorSelection{index, 1} : TKHexEditorSelection{index, 0};
  };
  for (char c : markup) {
    if (c == ' ' || c == '\t') {
      if (pendingHigh >= 0) throw std::invalid_argument("odd digit in markup");
      continue;
    }
    if (c == '[') {
      st.SelStart = position();
      haveStart = true;
    } else if (c == ']') {
      st.SelEnd = position();
      haveEnd = true;
    } else if (c == '|') {
      st.SelStart = st.SelEnd = position();
      haveBar = true;
    } else {
      const int v = HexValue(c);
      if (v < 0) throw std::invalid_argument(std::string("bad character in markup: ") + c);
      if (pendingHigh < 0) {
        pendingHigh = v;
      } else {
        st.Bytes.push_back(char(pendingHigh * 16 + v));
        pendingHigh = -1;
      }
    }
  }
  if (pendingHigh >= 0) throw std::invalid_argument("odd digit at the end of markup");
  if (haveBar && (haveStart || haveEnd)) throw std::invalid_argument("'|' mixed with '[' or ']'");
  if (haveStart != haveEnd) throw std::invalid_argument("'[' needs ']'");
  return st;
}

std::string RenderMarkup(const TEditorState& st) {
  static const char* digits = "0123456789ABCDEF";
  const bool collapsed = st.SelStart == st.SelEnd;
  auto markers = [&](TKHexEditorSelection at) {
    std::string m;
    if (collapsed) {
      if (st.SelEnd == at) m += '|';
    } else {
      if (st.SelStart == at) m += '[';
      if (st.SelEnd == at) m += ']';
    }
    return m;
  };
  std::string out;
  const int32_t n = int32_t(st.Bytes.size());
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0) out += ' ';
    const uint8_t b = uint8_t(st.Bytes[size_t(i)]);
    out += markers({i, 0});
    out += digits[b >> 4];
    out += markers({i, 1});
    out += digits[b & 15];
  }
  const std::string tail = markers({n, 0});
  if (!tail.empty()) {
    if (n > 0) out += ' ';
    out += tail;
  }
  // Positions outside the buffer are shown plainly.
  auto outside = [&](const TKHexEditorSelection& s) {
    return s.Index < 0 || s.Index > n || s.Digit < 0 || s.Digit > 1 || (s.Index == n && s.Digit != 0);
  };
  if (outside(st.SelStart) || outside(st.SelEnd)) {
    out += "  (SelStart " + Sel(st.SelStart) + ", SelEnd " + Sel(st.SelEnd) + ")";
  }
  return out;
}

void PrintTo(const TEditorState& state, std::ostream* os) { *os << '"' << RenderMarkup(state) << '"'; }

std::string HexBytes(std::string_view hex) { return ParseMarkup(hex).Bytes; }

TTestHexEditor::TTestHexEditor(int clientWidth, int clientHeight, QWidget* parent) : HexView(parent) {
  SetFrame(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ApplyMetrics();
  SetClientSize(clientWidth, clientHeight);
}

void TTestHexEditor::UpdateCharMetrics() {
  FCharWidth = FixedCharWidth;
  FLineHeight = FixedLineHeight;
  FCharExtra = FixedCharExtra;
}

void TTestHexEditor::ApplyMetrics() {
  UpdateCharMetrics();
  UpdateScrollRange();
}

void TTestHexEditor::SetClientSize(int clientWidth, int clientHeight) {
  resize(clientWidth, clientHeight);
  if (!isVisible()) show();
  // Let the scroll area lay out its viewport for the new size.
  QApplication::sendPostedEvents();
  if (viewport()->width() != clientWidth || viewport()->height() != clientHeight) {
    viewport()->resize(clientWidth, clientHeight);
  }
  UpdateScrollRange();
}

void TTestHexEditor::AdoptZeroBuffer(int32_t size) {
  document()->setZeroes(size);
  FSelStart = FSelEnd = {0, 0};
  UpdateScrollRange();
}

void TTestHexEditor::SetBytes(const std::string& bytes) {
  SetData({reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size())});
}

std::string TTestHexEditor::Bytes() const {
  if (!Buffer()) return {};
  return std::string(reinterpret_cast<const char*>(Buffer()), size_t(Size()));
}

void TTestHexEditor::SetState(std::string_view markup) {
  const TEditorState st = ParseMarkup(markup);
  if (st.Bytes.empty()) {
    Clear();
  } else {
    SetBytes(st.Bytes);
  }
  FSelStart = st.SelStart;
  FSelEnd = st.SelEnd;
  UpdateSelection(false, true);
  Invalidate();
}

TEditorState TTestHexEditor::State() const { return {Bytes(), SelStart(), SelEnd()}; }

bool GiveFocus(QWidget* widget) {
  QWidget* window = widget->window();
  if (!window->isVisible()) window->show();
  QApplication::setActiveWindow(window);
  window->activateWindow();
  widget->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  return widget->hasFocus();
}
