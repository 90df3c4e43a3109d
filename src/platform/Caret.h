#pragma once
// A text caret for a widget: Qt has no system caret, so the owner draws it
// over its content with Paint. It blinks at the desktop's rate while shown.

#include <cstdint>

#include <QObject>

#include "platform/Types.h"

class QPainter;
class QTimer;
class QWidget;

class Caret : public QObject {
  Q_OBJECT

 public:
  explicit Caret(QWidget* owner);
  ~Caret() override;

  // A solid caret of the given size, hidden until shown. Creating again
  // replaces the old caret.
  bool create(int32_t width, int32_t height);
  void destroy();
  void setPos(int32_t x, int32_t y);
  void show();
  // False when there is no caret to hide.
  bool hide();

  bool created() const { return m_created; }
  bool visible() const { return m_created && m_visible; }
  // Whether the blink phase currently shows the caret.
  bool blinkOn() const { return m_blinkOn; }
  Rect rect() const { return {FX, FY, FX + m_width, FY + m_height}; }

  // Inverts the caret's rectangle while it is visible and in its on phase.
  void draw(QPainter& painter) const;

 private:
  void blink();
  void restart();
  void refresh();
  QWidget* m_owner;
  QTimer* m_timer;
  bool m_created = false;
  bool m_visible = false;
  bool m_blinkOn = true;
  int32_t FX = 0, FY = 0, m_width = 0, m_height = 0;
};
