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

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };

// Logical pixels per inch of the primary screen (96 without one).
int ScreenPixelsPerInch();

// A font description. Height below 0 is the character height in pixels; a
// positive height is treated the same way by its absolute value. Size is in
// points at the screen's pixels per inch. Every change raises OnChange.
class TFont {
 public:
  TFont();
  TFont(const TFont& other);
  TFont& operator=(const TFont& other);

  std::function<void()> OnChange;

  const QString& Name() const { return FName; }
  void SetName(const QString& name);
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t height);
  int32_t Size() const;
  void SetSize(int32_t points);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles style);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch pitch);
  QColor Color() const { return FColor; }
  void SetColor(const QColor& color);
  int32_t PixelsPerInch() const { return FPixelsPerInch; }
  // Counts the changes that alter the glyphs (everything but the colour),
  // so that a canvas knows when its cached glyphs are stale.
  uint32_t Generation() const { return FGeneration; }

  // Copies name, height, style, pitch and colour; raises OnChange once.
  void Assign(const TFont& other);
  QFont ToQFont() const;

 private:
  void Changed();
  void ShapeChanged();
  QString FName = QStringLiteral("Monospace");
  int32_t FHeight = -13;
  TFontStyles FStyle;
  TFontPitch FPitch = fpDefault;
  QColor FColor = Qt::black;
  int32_t FPixelsPerInch = 96;
  uint32_t FGeneration = 0;
};

struct TTextMetric {
  int32_t AveCharWidth = 0;
  int32_t Height = 0;
  int32_t Ascent = 0;
  int32_t Descent = 0;
};

// Drawing operations the editor and the printing code need. Virtual so that
// tests can record what is drawn.
//
// Text is drawn from glyphs looked up once per font and character, so a
// character costs no text layout. Between BeginBatch and EndBatch the canvas
// may hold fills and texts back and draw them together (runs of glyphs of one
// colour, neighbouring fills of one colour merged); the picture is the same
// as drawing every call at once, because held-back work is drawn before
// anything that overlaps it. Use the painter directly only outside a batch or
// after Flush.
class TCanvas {
 public:
  // The painter is not owned; it may be null for a canvas that only measures
  // (then metrics are taken for the given device, or the screen).
  explicit TCanvas(QPainter* painter = nullptr, QPaintDevice* device = nullptr);
  virtual ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TFont& Font() { return FFont; }
  QColor BrushColor() const { return FBrushColor; }
  void SetBrushColor(const QColor& color) { FBrushColor = color; }
  // Text is drawn over a fill of the brush colour with Qt::SolidPattern;
  // other styles leave the background as it is.
  Qt::BrushStyle BrushStyle() const { return FBrushStyle; }
  void SetBrushStyle(Qt::BrushStyle style) { FBrushStyle = style; }
  int32_t CharExtra() const { return FCharExtra; }
  virtual void SetCharExtra(int32_t pixels);

  // Fills left/top inclusive, right/bottom exclusive with the brush colour.
  virtual void FillRect(const TRect& rect);
  // Fills the rectangle with the brush (when solid), then draws the text
  // with its top-left corner at (x, y), clipped to the rectangle. Each
  // character advances by its width plus CharExtra.
  virtual void TextRect(const TRect& rect, int32_t x, int32_t y, std::string_view text);
  // As TextRect, but character k starts at x + k * pitch whatever the
  // font's advances: text on a grid of cells never drifts, also with fonts
  // whose advance is fractional.
  virtual void CellTextRect(const TRect& rect, int32_t x, int32_t y, int32_t pitch, std::string_view text);
  // Draws the text with its top-left corner at (x, y); the background is
  // filled only with a solid brush.
  virtual void TextOut(int32_t x, int32_t y, std::string_view text);
  virtual int32_t TextWidth(std::string_view text);
  virtual TTextMetric TextMetrics();

  // Batches nest; the outermost EndBatch draws what was held back.
  void BeginBatch();
  void EndBatch();
  // Draws everything held back.
  void Flush();

  QPainter* Painter() const { return FPainter; }
  QPaintDevice* Device() const { return FDevice; }

 protected:
  // The painter's font, brought up to date with Font() and CharExtra().
  QFont CurrentQFont();

 private:
  struct TImpl;
  void DrawText(const TRect& rect, int32_t x, int32_t y, int32_t pitch, std::string_view text);
  // Draws what is held back where new work at rect would overlap it, or
  // where the batch has run out of colour slots.
  void MakeRoomFor(const TRect& rect);
  QPainter* FPainter;
  QPaintDevice* FDevice;
  TFont FFont;
  QColor FBrushColor = Qt::white;
  Qt::BrushStyle FBrushStyle = Qt::SolidPattern;
  int32_t FCharExtra = 0;
  std::unique_ptr<TImpl> FImpl;
};

// Ends a batch of a canvas also when painting fails.
class TCanvasBatch {
 public:
  explicit TCanvasBatch(TCanvas& canvas) : FCanvas(canvas) { FCanvas.BeginBatch(); }
  ~TCanvasBatch() { FCanvas.EndBatch(); }
  TCanvasBatch(const TCanvasBatch&) = delete;
  TCanvasBatch& operator=(const TCanvasBatch&) = delete;

 private:
  TCanvas& FCanvas;
};

// Single-byte text to Qt text: one byte is one Latin-1 character.
QString BytesToQString(std::string_view text);
