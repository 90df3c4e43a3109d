// Caret movement, selection and scroll commands.

#include <algorithm>
#include <climits>

#include "editor/HexView.h"

void HexView::MoveLeft() {
  if (FEditArea == eaDigits) {
    if (FSelEnd.Digit > 0) {
      --FSelEnd.Digit;
    } else if (FSelEnd.Index > 0) {
      FSelEnd.Digit = 1;
      --FSelEnd.Index;
    }
  } else {
    --FSelEnd.Index;
  }
}

void HexView::MoveRight() {
  if (FEditArea == eaDigits) {
    if (FSelEnd.Index < Size() && FSelEnd.Digit < 1) {
      ++FSelEnd.Digit;
    } else {
      FSelEnd.Digit = 0;
      ++FSelEnd.Index;
    }
  } else {
    ++FSelEnd.Index;
  }
}

void HexView::MoveCaretTo(int32_t Index, bool Extend) {
  if (FEditArea == eaNone) return;
  // Undone like a caret movement.
  UndoList().AddChange(ecrCaretPos, std::string(), false);
  FSelEnd = {std::clamp(Index, 0, Size()), 0};
  UpdateSelection(!Extend, false);
  // A far target comes to the middle of the view, as a found occurrence does.
  if (!CaretInView() && !scrollCenter()) UpdateSelection(false, true);
  Invalidate();
}

bool HexView::CmdMove(HexCommand Plain, bool Collapse, QPoint Point) {
  const int64_t lineSize = FLineSize;
  const int64_t index = FSelEnd.Index;
  const int64_t col = index % lineSize;
  const int64_t lineStart = index - col;
  // Row offsets can be far beyond 32 bits when the caret is out of view in a
  // large buffer; the result is clamped into the buffer (the common ending
  // would clamp it there anyway).
  auto moveTo = [this](int64_t newIndex) { FSelEnd.Index = int32_t(std::clamp<int64_t>(newIndex, 0, Size())); };
  // The top of the caret's row in the current area, in client pixels.
  auto rowY = [&]() { return SelToPoint64({FSelEnd.Index, 0}, FEditArea).Y; };

  switch (Plain) {
    case HexCommand::Left:
      MoveLeft();
      break;
    case HexCommand::Right:
      MoveRight();
      break;
    case HexCommand::Up:
      moveTo(index - lineSize);
      break;
    case HexCommand::Down:
      moveTo(index + lineSize);
      break;
    case HexCommand::LineStart:
      FSelEnd = {int32_t(lineStart), 0};
      break;
    case HexCommand::LineEnd:
      moveTo(lineStart + lineSize - 1);
      FSelEnd.Digit = 1;
      break;
    case HexCommand::PageUp: {
      const int64_t n = std::min<int64_t>(ClientHeight() / FLineHeight, index / lineSize);
      moveTo(index - n * lineSize);
      break;
    }
    case HexCommand::PageDown: {
      const int64_t n = std::min<int64_t>(ClientHeight() / FLineHeight, (Size() - index) / lineSize);
      moveTo(index + n * lineSize);
      break;
    }
    case HexCommand::PageLeft:
      moveTo(index - std::min<int64_t>(PageWidthBytes(), col));
      break;
    case HexCommand::PageRight:
      moveTo(index + std::min<int64_t>(PageWidthBytes(), lineSize - 1 - col));
      break;
    case HexCommand::PageTop:
      moveTo(index - (rowY() / FLineHeight) * lineSize);
      break;
    case HexCommand::PageBottom:
      moveTo(index + ((ClientHeight() - rowY()) / FLineHeight - 1) * lineSize);
      break;
    case HexCommand::EditorTop:
      FSelEnd = {0, 0};
      break;
    case HexCommand::EditorBottom:
      FSelEnd = {Size(), 0};
      break;
    case HexCommand::GotoPoint: {
      TKHexEditorSelection Sel;
      TKHexEditorArea Area = eaNone;
      PointToSel(Point, false, Sel, Area);
      if (Area == eaNone) return false;
      FSelEnd = Sel;
      // Repaints when the area changes: the selection's colours and the
      // inactive caret depend on it.
      SetEditArea(Area);
      break;
    }
    default:
      return true;
  }
  UpdateSelection(Collapse, true);
  return true;
}

void HexView::CmdScroll(HexCommand Command) {
  auto caretPoint = [this]() { return SelToPoint64(FSelEnd, FEditArea); };
  const int32_t col = FSelEnd.Index % FLineSize;
  switch (Command) {
    case HexCommand::ScrollUp:
    case HexCommand::ScrollDown: {
      const bool up = Command == HexCommand::ScrollUp;
      const TRect R = GetEditRect();
      const int64_t y = caretPoint().Y;
      // The caret would leave the view: take it along by one line.
      const bool takeCaret = FEditArea != eaNone && (up ? y >= R.Bottom - FLineHeight : y <= R.Top);
      if (takeCaret) {
        ScrollBy(0, up ? -1 : 1, false);
        FSelEnd.Index = ClampTo32(int64_t(FSelEnd.Index) + (up ? -FLineSize : FLineSize));
        UpdateSelection(true, false);
        Invalidate();
      } else {
        ScrollBy(0, up ? -1 : 1, true);
      }
      break;
    }
    case HexCommand::ScrollLeft: {
      if (FEditArea == eaNone) {
        ScrollBy(-1, 0, true);
        break;
      }
      // The area's first column stays in view.
      const int64_t firstX = SelToPoint64({0, 0}, FEditArea).X;
      if (firstX < GetEditRect().Right - FCharWidth) {
        ScrollBy(-1, 0, true);
        if (caretPoint().X >= GetEditRect().Right && (col > 0 || FSelEnd.Digit > 0)) moveLeft();
      }
      break;
    }
    case HexCommand::ScrollRight: {
      if (FEditArea == eaNone) {
        ScrollBy(1, 0, true);
        break;
      }
      // The area's last column stays in view.
      const int64_t lastX = SelToPoint64({FLineSize - 1, 1}, FEditArea).X;
      if (lastX > 0) {
        ScrollBy(1, 0, true);
        if (caretPoint().X < 0 && (col < FLineSize - 1 || FSelEnd.Digit < 1)) moveRight();
      }
      break;
    }
    case HexCommand::ScrollCenter: {
      const TPoint64 P = caretPoint();
      const int64_t dx = (P.X - ClientWidth() / 2) / FCharWidth;
      const int64_t dy = (P.Y - ClientHeight() / 2) / FLineHeight;
      ScrollBy(ClampTo32(dx), ClampTo32(dy), true);
      break;
    }
    default:
      break;
  }
}
