#include "platform/Caret.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

TCaret::TCaret(QWidget* owner) : QObject(owner), FOwner(owner), FTimer(new QTimer(this)) {
  connect(FTimer, &QTimer::timeout, this, &TCaret::Blink);
}

TCaret::~TCaret() = default;

void TCaret::Refresh() {
  if (FOwner && FWidth > 0 && FHeight > 0) FOwner->update(Rect().ToQRect());
}

void TCaret::Restart() {
  FBlinkOn = true;
  const int flash = QApplication::cursorFlashTime();
  if (FCreated && FVisible && flash > 0) {
    FTimer->start(flash / 2);
  } else {
    FTimer->stop();
  }
}

bool TCaret::Create(int32_t width, int32_t height) {
  if (FCreated) Destroy();
  if (width <= 0 || height <= 0) return false;
  FCreated = true;
  FVisible = false;
  FWidth = width;
  FHeight = height;
  Restart();
  return true;
}

void TCaret::Destroy() {
  if (!FCreated) return;
  Refresh();
  FCreated = false;
  FVisible = false;
  FTimer->stop();
}

void TCaret::SetPos(int32_t x, int32_t y) {
  if (x == FX && y == FY) return;
  Refresh();
  FX = x;
  FY = y;
  Restart();
  Refresh();
}

void TCaret::Show() {
  if (!FCreated) return;
  if (!FVisible) {
    FVisible = true;
    Restart();
  }
  Refresh();
}

bool TCaret::Hide() {
  if (!FCreated) return false;
  if (FVisible) {
    FVisible = false;
    Restart();
    Refresh();
  }
  return true;
}

void TCaret::Blink() {
  FBlinkOn = !FBlinkOn;
  Refresh();
}

void TCaret::Paint(QPainter& painter) const {
  if (!Visible() || !FBlinkOn) return;
  painter.save();
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.fillRect(Rect().ToQRect(), Qt::white);
  painter.restore();
}
