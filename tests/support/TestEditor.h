#pragma once
// Fixtures for editor tests: a control with fixed cell metrics and a small
// markup that shows bytes, caret and selection.
//
// Markup: bytes as pairs of hexadecimal digits separated by blanks; "[" marks
// the anchor (SelStart), "]" the caret (SelEnd), "|" both at once (no
// selection). A marker between the two digits of a byte stands on its low
// digit: "0A [1B 2C] 3D", "0A 1|B", "0A 1B|" (caret at the append position).

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "editor/HexView.h"
#include "support/ColorPrinter.h"

struct TEditorState {
  std::string Bytes;
  TKHexEditorSelection SelStart;
  TKHexEditorSelection SelEnd;
  friend bool operator==(const TEditorState&, const TEditorState&) = default;
};

// Raises std::invalid_argument on malformed markup.
TEditorState ParseMarkup(std::string_view markup);
std::string RenderMarkup(const TEditorState& state);
void PrintTo(const TEditorState& state, std::ostream* os);

// "0A 1B" -> the two bytes; blanks are ignored.
std::string HexBytes(std::string_view hex);

class TTestHexEditor : public HexView {
 public:
  // A shown control with no border and no scroll bars whose client area is
  // exactly clientWidth x clientHeight; cells are 10 x 20 pixels.
  explicit TTestHexEditor(int clientWidth = 800, int clientHeight = 400, QWidget* parent = nullptr);

  void UpdateCharMetrics() override;
  int32_t FixedCharWidth = 10;
  int32_t FixedLineHeight = 20;
  int32_t FixedCharExtra = 0;
  // Re-applies the fixed metrics after they were changed.
  void ApplyMetrics();
  void SetClientSize(int clientWidth, int clientHeight);

  // Loads the markup's bytes and sets the selection it shows (no undo record).
  void SetState(std::string_view markup);
  TEditorState State() const;
  void SetBytes(const std::string& bytes);
  std::string Bytes() const;

  // Test access to protected state.
  TKHexEditorStates& StatesRef() { return FStates; }
  void SetTopLine(int32_t v) { FTopLine = v; }
  void SetLeftChar(int32_t v) { FLeftChar = v; }
  void SetRawSelection(TKHexEditorSelection start, TKHexEditorSelection end) {
    FSelStart = start;
    FSelEnd = end;
  }
  // Takes a zero-filled buffer of the given size without copying into it, so
  // that a 2 GiB buffer costs address space only; caret and selection go to
  // {0, 0}.
  void AdoptZeroBuffer(int32_t size);
};

// Gives the widget's window the activation and the widget the focus, as a
// click would; returns whether it has the focus.
bool GiveFocus(QWidget* widget);
