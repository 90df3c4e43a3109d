#pragma once
// A text caret for a widget: Qt has no system caret, so the owner draws it
// over its content with Paint. It blinks at the desktop's rate while shown.

#include <cstdint>

#include <QObject>

#include "platform/Types.h"

class QPainter;
class QTimer;
class QWidget;

class TCaret : public QObject {
  Q_OBJECT

 public:
  explicit TCaret(QWidget* owner);
  ~TCaret() override;

  // A solid caret of the given size, hidden until shown. Creating again
  // replaces the old caret.
  bool Create(int32_t width, int32_t height);
  void Destroy();
  void SetPos(int32_t x, int32_t y);
  void Show();
  // False when there is no caret to hide.
  bool Hide();

  bool Created() const { return FCreated; }
  bool Visible() const { return FCreated && FVisible; }
  // Whether the blink phase currently shows the caret.
  bool BlinkOn() const { return FBlinkOn; }
  TRect Rect() const { return {FX, FY, FX + FWidth, FY + FHeight}; }

  // Inverts the caret's rectangle while it is visible and in its on phase.
  void Paint(QPainter& painter) const;

 private:
  void Blink();
  void Restart();
  void Refresh();
  QWidget* FOwner;
  QTimer* FTimer;
  bool FCreated = false;
  bool FVisible = false;
  bool FBlinkOn = true;
  int32_t FX = 0, FY = 0, FWidth = 0, FHeight = 0;
};
