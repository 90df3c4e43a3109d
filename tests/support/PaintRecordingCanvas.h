#pragma once
// A canvas that keeps a list of what was drawn, so that tests can ask which
// colours and which character a pixel ended up with, without fonts or
// anti-aliasing in the way. Given a painter it also draws through.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Canvas.h"

class PaintRecordingCanvas : public Canvas {
 public:
  struct Op {
    enum TKind : uint8_t { opFill, opText };
    TKind Kind = opFill;
    Rect rect;
    // Text: character k starts at X + k * Pitch; Pitch is 0 for text placed
    // by the font's advances (textRect, textOut), whose characters are not
    // told apart.
    int32_t x = 0, y = 0, pitch = 0;
    std::string text;
    QColor brush;
    QColor fontColor;
    bool opaque = true;
    int32_t charExtra = 0;
  };

  // What a pixel shows: the background left by the last fill or opaque text
  // over it, and the character whose cell holds it, when the last thing
  // drawn there is text placed on cells.
  struct Pixel {
    QColor background;
    std::optional<char> character;
    QColor textColor;
  };

  explicit PaintRecordingCanvas(QPainter* painter = nullptr) : Canvas(painter) {}

  void fillRect(const Rect& rect) override;
  void textRect(const Rect& rect, int32_t x, int32_t y, std::string_view text) override;
  void cellTextRect(const Rect& rect, int32_t x, int32_t y, int32_t pitch, std::string_view text) override;
  void textOut(int32_t x, int32_t y, std::string_view text) override;

  std::vector<Op> ops;
  void clear() { ops.clear(); }

  // Nothing when no fill or opaque text covers the pixel.
  std::optional<Pixel> at(int32_t x, int32_t y) const;
  std::optional<QColor> backgroundAt(int32_t x, int32_t y) const;
  // Pixels of the area that nothing covers: the count and the first one.
  struct Holes {
    int64_t count = 0;
    QPoint first;
  };
  Holes holes(const Rect& area) const;
  // Text ops whose rectangle holds the point (last first).
  const Op* textAt(int32_t x, int32_t y) const;

  // Fails the op with this number (0-based) by throwing std::runtime_error,
  // to check what painting leaves behind after an error; -1 never fails.
  int64_t failAt = -1;

 private:
  void recordText(const Rect& rect, int32_t x, int32_t y, int32_t pitch, std::string_view text);
  void record(Op op);
};
