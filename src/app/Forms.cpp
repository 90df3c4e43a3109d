/*
 * Shared pieces for fixed-size dialogs. One is a form with a set client size and the dialog font,
 * centred on a screen when it is first shown. Another makes buttons that run an action and may
 * then close the form with a result. There are also a Latin-1 validator, editable text combos that
 * use it, and a helper that lines labelled boxes up on one left edge.
 */
#include "app/Forms.h"

#include <algorithm>

#include <QComboBox>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "platform/Errors.h"

TDialogForm::TDialogForm(QWidget* parent, const QString& caption, int clientWidth, int clientHeight)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(caption);
  setFont(DialogFont());
  SetClientSize(clientWidth, clientHeight);
}

void TDialogForm::SetClientSize(int clientWidth, int clientHeight) { setFixedSize(clientWidth, clientHeight); }

void TDialogForm::setVisible(bool visible) {
  // The form is centred only on the change from hidden to visible, on the parent's screen or else
  // the primary one; an area 1920 wide at left 0 and a form 400 wide give x = 760.
  if (visible && !isVisible()) {
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
      const QRect area = screen->availableGeometry();
      move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
  }
  QDialog::setVisible(visible);
}

// Escape and the close button end the form with result 2 rather than Rejected (0).
void TDialogForm::reject() { done(2); }

QPushButton* TDialogForm::AddButton(const char* objectName, const QString& caption, int modalResult,
                                    std::function<void()> onClick) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(QString::fromLatin1(objectName));
  // onClick runs first; a modalResult of 0 leaves the form open, and any other value closes it
  // with that result.
  connect(button, &QPushButton::clicked, this, Reporting([this, modalResult, onClick = std::move(onClick)] {
            if (onClick) onClick();
            if (modalResult != 0) done(modalResult);
          }));
  return button;
}

QValidator::State TLatin1Validator::validate(QString& input, int&) const {
  for (const QChar c : input) {
    if (c.unicode() > 0xFF) return Invalid;
  }
  return Acceptable;
}

QComboBox* NewTextCombo(QWidget* parent, const char* objectName) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(objectName));
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setValidator(new TLatin1Validator(combo));
  // Lists of earlier texts are searched by the code, not completed inline.
  combo->setCompleter(nullptr);
  return combo;
}

// Every label must have a buddy. The shared left edge is the largest of any buddy's x and any
// label's right edge plus 4. Each buddy then moves to that edge and keeps its right edge. A label
// ending at 80 with boxes at 70 and 90 gives 90, so a box spanning 70 to 200 becomes 90 to 200.
void MakeRoomForLabels(std::initializer_list<QLabel*> Labels) {
  int left = 0;
  for (QLabel* label : Labels) {
    left = std::max({left, label->buddy()->x(), label->x() + label->width() + 4});
  }
  for (QLabel* label : Labels) {
    QWidget* box = label->buddy();
    const int right = box->x() + box->width();
    box->setGeometry(left, box->y(), right - left, box->height());
  }
}
