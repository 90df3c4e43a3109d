#include "platform/Canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QRawFont>
#include <QScreen>
#include <QTextLayout>

int ScreenPixelsPerInch() {
  if (QGuiApplication::instance()) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const int ppi = qRound(screen->logicalDotsPerInchY());
      if (ppi > 0) return ppi;
    }
  }
  return 96;
}

QString BytesToQString(std::string_view text) {
  return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// ---------------------------------------------------------------------- TFont

TFont::TFont() : FPixelsPerInch(ScreenPixelsPerInch()) {}

TFont::TFont(const TFont& other)
    : FName(other.FName),
      FHeight(other.FHeight),
      FStyle(other.FStyle),
      FPitch(other.FPitch),
      FColor(other.FColor),
      FPixelsPerInch(other.FPixelsPerInch) {}

TFont& TFont::operator=(const TFont& other) {
  Assign(other);
  return *this;
}

void TFont::Changed() {
  if (OnChange) OnChange();
}

void TFont::ShapeChanged() {
  ++FGeneration;
  Changed();
}

void TFont::SetName(const QString& name) {
  if (name == FName) return;
  FName = name;
  ShapeChanged();
}

void TFont::SetHeight(int32_t height) {
  if (height == FHeight) return;
  FHeight = height;
  ShapeChanged();
}

// Points and pixels convert with rounding, as -Height = Size * PPI / 72.
int32_t TFont::Size() const {
  return -int32_t(std::lround(double(FHeight) * 72.0 / double(FPixelsPerInch)));
}

void TFont::SetSize(int32_t points) {
  SetHeight(-int32_t(std::lround(double(points) * double(FPixelsPerInch) / 72.0)));
}

void TFont::SetStyle(TFontStyles style) {
  if (style == FStyle) return;
  FStyle = style;
  ShapeChanged();
}

void TFont::SetPitch(TFontPitch pitch) {
  if (pitch == FPitch) return;
  FPitch = pitch;
  ShapeChanged();
}

void TFont::SetColor(const QColor& color) {
  if (color == FColor) return;
  FColor = color;
  Changed();
}

void TFont::Assign(const TFont& other) {
  if (&other == this) return;
  const bool sameShape = FName == other.FName && FHeight == other.FHeight && FStyle == other.FStyle &&
                         FPitch == other.FPitch;
  const bool same = sameShape && FColor == other.FColor;
  FName = other.FName;
  FHeight = other.FHeight;
  FStyle = other.FStyle;
  FPitch = other.FPitch;
  FColor = other.FColor;
  if (!sameShape) ++FGeneration;
  if (!same) Changed();
}

QFont TFont::ToQFont() const {
  QFont f(FName);
  f.setPixelSize(std::max(1, std::abs(FHeight)));
  f.setBold(FStyle.Contains(fsBold));
  f.setItalic(FStyle.Contains(fsItalic));
  f.setUnderline(FStyle.Contains(fsUnderline));
  f.setStrikeOut(FStyle.Contains(fsStrikeOut));
  if (FPitch == fpFixed) {
    f.setFixedPitch(true);
    f.setStyleHint(QFont::Monospace, QFont::PreferDefault);
  }
  // Glyph advances on whole pixels keep cells from drifting.
  f.setHintingPreference(QFont::PreferFullHinting);
  f.setKerning(false);
  return f;
}

// ---------------------------------------------------------------- glyph cache

namespace {

// How one character of a font is drawn, found once with a text layout so
// that font fallback is the same as for drawn text.
struct TCharGlyph {
  enum TKind : uint8_t { Unknown, Glyph, Blank, Complex };
  TKind Kind = Unknown;
  uint8_t Font = 0;  // index into TFontCache::RawFonts
  uint32_t Index = 0;
  float Dx = 0, Dy = 0;  // glyph position from the pen position on the baseline
  float Advance = 0;
  // Ink measured at TFontCache::InkScale, in logical pixels from the pen
  // position on the baseline (right and bottom exclusive).
  bool InkKnown = false;
  bool NoInk = false;
  bool InkBounded = false;  // the ink stayed inside the measuring image
  int32_t InkLeft = 0, InkTop = 0, InkRight = 0, InkBottom = 0;
};

struct TFontCache {
  QFont Font;
  int Dpi = 0;
  int Ascent = 0;
  int Height = 0;
  std::vector<QRawFont> RawFonts;
  std::array<TCharGlyph, 256> Chars;
  int InkScale = 0;
};

int DeviceDpi(const QPaintDevice* device) { return device ? device->logicalDpiY() : ScreenPixelsPerInch(); }

// A few fonts stay resolved across canvases: the screen paints with a new
// canvas every time. The list is never destroyed, so that no font outlives
// the application's font machinery at exit.
std::shared_ptr<TFontCache> FindFontCache(const QFont& font, QPaintDevice* device) {
  thread_local auto& caches = *new std::vector<std::shared_ptr<TFontCache>>;
  const int dpi = DeviceDpi(device);
  for (size_t i = 0; i < caches.size(); ++i) {
    if (caches[i]->Dpi == dpi && caches[i]->Font == font) {
      std::rotate(caches.begin(), caches.begin() + ptrdiff_t(i), caches.begin() + ptrdiff_t(i) + 1);
      return caches.front();
    }
  }
  auto cache = std::make_shared<TFontCache>();
  cache->Font = font;
  cache->Dpi = dpi;
  const QFontMetrics fm(font, device);
  cache->Ascent = fm.ascent();
  cache->Height = fm.height();
  caches.insert(caches.begin(), cache);
  if (caches.size() > 4) caches.pop_back();
  return cache;
}

const TCharGlyph& LookUpGlyph(TFontCache& fc, uint8_t ch, QPaintDevice* device) {
  TCharGlyph& g = fc.Chars[ch];
  if (g.Kind != TCharGlyph::Unknown) return g;
  QTextLayout layout(QString(QChar(ch)), fc.Font, device);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  g.Advance = float(line.isValid() ? line.horizontalAdvance() : 0);
  const QList<QGlyphRun> runs = layout.glyphRuns();
  qsizetype count = 0;
  for (const QGlyphRun& run : runs) count += run.glyphIndexes().size();
  if (count == 0) {
    g.Kind = TCharGlyph::Blank;
  } else if (count > 1 || fc.RawFonts.size() >= 255) {
    g.Kind = TCharGlyph::Complex;
  } else {
    const QGlyphRun& run = runs.front().glyphIndexes().isEmpty() ? runs.back() : runs.front();
    const QRawFont raw = run.rawFont();
    size_t font = 0;
    while (font < fc.RawFonts.size() && !(fc.RawFonts[font] == raw)) ++font;
    if (font == fc.RawFonts.size()) fc.RawFonts.push_back(raw);
    g.Kind = TCharGlyph::Glyph;
    g.Font = uint8_t(font);
    g.Index = run.glyphIndexes().front();
    g.Dx = float(run.positions().front().x());
    g.Dy = float(run.positions().front().y() - line.ascent());
  }
  return g;
}

// Draws the glyph once, scaled as the target is, and notes where ink fell.
void MeasureInk(const TFontCache& fc, TCharGlyph& g, int scale) {
  g.InkKnown = true;
  const int pad = 2 * (fc.Height + int(std::ceil(g.Advance))) + 4;
  QImage image(2 * pad * scale, 2 * pad * scale, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.scale(scale, scale);
    p.setPen(Qt::black);
    QGlyphRun run;
    run.setRawFont(fc.RawFonts[g.Font]);
    run.setGlyphIndexes({g.Index});
    run.setPositions({QPointF(pad + g.Dx, pad + g.Dy)});
    p.drawGlyphRun(QPointF(0, 0), run);
  }
  int minX = image.width(), minY = image.height(), maxX = -1, maxY = -1;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((line[x] & 0xFFFFFF) != 0xFFFFFF) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
  }
  g.NoInk = maxX < 0;
  if (g.NoInk) return;
  g.InkBounded = minX > 0 && minY > 0 && maxX < image.width() - 1 && maxY < image.height() - 1;
  auto floorDiv = [scale](int v) { return v >= 0 ? v / scale : -((-v + scale - 1) / scale); };
  auto ceilDiv = [scale](int v) { return v >= 0 ? (v + scale - 1) / scale : -(-v / scale); };
  g.InkLeft = floorDiv(minX) - pad;
  g.InkRight = ceilDiv(maxX + 1) - pad;
  g.InkTop = floorDiv(minY) - pad;
  g.InkBottom = ceilDiv(maxY + 1) - pad;
}

}  // namespace

// -------------------------------------------------------------------- TCanvas

namespace {

// Grayscale anti-aliasing everywhere, so that a glyph looks the same drawn
// straight onto the target or through the scratch image.
QFont DrawingFont(const TFont& font, int32_t charExtra) {
  QFont f = font.ToQFont();
  f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::NoSubpixelAntialias));
  if (charExtra != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, charExtra);
  return f;
}

}  // namespace

struct TCanvas::TImpl {
  struct TFill {
    QRect Rect;
    uint16_t Color;
  };
  struct TGlyph {
    float X, Y;
    uint32_t Index;
    uint16_t Font;
    uint16_t Color;
    int32_t Clip;  // index into Clips, or -1 when the glyph stays in its rectangle
  };
  // A text with a glyph that leaves its rectangle: all its glyphs are drawn
  // clipped, after the rest.
  struct TClip {
    QRect Rect;
    uint16_t Background;
    bool ViaScratch;  // over its own background, drawn through the scratch image
    size_t First, Count;  // its glyphs
    // How far its ink reaches past the rectangle on each side (known when
    // InkScale > 0).
    int32_t OverLeft, OverTop, OverRight, OverBottom;
  };

  int BatchDepth = 0;
  // Integer scale from logical to device pixels when glyphs whose ink stays
  // in their rectangle may be drawn unclipped and work may be held back; 0
  // when every glyph is clipped and drawn at once.
  int InkScale = 0;

  std::shared_ptr<TFontCache> Font;
  uint32_t FontGeneration = ~0u;

  std::vector<TFill> Fills;
  std::vector<TGlyph> Glyphs;
  std::vector<TClip> Clips;
  // The batch's colours, each with its pen and brush made once.
  std::vector<QRgb> Colors;
  std::vector<QPen> Pens;
  std::vector<QBrush> Brushes;
  // Bounds of the rectangles whose glyphs are held back.
  bool Pending = false;
  int32_t PendLeft = 0, PendTop = 0, PendRight = 0, PendBottom = 0;

  QList<quint32> RunGlyphs;
  QList<QPointF> RunPositions;
  QGlyphRun Run;
  // Clipped texts are drawn side by side here and copied to the target.
  QImage Scratch;

  // Colours are drawn opaque.
  static QRgb Resolve(const QColor& color) { return color.rgb(); }

  uint16_t ColorIndex(QRgb rgb) {
    for (size_t i = Colors.size(); i-- > 0;) {
      if (Colors[i] == rgb) return uint16_t(i);
    }
    Colors.push_back(rgb);
    Pens.emplace_back(QColor::fromRgb(rgb));
    Brushes.emplace_back(QColor::fromRgb(rgb));
    return uint16_t(Colors.size() - 1);
  }

  bool OverlapsPending(const TRect& r) const {
    return Pending && r.Left < PendRight && r.Right > PendLeft && r.Top < PendBottom && r.Bottom > PendTop;
  }

  void AddPending(const TRect& r) {
    if (!Pending) {
      Pending = true;
      PendLeft = r.Left;
      PendTop = r.Top;
      PendRight = r.Right;
      PendBottom = r.Bottom;
      return;
    }
    PendLeft = std::min(PendLeft, r.Left);
    PendTop = std::min(PendTop, r.Top);
    PendRight = std::max(PendRight, r.Right);
    PendBottom = std::max(PendBottom, r.Bottom);
  }

  // Joins a fill to a recent one of the same colour that it continues, when
  // nothing drawn in between overlaps it.
  void AddFill(const QRect& r, uint16_t color) {
    const size_t n = Fills.size();
    for (size_t back = 1; back <= std::min<size_t>(n, 4); ++back) {
      TFill& f = Fills[n - back];
      if (f.Color == color && f.Rect.top() == r.top() && f.Rect.bottom() == r.bottom() &&
          f.Rect.x() + f.Rect.width() == r.x()) {
        f.Rect.setWidth(f.Rect.width() + r.width());
        return;
      }
      if (f.Rect.intersects(r)) break;
    }
    Fills.push_back({r, color});
  }

  // One glyph run per font and colour of the glyphs in [first, last) that
  // belong to `clip`, moved by (dx, dy).
  void DrawRuns(QPainter& painter, size_t first, size_t last, int32_t clip, float dx, float dy) {
    for (size_t head = first; head < last; ++head) {
      if (Glyphs[head].Clip != clip || Glyphs[head].Font == UINT16_MAX) continue;
      const uint16_t font = Glyphs[head].Font, color = Glyphs[head].Color;
      RunGlyphs.clear();
      RunPositions.clear();
      for (size_t i = head; i < last; ++i) {
        TGlyph& g = Glyphs[i];
        if (g.Clip == clip && g.Font == font && g.Color == color) {
          RunGlyphs.append(g.Index);
          RunPositions.append(QPointF(g.X + dx, g.Y + dy));
          g.Font = UINT16_MAX;  // drawn
        }
      }
      painter.setPen(Pens[color]);
      Run.setRawFont(Font->RawFonts[font]);
      Run.setGlyphIndexes(RunGlyphs);
      Run.setPositions(RunPositions);
      painter.drawGlyphRun(QPointF(0, 0), Run);
      // Hand the lists back so that they are refilled without allocating.
      Run.setGlyphIndexes({});
      Run.setPositions({});
    }
  }

  void Draw(QPainter& painter) {
    for (const TFill& f : Fills) painter.fillRect(f.Rect, Brushes[f.Color]);
    DrawRuns(painter, 0, Glyphs.size(), -1, 0, 0);
    if (!Clips.empty()) DrawClipped(painter);
    Clear();
  }

  // A clipped text over its own background is drawn into the scratch image
  // and copied: the same pixels as drawing it clipped, without setting a
  // clip for every text. Others get a clip of their own.
  void DrawClipped(QPainter& painter) {
    // Slots of the scratch image keep a margin as wide as any ink reaches,
    // so no text spills into its neighbour's slot.
    int32_t left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;
    for (const TClip& c : Clips) {
      if (!c.ViaScratch) continue;
      left = std::max(left, c.OverLeft);
      top = std::max(top, c.OverTop);
      right = std::max(right, c.OverRight);
      bottom = std::max(bottom, c.OverBottom);
      width += c.Rect.width();
      height = std::max(height, c.Rect.height());
    }
    if (width > 0) {
      const int s = InkScale;
      int32_t count = 0;
      for (const TClip& c : Clips) count += c.ViaScratch ? 1 : 0;
      const int32_t w = (width + count * (left + right)) * s, h = (height + top + bottom) * s;
      if (Scratch.width() < w || Scratch.height() < h || Scratch.devicePixelRatio() != s) {
        Scratch = QImage(std::max(w, Scratch.width()), std::max(h, Scratch.height()), QImage::Format_ARGB32_Premultiplied);
        Scratch.setDevicePixelRatio(s);
      }
      {
        QPainter sp(&Scratch);
        int32_t x = left;
        for (size_t i = 0; i < Clips.size(); ++i) {
          const TClip& c = Clips[i];
          if (!c.ViaScratch) continue;
          sp.fillRect(QRect(x, top, c.Rect.width(), c.Rect.height()), Brushes[c.Background]);
          DrawRuns(sp, c.First, c.First + c.Count, int32_t(i), float(x - c.Rect.left()), float(top - c.Rect.top()));
          x += c.Rect.width() + right + left;
        }
      }
      int32_t x = left;
      for (const TClip& c : Clips) {
        if (!c.ViaScratch) continue;
        painter.drawImage(c.Rect, Scratch, QRect(x * s, top * s, c.Rect.width() * s, c.Rect.height() * s));
        x += c.Rect.width() + right + left;
      }
    }
    for (size_t i = 0; i < Clips.size(); ++i) {
      const TClip& c = Clips[i];
      if (c.ViaScratch) continue;
      painter.save();
      painter.setClipRect(c.Rect, Qt::IntersectClip);
      DrawRuns(painter, c.First, c.First + c.Count, int32_t(i), 0, 0);
      painter.restore();
    }
  }

  void Clear() {
    Fills.clear();
    Glyphs.clear();
    Clips.clear();
    Pending = false;
  }
};

TCanvas::TCanvas(QPainter* painter, QPaintDevice* device)
    : FPainter(painter),
      FDevice(device ? device : (painter ? painter->device() : nullptr)),
      FImpl(std::make_unique<TImpl>()) {
  FImpl->Fills.reserve(256);
  FImpl->Glyphs.reserve(1024);
  FImpl->Clips.reserve(256);
  FImpl->Colors.reserve(32);
  FImpl->Pens.reserve(32);
  FImpl->Brushes.reserve(32);
  FImpl->RunGlyphs.reserve(1024);
  FImpl->RunPositions.reserve(1024);
}

TCanvas::~TCanvas() {
  // Only an unbalanced batch leaves work behind.
  if (!FImpl->Fills.empty() || !FImpl->Glyphs.empty()) Flush();
}

void TCanvas::SetCharExtra(int32_t pixels) { FCharExtra = pixels; }

QFont TCanvas::CurrentQFont() { return DrawingFont(FFont, FCharExtra); }

void TCanvas::BeginBatch() {
  TImpl& d = *FImpl;
  if (d.BatchDepth++ > 0) return;
  d.Colors.clear();
  d.Pens.clear();
  d.Brushes.clear();
  d.InkScale = 0;
  if (!FPainter || !FPainter->isActive()) return;
  // Glyphs go unclipped and work is held back only where measured ink maps
  // to whole device pixels the same way everywhere: the raster engine, at an
  // integer scale.
  const QPaintEngine* engine = FPainter->paintEngine();
  const QTransform t = FPainter->deviceTransform();
  if (engine && engine->type() == QPaintEngine::Raster && t.type() <= QTransform::TxScale &&
      t.m11() == t.m22() && t.m11() >= 1 && t.m11() <= 8 && t.m11() == std::floor(t.m11()) &&
      t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy())) {
    d.InkScale = int(t.m11());
  }
}

void TCanvas::EndBatch() {
  if (FImpl->BatchDepth == 0) return;
  if (--FImpl->BatchDepth == 0) Flush();
}

void TCanvas::Flush() {
  if (FPainter && FPainter->isActive()) {
    FImpl->Draw(*FPainter);
  } else {
    FImpl->Clear();
  }
}

void TCanvas::MakeRoomFor(const TRect& rect) {
  TImpl& d = *FImpl;
  if (d.OverlapsPending(rect)) Flush();
  if (d.Colors.size() >= 4096) {
    // Nothing held back refers to the slots once drawn, so they can go.
    Flush();
    d.Colors.clear();
    d.Pens.clear();
    d.Brushes.clear();
  }
}

void TCanvas::FillRect(const TRect& rect) {
  if (!FPainter || rect.IsEmpty()) return;
  TImpl& d = *FImpl;
  if (d.BatchDepth == 0 || d.InkScale == 0) {
    FPainter->fillRect(rect.ToQRect(), QColor::fromRgb(d.Resolve(FBrushColor)));
    return;
  }
  MakeRoomFor(rect);
  d.AddFill(rect.ToQRect(), d.ColorIndex(d.Resolve(FBrushColor)));
}

void TCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  if (!FPainter) return;
  Flush();
  const QFont f = CurrentQFont();
  FPainter->setFont(f);
  const QFontMetrics fm(f, FDevice);
  const QString s = BytesToQString(text);
  if (FBrushStyle == Qt::SolidPattern) {
    FPainter->fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), QColor::fromRgb(TImpl::Resolve(FBrushColor)));
  }
  FPainter->setPen(QColor::fromRgb(TImpl::Resolve(FFont.Color())));
  FPainter->drawText(QPoint(x, y + fm.ascent()), s);
}

void TCanvas::TextRect(const TRect& rect, int32_t x, int32_t y, std::string_view text) {
  DrawText(rect, x, y, 0, text);
}

void TCanvas::CellTextRect(const TRect& rect, int32_t x, int32_t y, int32_t pitch, std::string_view text) {
  DrawText(rect, x, y, std::max(pitch, 1), text);
}

// Pitch 0 advances by the font's widths plus CharExtra.
void TCanvas::DrawText(const TRect& rect, int32_t x, int32_t y, int32_t pitch, std::string_view text) {
  if (!FPainter || rect.IsEmpty()) return;
  TCanvasBatch batch(*this);
  TImpl& d = *FImpl;
  MakeRoomFor(rect);
  const bool solid = FBrushStyle == Qt::SolidPattern;
  const uint16_t background = d.ColorIndex(d.Resolve(FBrushColor));
  if (solid) d.AddFill(rect.ToQRect(), background);
  if (text.empty()) return;

  if (!d.Font || d.FontGeneration != FFont.Generation()) {
    Flush();
    d.Font = FindFontCache(DrawingFont(FFont, 0), FDevice);
    d.FontGeneration = FFont.Generation();
  }
  TFontCache& fc = *d.Font;
  if (fc.InkScale != d.InkScale) {
    for (TCharGlyph& g : fc.Chars) g.InkKnown = false;
    fc.InkScale = d.InkScale;
  }

  bool complex = false;
  for (char ch : text) {
    if (LookUpGlyph(fc, uint8_t(ch), FDevice).Kind == TCharGlyph::Complex) complex = true;
  }
  const QRgb color = d.Resolve(FFont.Color());
  if (complex) {
    // A character that is more than one glyph: draw the text plainly, over
    // its own background, clipped as it would be.
    Flush();
    const QFont f = CurrentQFont();
    const QFontMetrics fm(f, FDevice);
    FPainter->save();
    FPainter->setFont(f);
    FPainter->setPen(QColor::fromRgb(color));
    FPainter->setClipRect(rect.ToQRect(), Qt::IntersectClip);
    if (pitch > 0) {
      for (size_t k = 0; k < text.size(); ++k) {
        FPainter->drawText(QPoint(x + int32_t(k) * pitch, y + fm.ascent()), QString(QChar(uint8_t(text[k]))));
      }
    } else {
      FPainter->drawText(QPoint(x, y + fm.ascent()), BytesToQString(text));
    }
    FPainter->restore();
    return;
  }

  const uint16_t colorIndex = d.ColorIndex(color);
  const int32_t baseline = y + fc.Ascent;
  const size_t first = d.Glyphs.size();
  int32_t clip = -1;
  float pen = float(x);
  for (size_t k = 0; k < text.size(); ++k) {
    TCharGlyph& g = fc.Chars[uint8_t(text[k])];
    const float X = pitch > 0 ? float(x + int32_t(k) * pitch) : pen;
    pen += g.Advance + float(FCharExtra);
    if (g.Kind != TCharGlyph::Glyph) continue;
    bool inside = false;
    bool measured = d.InkScale > 0 && X == std::floor(X);
    if (measured) {
      if (!g.InkKnown) MeasureInk(fc, g, d.InkScale);
      if (g.NoInk) continue;
      measured = g.InkBounded;
    }
    if (measured) {
      const int32_t ix = int32_t(X);
      inside = ix + g.InkLeft >= rect.Left && ix + g.InkRight <= rect.Right && baseline + g.InkTop >= rect.Top &&
               baseline + g.InkBottom <= rect.Bottom;
    }
    if (!inside && clip < 0) {
      // The whole text goes through the clipped path.
      clip = int32_t(d.Clips.size());
      d.Clips.push_back({rect.ToQRect(), background, solid && d.InkScale > 0, first, 0, 0, 0, 0, 0});
      for (size_t i = first; i < d.Glyphs.size(); ++i) d.Glyphs[i].Clip = clip;
    }
    if (clip >= 0 && d.Clips[size_t(clip)].ViaScratch) {
      TImpl::TClip& c = d.Clips[size_t(clip)];
      if (!measured) {
        c.ViaScratch = false;  // ink of unknown reach: clip it in place
      } else {
        const int32_t ix = int32_t(X);
        c.OverLeft = std::max(c.OverLeft, rect.Left - (ix + g.InkLeft));
        c.OverRight = std::max(c.OverRight, ix + g.InkRight - rect.Right);
        c.OverTop = std::max(c.OverTop, rect.Top - (baseline + g.InkTop));
        c.OverBottom = std::max(c.OverBottom, baseline + g.InkBottom - rect.Bottom);
      }
    }
    d.Glyphs.push_back({X + g.Dx, float(baseline) + g.Dy, g.Index, g.Font, colorIndex, clip});
  }
  if (clip >= 0) d.Clips[size_t(clip)].Count = d.Glyphs.size() - first;
  d.AddPending(rect);
  // Under other transforms neighbouring rectangles may share device pixels,
  // so nothing is held back there.
  if (d.InkScale == 0) Flush();
}

int32_t TCanvas::TextWidth(std::string_view text) {
  const QFontMetrics fm(CurrentQFont(), FDevice);
  return fm.horizontalAdvance(BytesToQString(text));
}

TTextMetric TCanvas::TextMetrics() {
  // Metrics describe the plain font; character extra is not part of them.
  const QFontMetrics fm(FFont.ToQFont(), FDevice);
  TTextMetric tm;
  tm.AveCharWidth = fm.averageCharWidth();
  tm.Ascent = fm.ascent();
  tm.Descent = fm.descent();
  tm.Height = fm.height();
  return tm;
}
