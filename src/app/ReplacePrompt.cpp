#include "app/ReplacePrompt.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Errors.h"

ReplacePrompt::ReplacePrompt(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("replacePrompt"));
  setWindowTitle(tr("Confirm"));
  m_question = new QLabel(this);
  m_question->setObjectName(QStringLiteral("question"));
  // The question quotes the user's text: never read it as markup, and wrap
  // a long one rather than cut it off at the dialog's edge.
  m_question->setTextFormat(Qt::PlainText);
  m_question->setWordWrap(true);

  auto* buttons = new QDialogButtonBox(this);
  const auto add = [&](QDialogButtonBox::StandardButton which, const char* name, int result) {
    QPushButton* button = buttons->addButton(which);
    button->setObjectName(QLatin1String(name));
    connect(button, &QPushButton::clicked, this, reporting([this, result] { done(result); }));
    return button;
  };
  m_yesButton = add(QDialogButtonBox::Yes, "yes", Yes);
  m_noButton = add(QDialogButtonBox::No, "no", No);
  m_allButton = add(QDialogButtonBox::YesToAll, "all", All);
  m_allButton->setText(tr("&All"));
  m_cancelButton = add(QDialogButtonBox::Cancel, "cancel", Rejected);
  m_yesButton->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_question);
  layout->addWidget(buttons);
  // Wide enough for a quoted text of the usual length on one or two lines.
  setMinimumWidth(380);
}

void ReplacePrompt::setTextToFind(const QString& text) {
  m_question->setText(tr("Replace this occurence of \"%1\"?").arg(text));
}
