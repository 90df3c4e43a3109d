#pragma once
// The question before each replacement: Yes, No, All or Cancel.

#include <QDialog>
#include <QDialogButtonBox>

class QLabel;
class QPushButton;

class ReplacePrompt : public QDialog {
  Q_OBJECT

 public:
  // The answers, as the dialog ends with them (Rejected: Cancel).
  enum Result { Yes = QDialogButtonBox::Yes, No = QDialogButtonBox::No, All = QDialogButtonBox::YesToAll };

  explicit ReplacePrompt(QWidget* parent = nullptr);

  // The question names the text being replaced.
  void setTextToFind(const QString& text);

  QLabel* questionLabel() const { return m_question; }
  QPushButton* yesButton() const { return m_yesButton; }
  QPushButton* noButton() const { return m_noButton; }
  QPushButton* allButton() const { return m_allButton; }
  QPushButton* cancelButton() const { return m_cancelButton; }

 private:
  QLabel* m_question;
  QPushButton* m_yesButton;
  QPushButton* m_noButton;
  QPushButton* m_allButton;
  QPushButton* m_cancelButton;
};
