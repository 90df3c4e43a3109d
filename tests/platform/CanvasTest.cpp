// The canvas draws text from cached glyphs and holds work back inside a
// batch. Whatever it does, the picture must be the one that plain drawing
// gives: every call filled and drawn at once, each text clipped to its
// rectangle. These tests paint both ways onto images and compare them.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "platform/Canvas.h"

namespace {

struct FontCase {
  const char* name;
  int32_t height;
  FontStyles style;
  FontPitch pitch;
};

void PrintTo(const FontCase& f, std::ostream* os) {
  *os << f.name << " " << -f.height << "px" << (f.style.contains(fsBold) ? " bold" : "")
      << (f.style.contains(fsItalic) ? " italic" : "");
}

void applyFont(Font& font, const FontCase& f) {
  font.setName(f.name);
  font.setHeight(f.height);
  font.setStyle(f.style);
  font.setPitch(f.pitch);
}

// The plain way: fill, then draw each character where the call says,
// clipped to the rectangle, with nothing held back.
class PlainPainter {
 public:
  PlainPainter(QPainter& p, const FontCase& f) : m_painter(p) {
    Font font;
    applyFont(font, f);
    m_font = font.toQFont();
    m_ascent = QFontMetrics(m_font, p.device()).ascent();
  }
  void setCharExtra(int32_t extra) { m_extra = extra; }
  void fill(const Rect& r, QColor c) { m_painter.fillRect(r.toQRect(), c); }
  void text(const Rect& r, int32_t x, int32_t y, int32_t pitch, const std::string& text, QColor fg, QColor bg) {
    fill(r, bg);
    m_painter.save();
    QFont f = m_font;
    if (m_extra != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, m_extra);
    m_painter.setFont(f);
    m_painter.setPen(fg);
    m_painter.setClipRect(r.toQRect(), Qt::IntersectClip);
    if (pitch > 0) {
      for (size_t k = 0; k < text.size(); ++k) {
        m_painter.drawText(QPoint(x + int32_t(k) * pitch, y + m_ascent), QString(QChar(uint8_t(text[k]))));
      }
    } else {
      m_painter.drawText(QPoint(x, y + m_ascent), bytesToQString(text));
    }
    m_painter.restore();
  }

 private:
  QPainter& m_painter;
  QFont m_font;
  int m_ascent = 0;
  int32_t m_extra = 0;
};

QImage Blank(int w, int h, QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
  QImage img(w, h, format);
  img.fill(Qt::white);
  return img;
}

// Number of pixels that differ, and the first one.
std::string difference(const QImage& a, const QImage& b) {
  int count = 0, fx = -1, fy = -1;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) {
        if (count++ == 0) {
          fx = x;
          fy = y;
        }
      }
    }
  }
  if (count == 0) return {};
  return std::to_string(count) + " pixels differ, first at (" + std::to_string(fx) + ", " + std::to_string(fy) + ")";
}

const QColor kInk[] = {QColor(0x80, 0, 0), QColor(0, 0, 0xFF), QColor(0x20, 0x20, 0x20)};
const QColor kPaper[] = {QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xC0), QColor(0x30, 0x60, 0x90)};

// Every byte value in its own cell, 16 to a row, colours changing from cell
// to cell, with a transform set before painting.
void paintByteGrid(const FontCase& fc, const std::function<void(QPainter&)>& transform, QImage& plainImg,
                   QImage& canvasImg) {
  const int32_t pitch = 13, lineHeight = 24, top = 3;
  auto cell = [&](int b) {
    const int32_t x = 5 + (b % 16) * pitch, y = top + (b / 16) * lineHeight;
    return Rect{x, y, x + pitch, y + lineHeight};
  };
  {
    QPainter p(&plainImg);
    transform(p);
    PlainPainter plain(p, fc);
    for (int b = 0; b < 256; ++b) {
      const Rect r = cell(b);
      plain.text(r, r.left, r.top + 2, pitch, std::string(1, char(b)), kInk[b % 3], kPaper[(b / 3) % 3]);
    }
  }
  {
    QPainter p(&canvasImg);
    transform(p);
    Canvas canvas(&p);
    applyFont(canvas.font(), fc);
    CanvasBatch batch(canvas);
    for (int b = 0; b < 256; ++b) {
      const Rect r = cell(b);
      canvas.font().setColor(kInk[b % 3]);
      canvas.setBrushColor(kPaper[(b / 3) % 3]);
      canvas.cellTextRect(r, r.left, r.top + 2, pitch, std::string(1, char(b)));
    }
  }
}

class CanvasFonts : public ::testing::TestWithParam<FontCase> {};

// A soft hyphen is a visible character of a byte in the text column, where
// plain text drawing would hide it; every other byte must match exactly.
TEST_P(CanvasFonts, EveryByteLooksAsPlainClippedDrawingDraws) {
  const std::pair<const char*, std::function<void(QPainter&)>> transforms[] = {
      {"identity", [](QPainter&) {}},
      {"device scale 2", [](QPainter& p) { p.scale(2, 2); }},
      {"preview scale 0.7", [](QPainter& p) { p.scale(0.7, 0.7); }},
  };
  // The formats of the screen's backing stores.
  for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
    for (const auto& [name, transform] : transforms) {
      SCOPED_TRACE(testing::Message() << name << ", format " << int(format));
      QImage plain = Blank(460, 850, format), canvas = Blank(460, 850, format);
      paintByteGrid(GetParam(), transform, plain, canvas);
      // Cover the soft hyphen's cell in both before comparing.
      {
        QPainter p1(&plain), p2(&canvas);
        transform(p1);
        transform(p2);
        const QRect shy(5 + (0xAD % 16) * 13, 3 + (0xAD / 16) * 24, 13, 24);
        p1.fillRect(shy, Qt::green);
        p2.fillRect(shy, Qt::green);
      }
      EXPECT_EQ(difference(plain, canvas), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    , CanvasFonts,
    ::testing::Values(FontCase{"Courier", -15, {fsBold}, fpFixed},  // the editor's default font
                      FontCase{"DejaVu Sans Mono", -20, {}, fpFixed},
                      FontCase{"Liberation Mono", -17, {fsItalic}, fpFixed},  // glyphs lean out of their cells
                      FontCase{"DejaVu Sans", -16, {}, fpVariable}));

TEST(Canvas, SoftHyphenIsDrawn) {
  QImage img = Blank(40, 40);
  {
    QPainter p(&img);
    Canvas canvas(&p);
    applyFont(canvas.font(), {"Courier", -15, {fsBold}, fpFixed});
    canvas.font().setColor(Qt::black);
    canvas.setBrushColor(Qt::white);
    canvas.cellTextRect({0, 0, 40, 40}, 10, 10, 20, "\xAD");
  }
  int ink = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) ink += img.pixel(x, y) != qRgb(255, 255, 255);
  }
  EXPECT_GT(ink, 0);
}

// Held-back work must never end up on top of later work that covers it.
TEST(Canvas, BatchKeepsPaintingOrder) {
  const FontCase fc{"DejaVu Sans Mono", -18, {fsBold}, fpFixed};
  QImage plainImg = Blank(300, 120), canvasImg = Blank(300, 120);
  {
    QPainter p(&plainImg);
    PlainPainter plain(p, fc);
    plain.setCharExtra(2);
    plain.text({10, 10, 200, 40}, 10, 12, 0, "0x0000001F", Qt::black, kPaper[1]);
    plain.fill({40, 0, 70, 60}, Qt::red);                                   // over the text
    plain.text({60, 20, 150, 50}, 60, 22, 12, "WMW", Qt::blue, kPaper[2]);  // over both
    plain.fill({100, 70, 130, 100}, Qt::green);                             // beside everything
    plain.text({0, 60, 300, 120}, 5, 70, 11, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", Qt::black, kPaper[0]);
    plain.fill({10, 80, 20, 90}, Qt::red);
  }
  {
    QPainter p(&canvasImg);
    Canvas canvas(&p);
    applyFont(canvas.font(), fc);
    canvas.setCharExtra(2);
    CanvasBatch batch(canvas);
    auto text = [&](const Rect& r, int32_t x, int32_t y, int32_t pitch, const char* s, QColor fg, QColor bg) {
      canvas.font().setColor(fg);
      canvas.setBrushColor(bg);
      if (pitch > 0) {
        canvas.cellTextRect(r, x, y, pitch, s);
      } else {
        canvas.textRect(r, x, y, s);
      }
    };
    auto fill = [&](const Rect& r, QColor c) {
      canvas.setBrushColor(c);
      canvas.fillRect(r);
    };
    text({10, 10, 200, 40}, 10, 12, 0, "0x0000001F", Qt::black, kPaper[1]);
    fill({40, 0, 70, 60}, Qt::red);
    text({60, 20, 150, 50}, 60, 22, 12, "WMW", Qt::blue, kPaper[2]);
    fill({100, 70, 130, 100}, Qt::green);
    text({0, 60, 300, 120}, 5, 70, 11, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", Qt::black, kPaper[0]);
    fill({10, 80, 20, 90}, Qt::red);
  }
  EXPECT_EQ(difference(plainImg, canvasImg), "");
}

// Drawing with the painter after endBatch lands on top of the batch.
TEST(Canvas, EndBatchDrawsEverythingHeldBack) {
  QImage img = Blank(100, 40);
  QPainter p(&img);
  Canvas canvas(&p);
  canvas.beginBatch();
  canvas.setBrushColor(Qt::black);
  canvas.fillRect({0, 0, 50, 40});
  canvas.font().setColor(Qt::black);
  canvas.setBrushColor(Qt::yellow);
  canvas.textRect({50, 0, 100, 40}, 50, 5, "M");
  canvas.endBatch();
  p.fillRect(QRect(0, 0, 100, 20), Qt::red);
  p.end();
  EXPECT_EQ(img.pixel(10, 10), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(10, 30), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(90, 30), qRgb(255, 255, 0));
}

// A batch with more colours than it keeps slots for: every fill still gets
// its own colour.
TEST(Canvas, BatchOfManyColoursKeepsEachColour) {
  constexpr int W = 300, h = 250;  // 75 000 cells: more than 16-bit slots
  QImage img = Blank(W, h);
  {
    QPainter p(&img);
    Canvas canvas(&p);
    canvas.beginBatch();
    for (int i = 0; i < W * h; ++i) {
      canvas.setBrushColor(QColor::fromRgb(QRgb(i + 1)));
      canvas.fillRect({i % W, i / W, i % W + 1, i / W + 1});
    }
    canvas.endBatch();
  }
  int wrong = 0;
  for (int i = 0; i < W * h; ++i) {
    if (img.pixel(i % W, i / W) != (QRgb(i + 1) | 0xFF000000u)) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

// Text on a grid of cells puts each character on its cell, however the
// font advances: one call for a row of characters looks like one call per
// character at the cell positions.
TEST(Canvas, CellTextPutsEachCharacterOnItsCell) {
  Font font;
  font.setName("DejaVu Sans Mono");
  font.setHeight(-13);
  const int32_t advance = QFontMetrics(font.toQFont()).horizontalAdvance('0');
  const int32_t pitch = advance + 3;
  const std::string text = "0123456789ABCDEF0123456789ABCDEF";
  const int32_t width = pitch * (int32_t(text.size()) + 2);
  QImage grid = Blank(width, 30), single = Blank(width, 30);
  auto setUp = [&](Canvas& canvas) {
    canvas.font().assign(font);
    canvas.font().setColor(Qt::black);
    canvas.setBrushColor(Qt::white);
    canvas.setCharExtra(1);
  };
  {
    QPainter p(&grid);
    Canvas canvas(&p);
    setUp(canvas);
    canvas.cellTextRect({0, 0, width, 30}, pitch, 5, pitch, text);
  }
  {
    QPainter p(&single);
    Canvas canvas(&p);
    setUp(canvas);
    canvas.fillRect({0, 0, width, 30});
    for (size_t k = 0; k < text.size(); ++k) {
      const int32_t x = pitch * (int32_t(k) + 1);
      canvas.textRect({x, 0, x + pitch, 30}, x, 5, text.substr(k, 1));
    }
  }
  EXPECT_EQ(difference(grid, single), "");
}

}  // namespace
