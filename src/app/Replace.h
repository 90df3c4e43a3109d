#pragma once
// The "Replace Text" dialog: the Find Text dialog with a replacement text, a
// prompt option and a Replace All button.

#include "app/Search.h"

class TReplaceForm : public TSearchForm {
  Q_OBJECT

 public:
  explicit TReplaceForm(QWidget* parent = nullptr);

  void SetData(const TKHexEditorSearchData& Data, bool SelAvail) override;
  void GetData(TKHexEditorSearchData& Data) override;

  // The replacement text as a byte string.
  std::string TextToReplace() const;

  QLabel* LBReplaceText;
  QComboBox* CBTextToReplace;
  QCheckBox* CBPromptOnReplace;
  QPushButton* BUReplaceAll;

  void CBTextToFindChange() override;
  void CBTextToReplaceClick();

 protected:
  void FindButtonClick() override { CBTextToReplaceClick(); }
};

extern TReplaceForm* ReplaceForm;
