#pragma once
// The Replace dialog: the Find dialog with a replacement text, a prompt
// option and a Replace All button.

#include "app/FindDialog.h"

class ReplaceDialog : public FindDialog {
  Q_OBJECT

 public:
  explicit ReplaceDialog(QWidget* parent = nullptr);

  void setData(const SearchRequest& data, bool selectionAvailable) override;
  void getData(SearchRequest& data) override;

  // The replacement text as a byte string.
  std::string textToReplace() const;

  QComboBox* replaceTextBox() const { return m_replaceText; }
  QCheckBox* promptOnReplaceBox() const { return m_promptOnReplace; }
  QPushButton* replaceAllButton() const { return m_replaceAllButton; }

 protected:
  void updateButtons() override;
  // The find text's list is kept by the Find dialog only.
  void findClicked() override;

 private:
  QComboBox* m_replaceText;
  QCheckBox* m_promptOnReplace;
  QPushButton* m_replaceAllButton;
};
