#include "platform/Canvas.h"

#include <cmath>
#include <cstdlib>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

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

void TFont::SetName(const QString& name) {
  if (name == FName) return;
  FName = name;
  Changed();
}

void TFont::SetHeight(int32_t height) {
  if (height == FHeight) return;
  FHeight = height;
  Changed();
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
  Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
  if (pitch == FPitch) return;
  FPitch = pitch;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Changed();
}

void TFont::Assign(const TFont& other) {
  if (&other == this) return;
  const bool same = FName == other.FName && FHeight == other.FHeight && FStyle == other.FStyle &&
                    FPitch == other.FPitch && FColor == other.FColor;
  FName = other.FName;
  FHeight = other.FHeight;
  FStyle = other.FStyle;
  FPitch = other.FPitch;
  FColor = other.FColor;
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

// -------------------------------------------------------------------- TCanvas

TCanvas::TCanvas(QPainter* painter, QPaintDevice* device)
    : FPainter(painter), FDevice(device ? device : (painter ? painter->device() : nullptr)) {}

void TCanvas::SetCharExtra(int32_t pixels) { FCharExtra = pixels; }

QFont TCanvas::CurrentQFont() {
  QFont f = FFont.ToQFont();
  if (FCharExtra != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, FCharExtra);
  return f;
}

void TCanvas::FillRect(const TRect& rect) {
  if (!FPainter || rect.IsEmpty()) return;
  FPainter->fillRect(rect.ToQRect(), ToQColor(FBrushColor));
}

void TCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  if (!FPainter) return;
  const QFont f = CurrentQFont();
  FPainter->setFont(f);
  const QFontMetrics fm(f, FDevice);
  const QString s = BytesToQString(text);
  if (FBrushStyle == bsSolid) {
    FPainter->fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), ToQColor(FBrushColor));
  }
  FPainter->setPen(ToQColor(FFont.Color()));
  FPainter->drawText(QPoint(x, y + fm.ascent()), s);
}

void TCanvas::TextRect(const TRect& rect, int32_t x, int32_t y, std::string_view text) {
  if (!FPainter) return;
  if (FBrushStyle == bsSolid) FillRect(rect);
  if (text.empty() || rect.IsEmpty()) return;
  const QFont f = CurrentQFont();
  FPainter->setFont(f);
  FPainter->setPen(ToQColor(FFont.Color()));
  const QFontMetrics fm(f, FDevice);
  const bool hadClip = FPainter->hasClipping();
  const QRegion oldClip = hadClip ? FPainter->clipRegion() : QRegion();
  FPainter->setClipRect(rect.ToQRect(), hadClip ? Qt::IntersectClip : Qt::ReplaceClip);
  FPainter->drawText(QPoint(x, y + fm.ascent()), BytesToQString(text));
  if (hadClip) {
    FPainter->setClipRegion(oldClip);
  } else {
    FPainter->setClipping(false);
  }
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
