#pragma once
// A canvas that keeps a list of what was drawn, so that tests can ask which
// colours and which character a pixel ended up with, without fonts or
// anti-aliasing in the way. Given a painter it also draws through.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Canvas.h"

class TPaintRecordingCanvas : public TCanvas {
 public:
  struct TOp {
    enum TKind : uint8_t { opFill, opText };
    TKind Kind = opFill;
    TRect Rect;
    // Text: character k starts at X + k * Pitch; Pitch is 0 for text placed
    // by the font's advances (TextRect, TextOut), whose characters are not
    // told apart.
    int32_t X = 0, Y = 0, Pitch = 0;
    std::string Text;
    QColor Brush;
    QColor FontColor;
    bool Opaque = true;
    int32_t CharExtra = 0;
  };

  // What a pixel shows: the background left by the last fill or opaque text
  // over it, and the character whose cell holds it, when the last thing
  // drawn there is text placed on cells.
  struct TPixel {
    QColor Background;
    std::optional<char> Char;
    QColor TextColor;
  };

  explicit TPaintRecordingCanvas(QPainter* painter = nullptr) : TCanvas(painter) {}

  void FillRect(const TRect& rect) override;
  void TextRect(const TRect& rect, int32_t x, int32_t y, std::string_view text) override;
  void CellTextRect(const TRect& rect, int32_t x, int32_t y, int32_t pitch, std::string_view text) override;
  void TextOut(int32_t x, int32_t y, std::string_view text) override;

  std::vector<TOp> Ops;
  void Clear() { Ops.clear(); }

  // Nothing when no fill or opaque text covers the pixel.
  std::optional<TPixel> At(int32_t x, int32_t y) const;
  std::optional<QColor> BackgroundAt(int32_t x, int32_t y) const;
  // Pixels of the area that nothing covers: the count and the first one.
  struct THoles {
    int64_t Count = 0;
    QPoint First;
  };
  THoles Holes(const TRect& area) const;
  // Text ops whose rectangle holds the point (last first).
  const TOp* TextAt(int32_t x, int32_t y) const;

  // Fails the op with this number (0-based) by throwing std::runtime_error,
  // to check what painting leaves behind after an error; -1 never fails.
  int64_t FailAt = -1;

 private:
  void RecordText(const TRect& rect, int32_t x, int32_t y, int32_t pitch, std::string_view text);
  void Record(TOp op);
};
