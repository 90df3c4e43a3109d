#pragma once
// Fixtures for editor tests: a control with fixed cell metrics and a small
// markup that shows bytes, caret and selection.
//
// Markup: bytes as pairs of hexadecimal digits separated by blanks; "[" marks
// the anchor (selStart), "]" the caret (selEnd), "|" both at once (no
// selection). A marker between the two digits of a byte stands on its low
// digit: "0A [1B 2C] 3D", "0A 1|B", "0A 1B|" (caret at the append position).

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "editor/HexView.h"
#include "support/ColorPrinter.h"

struct EditorState {
  std::string bytes;
  HexPosition selStart;
  HexPosition selEnd;
  friend bool operator==(const EditorState&, const EditorState&) = default;
};

// Raises std::invalid_argument on malformed markup.
EditorState parseMarkup(std::string_view markup);
std::string renderMarkup(const EditorState& state);
void PrintTo(const EditorState& state, std::ostream* os);

// "0A 1B" -> the two bytes; blanks are ignored.
std::string hexBytes(std::string_view hex);

class TestHexEditor : public HexView {
 public:
  // A shown control with no border and no scroll bars whose client area is
  // exactly clientWidth x clientHeight; cells are 10 x 20 pixels.
  explicit TestHexEditor(int clientWidth = 800, int clientHeight = 400, QWidget* parent = nullptr);

  void updateCharMetrics() override;
  int32_t fixedCharWidth = 10;
  int32_t fixedLineHeight = 20;
  int32_t fixedCharExtra = 0;
  // Re-applies the fixed metrics after they were changed.
  void applyMetrics();
  void setClientSize(int clientWidth, int clientHeight);

  // Loads the markup's bytes and sets the selection it shows (no undo record).
  void setState(std::string_view markup);
  EditorState state() const;
  void setBytes(const std::string& bytes);
  std::string bytes() const;

  // Test access to protected state.
  HexStates& statesRef() { return m_states; }
  void setTopLine(int32_t v) { m_topLine = v; }
  void setLeftChar(int32_t v) { m_leftChar = v; }
  void setRawSelection(HexPosition start, HexPosition end) {
    m_selStart = start;
    m_selEnd = end;
  }
  // Takes a zero-filled buffer of the given size without copying into it, so
  // that a 2 GiB buffer costs address space only; caret and selection go to
  // {0, 0}.
  void adoptZeroBuffer(int64_t size);
};

// Gives the widget's window the activation and the widget the focus, as a
// click would; returns whether it has the focus.
bool giveFocus(QWidget* widget);
