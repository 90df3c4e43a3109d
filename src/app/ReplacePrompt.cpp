#include "app/ReplacePrompt.h"

#include <QLabel>
#include <QPushButton>

#include "platform/Dialogs.h"

TReplacePromptForm* ReplacePromptForm = nullptr;

TReplacePromptForm::TReplacePromptForm(QWidget* parent)
    : TDialogForm(parent, QStringLiteral("Confirm"), 365, 90) {
  setObjectName(QStringLiteral("ReplacePromptForm"));
  LBText = new QLabel(QStringLiteral("A"), this);
  LBText->setObjectName(QStringLiteral("LBText"));
  // The question quotes the user's text: never read it as markup, and wrap
  // a long one rather than cut it off at the form's edge.
  LBText->setTextFormat(Qt::PlainText);
  LBText->setWordWrap(true);
  LBText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LBText->setGeometry(16, 16, 365 - 32, 30);

  struct {
    QPushButton** Button;
    const char* Name;
    const char* Caption;
    int Result;
    int Left;
  } const buttons[] = {
      {&BUYes, "BUYes", "Yes", mrYes, 16},
      {&BuNo, "BuNo", "No", mrNo, 104},
      {&BUAll, "BUAll", "All", mrAll, 192},
      {&BUCancel, "BUCancel", "Cancel", mrCancel, 280},
  };
  for (const auto& b : buttons) {
    *b.Button = AddButton(b.Name, QString::fromLatin1(b.Caption), b.Result);
    (*b.Button)->setGeometry(b.Left, 48, 75, 25);
  }
}
