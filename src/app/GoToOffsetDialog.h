#pragma once
// Go to Offset: an offset typed in decimal or in hexadecimal after 0x,
// counted from the start of the data or, after + or -, from the caret.
// Confirming with Shift held (or with "Extend selection" checked) extends
// the selection to the offset instead of moving the caret there.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

struct OffsetTarget {
  bool ok = false;
  qint64 offset = 0;
  // Why the text names no offset in the data, when ok is false.
  QString error;
};

// The offset that text names, for a caret at caret in data of size bytes.
// The end position (offset size) is a place for the caret too.
OffsetTarget resolveOffset(const QString& text, qint64 caret, qint64 size);

class GoToOffsetDialog : public QDialog {
  Q_OBJECT

 public:
  explicit GoToOffsetDialog(QWidget* parent = nullptr);

  // The caret and the data size that offsets are checked against.
  void setPosition(qint64 caret, qint64 size);
  // Valid after the dialog was accepted.
  qint64 target() const { return m_target; }
  bool extendSelection() const { return m_extend; }

  QLineEdit* offsetEdit() const { return m_offset; }
  QCheckBox* extendBox() const { return m_extendBox; }
  QPushButton* goButton() const { return m_go; }

  void accept() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QLineEdit* m_offset;
  QCheckBox* m_extendBox;
  QPushButton* m_go;
  qint64 m_caret = 0;
  qint64 m_size = 0;
  qint64 m_target = 0;
  bool m_extend = false;
  bool m_shiftConfirm = false;
};
