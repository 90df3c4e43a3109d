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

struct TFontCase {
  const char* Name;
  int32_t Height;
  TFontStyles Style;
  TFontPitch Pitch;
};

void PrintTo(const TFontCase& f, std::ostream* os) {
  *os << f.Name << " " << -f.Height << "px" << (f.Style.Contains(fsBold) ? " bold" : "")
      << (f.Style.Contains(fsItalic) ? " italic" : "");
}

void ApplyFont(TFont& font, const TFontCase& f) {
  font.SetName(f.Name);
  font.SetHeight(f.Height);
  font.SetStyle(f.Style);
  font.SetPitch(f.Pitch);
}

// The plain way: fill, then draw each character where the call says,
// clipped to the rectangle, with nothing held back.
class TPlainPainter {
 public:
  TPlainPainter(QPainter& p, const TFontCase& f) : FPainter(p) {
    TFont font;
    ApplyFont(font, f);
    FFont = font.ToQFont();
    FAscent = QFontMetrics(FFont, p.device()).ascent();
  }
  void SetCharExtra(int32_t extra) { FExtra = extra; }
  void Fill(const TRect& r, QColor c) { FPainter.fillRect(r.ToQRect(), c); }
  void Text(const TRect& r, int32_t x, int32_t y, int32_t pitch, const std::string& text, QColor fg, QColor bg) {
    Fill(r, bg);
    FPainter.save();
    QFont f = FFont;
    if (FExtra != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, FExtra);
    FPainter.setFont(f);
    FPainter.setPen(fg);
    FPainter.setClipRect(r.ToQRect(), Qt::IntersectClip);
    if (pitch > 0) {
      for (size_t k = 0; k < text.size(); ++k) {
        FPainter.drawText(QPoint(x + int32_t(k) * pitch, y + FAscent), QString(QChar(uint8_t(text[k]))));
      }
    } else {
      FPainter.drawText(QPoint(x, y + FAscent), BytesToQString(text));
    }
    FPainter.restore();
  }

 private:
  QPainter& FPainter;
  QFont FFont;
  int FAscent = 0;
  int32_t FExtra = 0;
};

QImage Blank(int w, int h, QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
  QImage img(w, h, format);
  img.fill(Qt::white);
  return img;
}

// Number of pixels that differ, and the first one.
std::string Difference(const QImage& a, const QImage& b) {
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
void PaintByteGrid(const TFontCase& fc, const std::function<void(QPainter&)>& transform, QImage& plainImg,
                   QImage& canvasImg) {
  const int32_t pitch = 13, lineHeight = 24, top = 3;
  auto cell = [&](int b) {
    const int32_t x = 5 + (b % 16) * pitch, y = top + (b / 16) * lineHeight;
    return TRect{x, y, x + pitch, y + lineHeight};
  };
  {
    QPainter p(&plainImg);
    transform(p);
    TPlainPainter plain(p, fc);
    for (int b = 0; b < 256; ++b) {
      const TRect r = cell(b);
      plain.Text(r, r.Left, r.Top + 2, pitch, std::string(1, char(b)), kInk[b % 3], kPaper[(b / 3) % 3]);
    }
  }
  {
    QPainter p(&canvasImg);
    transform(p);
    TCanvas canvas(&p);
    ApplyFont(canvas.Font(), fc);
    TCanvasBatch batch(canvas);
    for (int b = 0; b < 256; ++b) {
      const TRect r = cell(b);
      canvas.Font().SetColor(kInk[b % 3]);
      canvas.SetBrushColor(kPaper[(b / 3) % 3]);
      canvas.CellTextRect(r, r.Left, r.Top + 2, pitch, std::string(1, char(b)));
    }
  }
}

class CanvasFonts : public ::testing::TestWithParam<TFontCase> {};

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
      PaintByteGrid(GetParam(), transform, plain, canvas);
      // Cover the soft hyphen's cell in both before comparing.
      {
        QPainter p1(&plain), p2(&canvas);
        transform(p1);
        transform(p2);
        const QRect shy(5 + (0xAD % 16) * 13, 3 + (0xAD / 16) * 24, 13, 24);
        p1.fillRect(shy, Qt::green);
        p2.fillRect(shy, Qt::green);
      }
      EXPECT_EQ(Difference(plain, canvas), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    , CanvasFonts,
    ::testing::Values(TFontCase{"Courier", -15, {fsBold}, fpFixed},  // the editor's default font
                      TFontCase{"DejaVu Sans Mono", -20, {}, fpFixed},
                      TFontCase{"Liberation Mono", -17, {fsItalic}, fpFixed},  // glyphs lean out of their cells
                      TFontCase{"DejaVu Sans", -16, {}, fpVariable}));

TEST(Canvas, SoftHyphenIsDrawn) {
  QImage img = Blank(40, 40);
  {
    QPainter p(&img);
    TCanvas canvas(&p);
    ApplyFont(canvas.Font(), {"Courier", -15, {fsBold}, fpFixed});
    canvas.Font().SetColor(Qt::black);
    canvas.SetBrushColor(Qt::white);
    canvas.CellTextRect({0, 0, 40, 40}, 10, 10, 20, "\xAD");
  }
  int ink = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) ink += img.pixel(x, y) != qRgb(255, 255, 255);
  }
  EXPECT_GT(ink, 0);
}

// Held-back work must never end up on top of later work that covers it.
TEST(Canvas, BatchKeepsPaintingOrder) {
  const TFontCase fc{"DejaVu Sans Mono", -18, {fsBold}, fpFixed};
  QImage plainImg = Blank(300, 120), canvasImg = Blank(300, 120);
  {
    QPainter p(&plainImg);
    TPlainPainter plain(p, fc);
    plain.SetCharExtra(2);
    plain.Text({10, 10, 200, 40}, 10, 12, 0, "0x0000001F", Qt::black, kPaper[1]);
    plain.Fill({40, 0, 70, 60}, Qt::red);                                    // over the text
    plain.Text({60, 20, 150, 50}, 60, 22, 12, "WMW", Qt::blue, kPaper[2]);  // over both
    plain.Fill({100, 70, 130, 100}, Qt::green);                              // beside everything
    plain.Text({0, 60, 300, 120}, 5, 70, 11, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", Qt::black, kPaper[0]);
    plain.Fill({10, 80, 20, 90}, Qt::red);
  }
  {
    QPainter p(&canvasImg);
    TCanvas canvas(&p);
    ApplyFont(canvas.Font(), fc);
    canvas.SetCharExtra(2);
    TCanvasBatch batch(canvas);
    auto text = [&](const TRect& r, int32_t x, int32_t y, int32_t pitch, const char* s, QColor fg, QColor bg) {
      canvas.Font().SetColor(fg);
      canvas.SetBrushColor(bg);
      if (pitch > 0) {
        canvas.CellTextRect(r, x, y, pitch, s);
      } else {
        canvas.TextRect(r, x, y, s);
      }
    };
    auto fill = [&](const TRect& r, QColor c) {
      canvas.SetBrushColor(c);
      canvas.FillRect(r);
    };
    text({10, 10, 200, 40}, 10, 12, 0, "0x0000001F", Qt::black, kPaper[1]);
    fill({40, 0, 70, 60}, Qt::red);
    text({60, 20, 150, 50}, 60, 22, 12, "WMW", Qt::blue, kPaper[2]);
    fill({100, 70, 130, 100}, Qt::green);
    text({0, 60, 300, 120}, 5, 70, 11, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", Qt::black, kPaper[0]);
    fill({10, 80, 20, 90}, Qt::red);
  }
  EXPECT_EQ(Difference(plainImg, canvasImg), "");
}

// Drawing with the painter after EndBatch lands on top of the batch.
TEST(Canvas, EndBatchDrawsEverythingHeldBack) {
  QImage img = Blank(100, 40);
  QPainter p(&img);
  TCanvas canvas(&p);
  canvas.BeginBatch();
  canvas.SetBrushColor(Qt::black);
  canvas.FillRect({0, 0, 50, 40});
  canvas.Font().SetColor(Qt::black);
  canvas.SetBrushColor(Qt::yellow);
  canvas.TextRect({50, 0, 100, 40}, 50, 5, "M");
  canvas.EndBatch();
  p.fillRect(QRect(0, 0, 100, 20), Qt::red);
  p.end();
  EXPECT_EQ(img.pixel(10, 10), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(10, 30), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(90, 30), qRgb(255, 255, 0));
}

// A batch with more colours than it keeps slots for: every fill still gets
// its own colour.
TEST(Canvas, BatchOfManyColoursKeepsEachColour) {
  constexpr int W = 300, H = 250;  // 75 000 cells: more than 16-bit slots
  QImage img = Blank(W, H);
  {
    QPainter p(&img);
    TCanvas canvas(&p);
    canvas.BeginBatch();
    for (int i = 0; i < W * H; ++i) {
      canvas.SetBrushColor(QColor::fromRgb(QRgb(i + 1)));
      canvas.FillRect({i % W, i / W, i % W + 1, i / W + 1});
    }
    canvas.EndBatch();
  }
  int wrong = 0;
  for (int i = 0; i < W * H; ++i) {
    if (img.pixel(i % W, i / W) != (QRgb(i + 1) | 0xFF000000u)) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

// Text on a grid of cells puts each character on its cell, however the
// font advances: one call for a row of characters looks like one call per
// character at the cell positions.
TEST(Canvas, CellTextPutsEachCharacterOnItsCell) {
  TFont font;
  font.SetName("DejaVu Sans Mono");
  font.SetHeight(-13);
  const int32_t advance = QFontMetrics(font.ToQFont()).horizontalAdvance('0');
  const int32_t pitch = advance + 3;
  const std::string text = "0123456789ABCDEF0123456789ABCDEF";
  const int32_t width = pitch * (int32_t(text.size()) + 2);
  QImage grid = Blank(width, 30), single = Blank(width, 30);
  auto setUp = [&](TCanvas& canvas) {
    canvas.Font().Assign(font);
    canvas.Font().SetColor(Qt::black);
    canvas.SetBrushColor(Qt::white);
    canvas.SetCharExtra(1);
  };
  {
    QPainter p(&grid);
    TCanvas canvas(&p);
    setUp(canvas);
    canvas.CellTextRect({0, 0, width, 30}, pitch, 5, pitch, text);
  }
  {
    QPainter p(&single);
    TCanvas canvas(&p);
    setUp(canvas);
    canvas.FillRect({0, 0, width, 30});
    for (size_t k = 0; k < text.size(); ++k) {
      const int32_t x = pitch * (int32_t(k) + 1);
      canvas.TextRect({x, 0, x + pitch, 30}, x, 5, text.substr(k, 1));
    }
  }
  EXPECT_EQ(Difference(grid, single), "");
}

}  // namespace
