#pragma once
// Fonts and a drawing canvas over QPainter. The same canvas serves the
// screen, a printer and the print preview; coordinates are the painter's
// logical units.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include <QColor>
#include <QFont>
#include <QString>

#include "platform/Types.h"

class QPainter;
class QPaintDevice;

enum FontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using FontStyles = Set<FontStyle>;
enum FontPitch : uint8_t { fpDefault, fpVariable, fpFixed };

// Logical pixels per inch of the primary screen (96 without one).
int screenPixelsPerInch();

// A font description. Height below 0 is the character height in pixels; a
// positive height is treated the same way by its absolute value. Size is in
// points at the screen's pixels per inch. Every change raises onChange.
class Font {
 public:
  Font();
  Font(const Font& other);
  Font& operator=(const Font& other);

  std::function<void()> onChange;

  const QString& name() const { return m_name; }
  void setName(const QString& name);
  int32_t height() const { return m_height; }
  void setHeight(int32_t height);
  int32_t size() const;
  void setSize(int32_t points);
  FontStyles style() const { return m_style; }
  void setStyle(FontStyles style);
  FontPitch pitch() const { return m_pitch; }
  void setPitch(FontPitch pitch);
  QColor color() const { return m_color; }
  void setColor(const QColor& color);
  int32_t pixelsPerInch() const { return m_pixelsPerInch; }
  // Counts the changes that alter the glyphs (everything but the colour),
  // so that a canvas knows when its cached glyphs are stale.
  uint32_t generation() const { return m_generation; }

  // Copies name, height, style, pitch and colour; raises onChange once.
  void assign(const Font& other);
  QFont toQFont() const;

 private:
  void changed();
  void shapeChanged();
  QString m_name = QStringLiteral("Monospace");
  int32_t m_height = -13;
  FontStyles m_style;
  FontPitch m_pitch = fpDefault;
  QColor m_color = Qt::black;
  int32_t m_pixelsPerInch = 96;
  uint32_t m_generation = 0;
};

struct TextMetric {
  int32_t aveCharWidth = 0;
  int32_t height = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
};

// Drawing operations the editor and the printing code need. Virtual so that
// tests can record what is drawn.
//
// Text is drawn from glyphs looked up once per font and character, so a
// character costs no text layout. Between beginBatch and endBatch the canvas
// may hold fills and texts back and draw them together (runs of glyphs of one
// colour, neighbouring fills of one colour merged); the picture is the same
// as drawing every call at once, because held-back work is drawn before
// anything that overlaps it. Use the painter directly only outside a batch or
// after Flush.
class Canvas {
 public:
  // The painter is not owned; it may be null for a canvas that only measures
  // (then metrics are taken for the given device, or the screen).
  explicit Canvas(QPainter* painter = nullptr, QPaintDevice* device = nullptr);
  virtual ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  Font& font() { return m_font; }
  QColor brushColor() const { return m_brushColor; }
  void setBrushColor(const QColor& color) { m_brushColor = color; }
  // Text is drawn over a fill of the brush colour with Qt::solidPattern;
  // other styles leave the background as it is.
  Qt::BrushStyle brushStyle() const { return m_brushStyle; }
  void setBrushStyle(Qt::BrushStyle style) { m_brushStyle = style; }
  int32_t charExtra() const { return m_charExtra; }
  virtual void setCharExtra(int32_t pixels);

  // Fills left/top inclusive, right/bottom exclusive with the brush colour.
  virtual void fillRect(const Rect& rect);
  // Fills the rectangle with the brush (when solid), then draws the text
  // with its top-left corner at (x, y), clipped to the rectangle. Each
  // character advances by its width plus charExtra.
  virtual void textRect(const Rect& rect, int32_t x, int32_t y, std::string_view text);
  // As textRect, but character k starts at x + k * pitch whatever the
  // font's advances: text on a grid of cells never drifts, also with fonts
  // whose advance is fractional.
  virtual void cellTextRect(const Rect& rect, int32_t x, int32_t y, int32_t pitch, std::string_view text);
  // Draws the text with its top-left corner at (x, y); the background is
  // filled only with a solid brush.
  virtual void textOut(int32_t x, int32_t y, std::string_view text);
  virtual int32_t textWidth(std::string_view text);
  virtual TextMetric textMetrics();

  // Batches nest; the outermost endBatch draws what was held back.
  void beginBatch();
  void endBatch();
  // Draws everything held back.
  void flush();

  QPainter* painter() const { return m_painter; }
  QPaintDevice* device() const { return m_device; }

 protected:
  // The painter's font, brought up to date with Font() and charExtra().
  QFont currentQFont();

 private:
  struct Impl;
  void drawText(const Rect& rect, int32_t x, int32_t y, int32_t pitch, std::string_view text);
  // Draws what is held back where new work at rect would overlap it, or
  // where the batch has run out of colour slots.
  void makeRoomFor(const Rect& rect);
  QPainter* m_painter;
  QPaintDevice* m_device;
  Font m_font;
  QColor m_brushColor = Qt::white;
  Qt::BrushStyle m_brushStyle = Qt::SolidPattern;
  int32_t m_charExtra = 0;
  std::unique_ptr<Impl> m_impl;
};

// Ends a batch of a canvas also when painting fails.
class CanvasBatch {
 public:
  explicit CanvasBatch(Canvas& canvas) : m_canvas(canvas) { m_canvas.beginBatch(); }
  ~CanvasBatch() { m_canvas.endBatch(); }
  CanvasBatch(const CanvasBatch&) = delete;
  CanvasBatch& operator=(const CanvasBatch&) = delete;

 private:
  Canvas& m_canvas;
};

// Single-byte text to Qt text: one byte is one Latin-1 character.
QString bytesToQString(std::string_view text);
