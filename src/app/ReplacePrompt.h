#pragma once
// The "Confirm" form that asks whether to replace one occurrence.

#include "app/Forms.h"

class QLabel;
class QPushButton;

class TReplacePromptForm : public TDialogForm {
  Q_OBJECT

 public:
  explicit TReplacePromptForm(QWidget* parent = nullptr);

  QLabel* LBText;
  QPushButton* BUYes;
  QPushButton* BuNo;
  QPushButton* BUAll;
  QPushButton* BUCancel;
};

extern TReplacePromptForm* ReplacePromptForm;
