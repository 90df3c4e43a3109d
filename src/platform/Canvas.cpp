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

int screenPixelsPerInch() {
  if (QGuiApplication::instance()) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const int ppi = qRound(screen->logicalDotsPerInchY());
      if (ppi > 0) return ppi;
    }
  }
  return 96;
}

QString bytesToQString(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// ---------------------------------------------------------------------- Font

Font::Font() : m_pixelsPerInch(screenPixelsPerInch()) {}

Font::Font(const Font& other)
    : m_name(other.m_name),
      m_height(other.m_height),
      m_style(other.m_style),
      m_pitch(other.m_pitch),
      m_color(other.m_color),
      m_pixelsPerInch(other.m_pixelsPerInch) {}

Font& Font::operator=(const Font& other) {
  assign(other);
  return *this;
}

void Font::changed() {
  if (onChange) onChange();
}

void Font::shapeChanged() {
  ++m_generation;
  changed();
}

void Font::setName(const QString& name) {
  if (name == m_name) return;
  m_name = name;
  shapeChanged();
}

void Font::setHeight(int32_t height) {
  if (height == m_height) return;
  m_height = height;
  shapeChanged();
}

// Points and pixels convert with rounding, as -Height = Size * PPI / 72.
int32_t Font::size() const { return -int32_t(std::lround(double(m_height) * 72.0 / double(m_pixelsPerInch))); }

void Font::setSize(int32_t points) {
  setHeight(-int32_t(std::lround(double(points) * double(m_pixelsPerInch) / 72.0)));
}

void Font::setStyle(FontStyles style) {
  if (style == m_style) return;
  m_style = style;
  shapeChanged();
}

void Font::setPitch(FontPitch pitch) {
  if (pitch == m_pitch) return;
  m_pitch = pitch;
  shapeChanged();
}

void Font::setColor(const QColor& color) {
  if (color == m_color) return;
  m_color = color;
  changed();
}

void Font::assign(const Font& other) {
  if (&other == this) return;
  const bool sameShape =
      m_name == other.m_name && m_height == other.m_height && m_style == other.m_style && m_pitch == other.m_pitch;
  const bool same = sameShape && m_color == other.m_color;
  m_name = other.m_name;
  m_height = other.m_height;
  m_style = other.m_style;
  m_pitch = other.m_pitch;
  m_color = other.m_color;
  if (!sameShape) ++m_generation;
  if (!same) changed();
}

QFont Font::toQFont() const {
  QFont f(m_name);
  f.setPixelSize(std::max(1, std::abs(m_height)));
  f.setBold(m_style.contains(fsBold));
  f.setItalic(m_style.contains(fsItalic));
  f.setUnderline(m_style.contains(fsUnderline));
  f.setStrikeOut(m_style.contains(fsStrikeOut));
  if (m_pitch == fpFixed) {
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
struct CharGlyph {
  enum TKind : uint8_t { Unknown, Glyph, Blank, Complex };
  TKind Kind = Unknown;
  uint8_t font = 0;  // index into FontCache::rawFonts
  uint32_t index = 0;
  float dx = 0, dy = 0;  // glyph position from the pen position on the baseline
  float advance = 0;
  // Ink measured at FontCache::inkScale, in logical pixels from the pen
  // position on the baseline (right and bottom exclusive).
  bool inkKnown = false;
  bool noInk = false;
  bool inkBounded = false;  // the ink stayed inside the measuring image
  int32_t inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
};

struct FontCache {
  QFont font;
  int dpi = 0;
  int ascent = 0;
  int height = 0;
  std::vector<QRawFont> rawFonts;
  std::array<CharGlyph, 256> chars;
  int inkScale = 0;
};

int deviceDpi(const QPaintDevice* device) { return device ? device->logicalDpiY() : screenPixelsPerInch(); }

// A few fonts stay resolved across canvases: the screen paints with a new
// canvas every time. The list is never destroyed, so that no font outlives
// the application's font machinery at exit.
std::shared_ptr<FontCache> findFontCache(const QFont& font, QPaintDevice* device) {
  thread_local auto& caches = *new std::vector<std::shared_ptr<FontCache>>;
  const int dpi = deviceDpi(device);
  for (size_t i = 0; i < caches.size(); ++i) {
    if (caches[i]->dpi == dpi && caches[i]->font == font) {
      std::rotate(caches.begin(), caches.begin() + ptrdiff_t(i), caches.begin() + ptrdiff_t(i) + 1);
      return caches.front();
    }
  }
  auto cache = std::make_shared<FontCache>();
  cache->font = font;
  cache->dpi = dpi;
  const QFontMetrics fm(font, device);
  cache->ascent = fm.ascent();
  cache->height = fm.height();
  caches.insert(caches.begin(), cache);
  if (caches.size() > 4) caches.pop_back();
  return cache;
}

const CharGlyph& lookUpGlyph(FontCache& fc, uint8_t ch, QPaintDevice* device) {
  CharGlyph& g = fc.chars[ch];
  if (g.Kind != CharGlyph::Unknown) return g;
  QTextLayout layout(QString(QChar(ch)), fc.font, device);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  g.advance = float(line.isValid() ? line.horizontalAdvance() : 0);
  const QList<QGlyphRun> runs = layout.glyphRuns();
  qsizetype count = 0;
  for (const QGlyphRun& run : runs) count += run.glyphIndexes().size();
  if (count == 0) {
    g.Kind = CharGlyph::Blank;
  } else if (count > 1 || fc.rawFonts.size() >= 255) {
    g.Kind = CharGlyph::Complex;
  } else {
    const QGlyphRun& run = runs.front().glyphIndexes().isEmpty() ? runs.back() : runs.front();
    const QRawFont raw = run.rawFont();
    size_t font = 0;
    while (font < fc.rawFonts.size() && !(fc.rawFonts[font] == raw)) ++font;
    if (font == fc.rawFonts.size()) fc.rawFonts.push_back(raw);
    g.Kind = CharGlyph::Glyph;
    g.font = uint8_t(font);
    g.index = run.glyphIndexes().front();
    g.dx = float(run.positions().front().x());
    g.dy = float(run.positions().front().y() - line.ascent());
  }
  return g;
}

// Draws the glyph once, scaled as the target is, and notes where ink fell.
void measureInk(const FontCache& fc, CharGlyph& g, int scale) {
  g.inkKnown = true;
  const int pad = 2 * (fc.height + int(std::ceil(g.advance))) + 4;
  QImage image(2 * pad * scale, 2 * pad * scale, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.scale(scale, scale);
    p.setPen(Qt::black);
    QGlyphRun run;
    run.setRawFont(fc.rawFonts[g.font]);
    run.setGlyphIndexes({g.index});
    run.setPositions({QPointF(pad + g.dx, pad + g.dy)});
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
  g.noInk = maxX < 0;
  if (g.noInk) return;
  g.inkBounded = minX > 0 && minY > 0 && maxX < image.width() - 1 && maxY < image.height() - 1;
  auto floorDiv = [scale](int v) { return v >= 0 ? v / scale : -((-v + scale - 1) / scale); };
  auto ceilDiv = [scale](int v) { return v >= 0 ? (v + scale - 1) / scale : -(-v / scale); };
  g.inkLeft = floorDiv(minX) - pad;
  g.inkRight = ceilDiv(maxX + 1) - pad;
  g.inkTop = floorDiv(minY) - pad;
  g.inkBottom = ceilDiv(maxY + 1) - pad;
}

}  // namespace

// -------------------------------------------------------------------- Canvas

namespace {

// Grayscale anti-aliasing everywhere, so that a glyph looks the same drawn
// straight onto the target or through the scratch image.
QFont drawingFont(const Font& font, int32_t charExtra) {
  QFont f = font.toQFont();
  f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::NoSubpixelAntialias));
  if (charExtra != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, charExtra);
  return f;
}

}  // namespace

struct Canvas::Impl {
  struct Fill {
    QRect rect;
    uint16_t color;
  };
  struct Glyph {
    float x, y;
    uint32_t index;
    uint16_t font;
    uint16_t color;
    int32_t clip;  // index into Clips, or -1 when the glyph stays in its rectangle
  };
  // A text with a glyph that leaves its rectangle: all its glyphs are drawn
  // clipped, after the rest.
  struct Clip {
    QRect rect;
    uint16_t background;
    bool viaScratch;      // over its own background, drawn through the scratch image
    size_t first, count;  // its glyphs
    // How far its ink reaches past the rectangle on each side (known when
    // inkScale > 0).
    int32_t overLeft, overTop, overRight, overBottom;
  };

  int batchDepth = 0;
  // Integer scale from logical to device pixels when glyphs whose ink stays
  // in their rectangle may be drawn unclipped and work may be held back; 0
  // when every glyph is clipped and drawn at once.
  int inkScale = 0;

  std::shared_ptr<FontCache> font;
  uint32_t fontGeneration = ~0u;

  std::vector<Fill> fills;
  std::vector<Glyph> glyphs;
  std::vector<Clip> clips;
  // The batch's colours, each with its pen and brush made once.
  std::vector<QRgb> colors;
  std::vector<QPen> pens;
  std::vector<QBrush> brushes;
  // Bounds of the rectangles whose glyphs are held back.
  bool pending = false;
  int32_t pendLeft = 0, pendTop = 0, pendRight = 0, pendBottom = 0;

  QList<quint32> runGlyphs;
  QList<QPointF> runPositions;
  QGlyphRun run;
  // Clipped texts are drawn side by side here and copied to the target.
  QImage scratch;

  // Colours are drawn opaque.
  static QRgb resolve(const QColor& color) { return color.rgb(); }

  uint16_t colorIndex(QRgb rgb) {
    for (size_t i = colors.size(); i-- > 0;) {
      if (colors[i] == rgb) return uint16_t(i);
    }
    colors.push_back(rgb);
    pens.emplace_back(QColor::fromRgb(rgb));
    brushes.emplace_back(QColor::fromRgb(rgb));
    return uint16_t(colors.size() - 1);
  }

  bool overlapsPending(const Rect& r) const {
    return pending && r.left < pendRight && r.right > pendLeft && r.top < pendBottom && r.bottom > pendTop;
  }

  void addPending(const Rect& r) {
    if (!pending) {
      pending = true;
      pendLeft = r.left;
      pendTop = r.top;
      pendRight = r.right;
      pendBottom = r.bottom;
      return;
    }
    pendLeft = std::min(pendLeft, r.left);
    pendTop = std::min(pendTop, r.top);
    pendRight = std::max(pendRight, r.right);
    pendBottom = std::max(pendBottom, r.bottom);
  }

  // Joins a fill to a recent one of the same colour that it continues, when
  // nothing drawn in between overlaps it.
  void addFill(const QRect& r, uint16_t color) {
    const size_t n = fills.size();
    for (size_t back = 1; back <= std::min<size_t>(n, 4); ++back) {
      Fill& f = fills[n - back];
      if (f.color == color && f.rect.top() == r.top() && f.rect.bottom() == r.bottom() &&
          f.rect.x() + f.rect.width() == r.x()) {
        f.rect.setWidth(f.rect.width() + r.width());
        return;
      }
      if (f.rect.intersects(r)) break;
    }
    fills.push_back({r, color});
  }

  // One glyph run per font and colour of the glyphs in [first, last) that
  // belong to `clip`, moved by (dx, dy).
  void drawRuns(QPainter& painter, size_t first, size_t last, int32_t clip, float dx, float dy) {
    for (size_t head = first; head < last; ++head) {
      if (glyphs[head].clip != clip || glyphs[head].font == UINT16_MAX) continue;
      const uint16_t fontIndex = glyphs[head].font, color = glyphs[head].color;
      runGlyphs.clear();
      runPositions.clear();
      for (size_t i = head; i < last; ++i) {
        Glyph& g = glyphs[i];
        if (g.clip == clip && g.font == fontIndex && g.color == color) {
          runGlyphs.append(g.index);
          runPositions.append(QPointF(g.x + dx, g.y + dy));
          g.font = UINT16_MAX;  // drawn
        }
      }
      painter.setPen(pens[color]);
      run.setRawFont(font->rawFonts[fontIndex]);
      run.setGlyphIndexes(runGlyphs);
      run.setPositions(runPositions);
      painter.drawGlyphRun(QPointF(0, 0), run);
      // Hand the lists back so that they are refilled without allocating.
      run.setGlyphIndexes({});
      run.setPositions({});
    }
  }

  void draw(QPainter& painter) {
    for (const Fill& f : fills) painter.fillRect(f.rect, brushes[f.color]);
    drawRuns(painter, 0, glyphs.size(), -1, 0, 0);
    if (!clips.empty()) drawClipped(painter);
    clear();
  }

  // A clipped text over its own background is drawn into the scratch image
  // and copied: the same pixels as drawing it clipped, without setting a
  // clip for every text. Others get a clip of their own.
  void drawClipped(QPainter& painter) {
    // Slots of the scratch image keep a margin as wide as any ink reaches,
    // so no text spills into its neighbour's slot.
    int32_t left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;
    for (const Clip& c : clips) {
      if (!c.viaScratch) continue;
      left = std::max(left, c.overLeft);
      top = std::max(top, c.overTop);
      right = std::max(right, c.overRight);
      bottom = std::max(bottom, c.overBottom);
      width += c.rect.width();
      height = std::max(height, c.rect.height());
    }
    if (width > 0) {
      const int s = inkScale;
      int32_t count = 0;
      for (const Clip& c : clips) count += c.viaScratch ? 1 : 0;
      const int32_t w = (width + count * (left + right)) * s, h = (height + top + bottom) * s;
      if (scratch.width() < w || scratch.height() < h || scratch.devicePixelRatio() != s) {
        scratch =
            QImage(std::max(w, scratch.width()), std::max(h, scratch.height()), QImage::Format_ARGB32_Premultiplied);
        scratch.setDevicePixelRatio(s);
      }
      {
        QPainter sp(&scratch);
        int32_t x = left;
        for (size_t i = 0; i < clips.size(); ++i) {
          const Clip& c = clips[i];
          if (!c.viaScratch) continue;
          sp.fillRect(QRect(x, top, c.rect.width(), c.rect.height()), brushes[c.background]);
          drawRuns(sp, c.first, c.first + c.count, int32_t(i), float(x - c.rect.left()), float(top - c.rect.top()));
          x += c.rect.width() + right + left;
        }
      }
      int32_t x = left;
      for (const Clip& c : clips) {
        if (!c.viaScratch) continue;
        painter.drawImage(c.rect, scratch, QRect(x * s, top * s, c.rect.width() * s, c.rect.height() * s));
        x += c.rect.width() + right + left;
      }
    }
    for (size_t i = 0; i < clips.size(); ++i) {
      const Clip& c = clips[i];
      if (c.viaScratch) continue;
      painter.save();
      painter.setClipRect(c.rect, Qt::IntersectClip);
      drawRuns(painter, c.first, c.first + c.count, int32_t(i), 0, 0);
      painter.restore();
    }
  }

  void clear() {
    fills.clear();
    glyphs.clear();
    clips.clear();
    pending = false;
  }
};

Canvas::Canvas(QPainter* painter, QPaintDevice* device)
    : m_painter(painter),
      m_device(device ? device : (painter ? painter->device() : nullptr)),
      m_impl(std::make_unique<Impl>()) {
  m_impl->fills.reserve(256);
  m_impl->glyphs.reserve(1024);
  m_impl->clips.reserve(256);
  m_impl->colors.reserve(32);
  m_impl->pens.reserve(32);
  m_impl->brushes.reserve(32);
  m_impl->runGlyphs.reserve(1024);
  m_impl->runPositions.reserve(1024);
}

Canvas::~Canvas() {
  // Only an unbalanced batch leaves work behind.
  if (!m_impl->fills.empty() || !m_impl->glyphs.empty()) flush();
}

void Canvas::setCharExtra(int32_t pixels) { m_charExtra = pixels; }

QFont Canvas::currentQFont() { return drawingFont(m_font, m_charExtra); }

void Canvas::beginBatch() {
  Impl& d = *m_impl;
  if (d.batchDepth++ > 0) return;
  d.colors.clear();
  d.pens.clear();
  d.brushes.clear();
  d.inkScale = 0;
  if (!m_painter || !m_painter->isActive()) return;
  // Glyphs go unclipped and work is held back only where measured ink maps
  // to whole device pixels the same way everywhere: the raster engine, at an
  // integer scale.
  const QPaintEngine* engine = m_painter->paintEngine();
  const QTransform t = m_painter->deviceTransform();
  if (engine && engine->type() == QPaintEngine::Raster && t.type() <= QTransform::TxScale &&
      t.m11() == t.m22() && t.m11() >= 1 && t.m11() <= 8 && t.m11() == std::floor(t.m11()) &&
      t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy())) {
    d.inkScale = int(t.m11());
  }
}

void Canvas::endBatch() {
  if (m_impl->batchDepth == 0) return;
  if (--m_impl->batchDepth == 0) flush();
}

void Canvas::flush() {
  if (m_painter && m_painter->isActive()) {
    m_impl->draw(*m_painter);
  } else {
    m_impl->clear();
  }
}

void Canvas::makeRoomFor(const Rect& rect) {
  Impl& d = *m_impl;
  if (d.overlapsPending(rect)) flush();
  if (d.colors.size() >= 4096) {
    // Nothing held back refers to the slots once drawn, so they can go.
    flush();
    d.colors.clear();
    d.pens.clear();
    d.brushes.clear();
  }
}

void Canvas::fillRect(const Rect& rect) {
  if (!m_painter || rect.isEmpty()) return;
  Impl& d = *m_impl;
  if (d.batchDepth == 0 || d.inkScale == 0) {
    m_painter->fillRect(rect.toQRect(), QColor::fromRgb(d.resolve(m_brushColor)));
    return;
  }
  makeRoomFor(rect);
  d.addFill(rect.toQRect(), d.colorIndex(d.resolve(m_brushColor)));
}

void Canvas::textOut(int32_t x, int32_t y, std::string_view text) {
  if (!m_painter) return;
  flush();
  const QFont f = currentQFont();
  m_painter->setFont(f);
  const QFontMetrics fm(f, m_device);
  const QString s = bytesToQString(text);
  if (m_brushStyle == Qt::SolidPattern) {
    m_painter->fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()),
                        QColor::fromRgb(Impl::resolve(m_brushColor)));
  }
  m_painter->setPen(QColor::fromRgb(Impl::resolve(m_font.color())));
  m_painter->drawText(QPoint(x, y + fm.ascent()), s);
}

void Canvas::textRect(const Rect& rect, int32_t x, int32_t y, std::string_view text) { drawText(rect, x, y, 0, text); }

void Canvas::cellTextRect(const Rect& rect, int32_t x, int32_t y, int32_t pitch, std::string_view text) {
  drawText(rect, x, y, std::max(pitch, 1), text);
}

// Pitch 0 advances by the font's widths plus charExtra.
void Canvas::drawText(const Rect& rect, int32_t x, int32_t y, int32_t pitch, std::string_view text) {
  if (!m_painter || rect.isEmpty()) return;
  CanvasBatch batch(*this);
  Impl& d = *m_impl;
  makeRoomFor(rect);
  const bool solid = m_brushStyle == Qt::SolidPattern;
  const uint16_t background = d.colorIndex(d.resolve(m_brushColor));
  if (solid) d.addFill(rect.toQRect(), background);
  if (text.empty()) return;

  if (!d.font || d.fontGeneration != m_font.generation()) {
    flush();
    d.font = findFontCache(drawingFont(m_font, 0), m_device);
    d.fontGeneration = m_font.generation();
  }
  FontCache& fc = *d.font;
  if (fc.inkScale != d.inkScale) {
    for (CharGlyph& g : fc.chars) g.inkKnown = false;
    fc.inkScale = d.inkScale;
  }

  bool complex = false;
  for (char ch : text) {
    if (lookUpGlyph(fc, uint8_t(ch), m_device).Kind == CharGlyph::Complex) complex = true;
  }
  const QRgb color = d.resolve(m_font.color());
  if (complex) {
    // A character that is more than one glyph: draw the text plainly, over
    // its own background, clipped as it would be.
    flush();
    const QFont f = currentQFont();
    const QFontMetrics fm(f, m_device);
    m_painter->save();
    m_painter->setFont(f);
    m_painter->setPen(QColor::fromRgb(color));
    m_painter->setClipRect(rect.toQRect(), Qt::IntersectClip);
    if (pitch > 0) {
      for (size_t k = 0; k < text.size(); ++k) {
        m_painter->drawText(QPoint(x + int32_t(k) * pitch, y + fm.ascent()), QString(QChar(uint8_t(text[k]))));
      }
    } else {
      m_painter->drawText(QPoint(x, y + fm.ascent()), bytesToQString(text));
    }
    m_painter->restore();
    return;
  }

  const uint16_t colorIndex = d.colorIndex(color);
  const int32_t baseline = y + fc.ascent;
  const size_t first = d.glyphs.size();
  int32_t clip = -1;
  float pen = float(x);
  for (size_t k = 0; k < text.size(); ++k) {
    CharGlyph& g = fc.chars[uint8_t(text[k])];
    const float glyphX = pitch > 0 ? float(x + int32_t(k) * pitch) : pen;
    pen += g.advance + float(m_charExtra);
    if (g.Kind != CharGlyph::Glyph) continue;
    bool inside = false;
    bool measured = d.inkScale > 0 && glyphX == std::floor(glyphX);
    if (measured) {
      if (!g.inkKnown) measureInk(fc, g, d.inkScale);
      if (g.noInk) continue;
      measured = g.inkBounded;
    }
    if (measured) {
      const int32_t ix = int32_t(glyphX);
      inside = ix + g.inkLeft >= rect.left && ix + g.inkRight <= rect.right && baseline + g.inkTop >= rect.top &&
               baseline + g.inkBottom <= rect.bottom;
    }
    if (!inside && clip < 0) {
      // The whole text goes through the clipped path.
      clip = int32_t(d.clips.size());
      d.clips.push_back({rect.toQRect(), background, solid && d.inkScale > 0, first, 0, 0, 0, 0, 0});
      for (size_t i = first; i < d.glyphs.size(); ++i) d.glyphs[i].clip = clip;
    }
    if (clip >= 0 && d.clips[size_t(clip)].viaScratch) {
      Impl::Clip& c = d.clips[size_t(clip)];
      if (!measured) {
        c.viaScratch = false;  // ink of unknown reach: clip it in place
      } else {
        const int32_t ix = int32_t(glyphX);
        c.overLeft = std::max(c.overLeft, rect.left - (ix + g.inkLeft));
        c.overRight = std::max(c.overRight, ix + g.inkRight - rect.right);
        c.overTop = std::max(c.overTop, rect.top - (baseline + g.inkTop));
        c.overBottom = std::max(c.overBottom, baseline + g.inkBottom - rect.bottom);
      }
    }
    d.glyphs.push_back({glyphX + g.dx, float(baseline) + g.dy, g.index, g.font, colorIndex, clip});
  }
  if (clip >= 0) d.clips[size_t(clip)].count = d.glyphs.size() - first;
  d.addPending(rect);
  // Under other transforms neighbouring rectangles may share device pixels,
  // so nothing is held back there.
  if (d.inkScale == 0) flush();
}

int32_t Canvas::textWidth(std::string_view text) {
  const QFontMetrics fm(currentQFont(), m_device);
  return fm.horizontalAdvance(bytesToQString(text));
}

TextMetric Canvas::textMetrics() {
  // Metrics describe the plain font; character extra is not part of them.
  const QFontMetrics fm(m_font.toQFont(), m_device);
  TextMetric tm;
  tm.aveCharWidth = fm.averageCharWidth();
  tm.ascent = fm.ascent();
  tm.descent = fm.descent();
  tm.height = fm.height();
  return tm;
}
