/*
 * Supplies tool-bar icons by index. ToolImage tries up to three icon-theme names for the index and
 * returns the first themed icon that paints a non-transparent pixel at 24 by 24; otherwise it
 * falls back to a picture drawn with QPainter. The drawn pictures are built from a few shape
 * helpers in a 24-unit coordinate space. Each is rendered at scale 1 and 2 into one icon, so
 * high-density screens get sharp pixels.
 */
#include "app/ToolImages.h"

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Theme names tried in order for each image index.
const char* const ThemeNames[ToolImageCount][3] = {
    {"document-new", nullptr, nullptr},
    {"document-open", nullptr, nullptr},
    {"document-save", nullptr, nullptr},
    {"document-save-as", nullptr, nullptr},
    {"document-print-preview", nullptr, nullptr},
    {"document-print", nullptr, nullptr},
    {"edit-copy", nullptr, nullptr},
    {"edit-cut", nullptr, nullptr},
    {"edit-paste", nullptr, nullptr},
    {"edit-undo", nullptr, nullptr},
    {"edit-redo", nullptr, nullptr},
    {"edit-delete", nullptr, nullptr},
    {"edit-find", nullptr, nullptr},
    {"edit-find-next", "go-next", nullptr},
    {"edit-find-replace", nullptr, nullptr},
    {"document-edit", "accessories-text-editor", "document-properties"},
};

const QColor Outline(60, 60, 60);
const QColor Paper(255, 255, 255);

// Outlines a sheet whose top right corner is cut off by fold units, then draws the two short lines
// of the folded flap. Coordinates ending in .5 put 1-pixel lines on pixel centres at scale 1.
void Page(QPainter& p, QRectF r) {
  const qreal fold = 5;
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - fold, r.top());
  path.lineTo(r.right(), r.top() + fold);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(QPen(Outline, 1));
  p.setBrush(Paper);
  p.drawPath(path);
  p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
  p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

void TextLines(QPainter& p, QRectF r, int count) {
  p.setPen(QPen(QColor(150, 150, 150), 1));
  for (int i = 0; i < count; ++i) {
    // Lines are 3 units apart, starting 3 below the top and inset 2.5 at each side; three lines in
    // a rect with top 5.5 fall at 8.5, 11.5 and 14.5.
    const qreal y = r.top() + 3 + i * 3;
    p.drawLine(QPointF(r.left() + 2.5, y), QPointF(r.right() - 2.5, y));
  }
}

void Magnifier(QPainter& p, QPointF centre, qreal radius) {
  p.setPen(QPen(QColor(90, 60, 30), 3, Qt::SolidLine, Qt::RoundCap));
  // 0.7071 approximates the sine of 45 degrees, so the handle starts on the rim at the lower right
  // and runs 0.9 radius further out. The handle is drawn first so the lens covers its inner end.
  const qreal d = radius * 0.7071;
  p.drawLine(centre + QPointF(d, d), centre + QPointF(d + radius * 0.9, d + radius * 0.9));
  p.setPen(QPen(Outline, 1.5));
  p.setBrush(QColor(190, 225, 250));
  p.drawEllipse(centre, radius, radius);
}

void Floppy(QPainter& p, QRectF r) {
  p.setPen(QPen(QColor(20, 40, 90), 1));
  p.setBrush(QColor(50, 90, 170));
  p.drawRoundedRect(r, 2, 2);
  p.setBrush(Paper);
  p.setPen(Qt::NoPen);
  // The white label covers the top 40 percent between 3-unit margins; the grey shutter covers the
  // bottom 35 percent, one unit short of the edge.
  p.drawRect(QRectF(r.left() + 3, r.top() + 1, r.width() - 6, r.height() * 0.4));
  p.setBrush(QColor(200, 200, 210));
  p.drawRect(QRectF(r.left() + 4, r.bottom() - r.height() * 0.35, r.width() - 8, r.height() * 0.35 - 1));
}

void Pencil(QPainter& p, QPointF tip, qreal length) {
  p.save();
  p.translate(tip);
  // After the translation to the tip and the -45 degree rotation, the body lies along the x axis
  // and rises to the upper right. It tapers to the tip over the first 4 units, is 4.4 wide, and
  // ends in a 3-unit pink cap.
  p.rotate(-45);
  QPainterPath body;
  body.moveTo(0, 0);
  body.lineTo(4, -2.2);
  body.lineTo(length, -2.2);
  body.lineTo(length, 2.2);
  body.lineTo(4, 2.2);
  body.closeSubpath();
  p.setPen(QPen(Outline, 1));
  p.setBrush(QColor(240, 190, 40));
  p.drawPath(body);
  p.setBrush(QColor(230, 120, 120));
  p.drawRect(QRectF(length - 3, -2.2, 3, 4.4));
  p.restore();
}

void CurvedArrow(QPainter& p, bool left) {
  p.save();
  // For the right-pointing arrow the drawing is mirrored about x = 12: translating by 24 and
  // scaling x by -1 maps x to 24 - x.
  if (!left) {
    p.translate(24, 0);
    p.scale(-1, 1);
  }
  QPainterPath arc;
  arc.moveTo(7, 9);
  // Two cubic segments bend from near the head over the top and down to end at 13,20; the
  // triangular head spanning x 2 to 10 is filled after the stroke in the same green.
  arc.cubicTo(14, 4, 22, 8, 20, 16);
  arc.cubicTo(19, 19, 16, 20, 13, 20);
  p.setPen(QPen(QColor(40, 110, 40), 3, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(arc);
  QPolygonF head;
  head << QPointF(2, 9) << QPointF(10, 3.5) << QPointF(10, 14.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 110, 40));
  p.drawPolygon(head);
  p.restore();
}

void Draw(QPainter& p, int index) {
  // Each case number is the image index shared with ThemeNames and the tool-bar buttons; an
  // unknown index draws nothing and leaves a transparent picture.
  switch (index) {
    case 0: {  // new
      Page(p, QRectF(4.5, 2.5, 14, 19));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(250, 200, 0));
      QPolygonF star;
      for (int i = 0; i < 10; ++i) {
        // Ten points alternate between radius 5 and 2.2, 36 degrees apart starting straight up,
        // which gives a five-pointed star centred at 18,6.
        const qreal a = M_PI / 5 * i - M_PI / 2;
        const qreal r = (i % 2) ? 2.2 : 5;
        star << QPointF(18 + r * std::cos(a), 6 + r * std::sin(a));
      }
      p.drawPolygon(star);
      break;
    }
    case 1: {  // open
      p.setPen(QPen(QColor(120, 90, 20), 1));
      p.setBrush(QColor(230, 190, 90));
      QPainterPath back;
      back.moveTo(2.5, 5.5);
      back.lineTo(9.5, 5.5);
      back.lineTo(11.5, 7.5);
      back.lineTo(20.5, 7.5);
      back.lineTo(20.5, 19.5);
      back.lineTo(2.5, 19.5);
      back.closeSubpath();
      p.drawPath(back);
      p.setBrush(QColor(250, 215, 120));
      QPolygonF front;
      front << QPointF(5.5, 10.5) << QPointF(22.5, 10.5) << QPointF(20.5, 19.5) << QPointF(2.5, 19.5);
      p.drawPolygon(front);
      break;
    }
    case 2:  // save
      Floppy(p, QRectF(3.5, 3.5, 17, 17));
      break;
    case 3:  // save as
      Floppy(p, QRectF(2.5, 2.5, 15, 15));
      // The pencil tip sits at 11,21, below the disk's lower edge at 17.5, and reaches 13 units
      // toward the upper right across the disk.
      Pencil(p, QPointF(11, 21), 13);
      break;
    case 4:  // print preview
      Page(p, QRectF(3.5, 2.5, 14, 19));
      TextLines(p, QRectF(3.5, 5.5, 14, 10), 3);
      Magnifier(p, QPointF(13, 13), 4.5);
      break;
    case 5: {  // print
      Page(p, QRectF(6.5, 2.5, 11, 9));
      p.setPen(QPen(Outline, 1));
      p.setBrush(QColor(170, 170, 175));
      p.drawRoundedRect(QRectF(2.5, 9.5, 19, 9), 2, 2);
      p.setBrush(Paper);
      p.drawRect(QRectF(6.5, 15.5, 11, 6));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(60, 180, 60));
      p.drawEllipse(QPointF(18.5, 12.5), 1.2, 1.2);
      break;
    }
    case 6:  // copy
      Page(p, QRectF(2.5, 2.5, 12, 15));
      Page(p, QRectF(9.5, 6.5, 12, 15));
      TextLines(p, QRectF(9.5, 9.5, 12, 10), 3);
      break;
    case 7: {  // cut
      p.setPen(QPen(QColor(110, 110, 120), 2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(7, 2), QPointF(15.5, 15));
      p.drawLine(QPointF(17, 2), QPointF(8.5, 15));
      p.setPen(QPen(QColor(190, 30, 30), 2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(7, 18.5), 3.3, 3.3);
      p.drawEllipse(QPointF(17, 18.5), 3.3, 3.3);
      break;
    }
    case 8: {  // paste
      p.setPen(QPen(QColor(90, 60, 30), 1));
      p.setBrush(QColor(180, 130, 70));
      p.drawRoundedRect(QRectF(3.5, 3.5, 15, 18), 2, 2);
      p.setBrush(QColor(200, 200, 205));
      p.drawRect(QRectF(7.5, 1.5, 7, 4));
      Page(p, QRectF(10.5, 8.5, 11, 14));
      TextLines(p, QRectF(10.5, 11.5, 11, 9), 3);
      break;
    }
    case 9:  // undo
      CurvedArrow(p, true);
      break;
    case 10:  // redo
      CurvedArrow(p, false);
      break;
    case 11:  // delete
      p.setPen(QPen(QColor(200, 30, 30), 4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      break;
    case 12:  // search
      Magnifier(p, QPointF(10, 10), 6);
      break;
    case 13: {  // search again
      Magnifier(p, QPointF(9, 9), 5.5);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(40, 140, 40));
      QPolygonF arrow;
      arrow << QPointF(13, 17) << QPointF(18, 17) << QPointF(18, 14) << QPointF(23, 19) << QPointF(18, 24)
            << QPointF(18, 21) << QPointF(13, 21);
      p.drawPolygon(arrow);
      break;
    }
    case 14: {  // replace
      Magnifier(p, QPointF(9, 9), 5.5);
      p.setPen(QPen(QColor(40, 90, 180), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      p.drawLine(QPointF(13, 17), QPointF(22, 17));
      p.drawPolyline(QPolygonF() << QPointF(19, 14) << QPointF(22, 17) << QPointF(19, 20));
      p.drawLine(QPointF(22, 22), QPointF(13, 22));
      break;
    }
    case 15:  // edit mode
      Page(p, QRectF(2.5, 2.5, 13, 18));
      TextLines(p, QRectF(2.5, 5.5, 13, 10), 3);
      Pencil(p, QPointF(9, 21), 17);
      break;
    default:
      break;
  }
}

}  // namespace

QIcon DrawnToolImage(int Index) {
  QIcon icon;
  // Scale 2 draws the same 24-unit picture into a 48-pixel pixmap; the device pixel ratio lets the
  // painter keep 24-unit coordinates and lets QIcon pick the sharper copy.
  for (const int scale : {1, 2}) {
    QPixmap pixmap(ToolImageSize * scale, ToolImageSize * scale);
    pixmap.setDevicePixelRatio(scale);
    // Filled transparent first, since a new QPixmap's contents are undefined.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    Draw(p, Index);
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

bool IconShows(const QIcon& Icon, QSize Size) {
  if (Icon.isNull()) return false;
  // Converting to ARGB32 gives one QRgb per pixel whatever format the theme delivered, so the scan
  // can read alpha directly.
  const QImage image = Icon.pixmap(Size).toImage().convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return false;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The first pixel with any alpha proves the icon shows; an image that is fully transparent
      // counts as blank.
      if (qAlpha(line[x]) != 0) return true;
    }
  }
  return false;
}

QIcon ToolImage(int Index) {
  // An out-of-range index gives a null icon rather than reading past ThemeNames.
  if (Index < 0 || Index >= ToolImageCount) return QIcon();
  for (const char* name : ThemeNames[Index]) {
    if (!name) break;
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(name));
    if (IconShows(themed, QSize(ToolImageSize, ToolImageSize))) return themed;
  }
  return DrawnToolImage(Index);
}
