/*
 * Runs a blinking caret that the owner widget paints. Each change of state repaints the caret's
 * rectangle through refresh, and restart sets the blink phase to on and runs the timer only while
 * the caret is created and visible. Each timer tick flips the phase, and draw inverts the
 * rectangle.
 */
#include "platform/Caret.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

Caret::Caret(QWidget* owner) : QObject(owner), m_owner(owner), m_timer(new QTimer(this)) {
  connect(m_timer, &QTimer::timeout, this, &Caret::blink);
}

Caret::~Caret() = default;

void Caret::refresh() {
  if (m_owner && m_width > 0 && m_height > 0) m_owner->update(rect().toQRect());
}

void Caret::restart() {
  m_blinkOn = true;
  const int flash = QApplication::cursorFlashTime();
  if (m_created && m_visible && flash > 0) {
    // Half the flash time per tick gives one on-off cycle per flash period, e.g. 1000 ms toggles
    // every 500 ms.
    m_timer->start(flash / 2);
  } else {
    m_timer->stop();
  }
}

bool Caret::create(int32_t width, int32_t height) {
  if (m_created) destroy();
  if (width <= 0 || height <= 0) return false;
  m_created = true;
  m_visible = false;
  m_width = width;
  m_height = height;
  restart();
  return true;
}

void Caret::destroy() {
  if (!m_created) return;
  // Repaint before clearing the state, so the caret's last rectangle is erased.
  refresh();
  m_created = false;
  m_visible = false;
  m_timer->stop();
}

void Caret::setPos(int32_t x, int32_t y) {
  if (x == FX && y == FY) return;
  // Repaints the old position before moving and the new one after.
  refresh();
  FX = x;
  FY = y;
  restart();
  refresh();
}

void Caret::show() {
  if (!m_created) return;
  if (!m_visible) {
    m_visible = true;
    restart();
  }
  refresh();
}

bool Caret::hide() {
  if (!m_created) return false;
  if (m_visible) {
    m_visible = false;
    restart();
    refresh();
  }
  return true;
}

void Caret::blink() {
  m_blinkOn = !m_blinkOn;
  refresh();
}

void Caret::draw(QPainter& painter) const {
  if (!visible() || !m_blinkOn) return;
  painter.save();
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.fillRect(rect().toQRect(), Qt::white);
  painter.restore();
}
