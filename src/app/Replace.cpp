/*
 * Builds the Replace dialog on the search form. The constructor reuses the base form's combo,
 * option groups and buttons, moves them to make room for a second text combo, and adds a prompt
 * check box and a Replace All button. SetData and GetData call the base exchange first, then carry
 * the prompt option and the replacement text.
 */
#include "app/Replace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "editor/KHexEditorSearch.h"
#include "platform/Dialogs.h"

TReplaceForm* ReplaceForm = nullptr;

TReplaceForm::TReplaceForm(QWidget* parent) : TSearchForm(parent) {
  setObjectName(QStringLiteral("ReplaceForm"));
  setWindowTitle(QStringLiteral("Replace Text"));
  SetClientSize(330, 267);

  CBTextToFind->setGeometry(80, 8, 241, 21);
  CBTextToReplace = NewTextCombo(this, "CBTextToReplace");
  CBTextToReplace->setGeometry(80, 40, 241, 21);
  LBReplaceText = new QLabel(QStringLiteral("Rep&lace with:"), this);
  LBReplaceText->setObjectName(QStringLiteral("LBReplaceText"));
  LBReplaceText->adjustSize();
  LBReplaceText->move(8, 44);
  LBReplaceText->setBuddy(CBTextToReplace);
  MakeRoomForLabels({LBFindText, LBReplaceText});

  GBOptions->setGeometry(8, 72, 173, 85);
  CBPromptOnReplace = new QCheckBox(QStringLiteral("&Prompt on replace"), GBOptions);
  CBPromptOnReplace->setObjectName(QStringLiteral("CBPromptOnReplace"));
  CBPromptOnReplace->adjustSize();
  CBPromptOnReplace->setGeometry(8, 56, GBOptions->width() - 12, CBPromptOnReplace->height());
  // Only the starting state; SetData sets it from the search options each time the dialog is
  // filled.
  CBPromptOnReplace->setChecked(true);
  GBDirection->setGeometry(192, 72, 129, 65);
  GBScope->move(GBScope->x(), 164);
  GBOrigin->move(GBOrigin->x(), 164);

  BUFind->setText(QStringLiteral("&Replace"));
  BUFind->move(60, 236);
  // Closing with mrAll is how Replace All differs from the Replace button in the dialog's result.
  BUReplaceAll = AddButton("BUReplaceAll", QStringLiteral("Replace &All"), mrAll);
  BUReplaceAll->setGeometry(144, 236, 89, 25);
  BUCancel->move(244, 236);

  // Each call puts its second widget right after the first, chaining the focus order from the find
  // text through the options to Cancel.
  setTabOrder(CBTextToFind, CBTextToReplace);
  setTabOrder(CBTextToReplace, CBMatchCase);
  setTabOrder(CBMatchCase, CBBinarySearch);
  setTabOrder(CBBinarySearch, CBPromptOnReplace);
  setTabOrder(CBPromptOnReplace, RBForward);
  setTabOrder(RBForward, RBBackward);
  setTabOrder(RBBackward, RBGlobal);
  setTabOrder(RBGlobal, RBSelectedOnly);
  setTabOrder(RBSelectedOnly, RBFromCursor);
  setTabOrder(RBFromCursor, RBEntireScope);
  setTabOrder(RBEntireScope, BUFind);
  setTabOrder(BUFind, BUReplaceAll);
  setTabOrder(BUReplaceAll, BUCancel);
}

void TReplaceForm::SetData(const TKHexEditorSearchData& Data, bool SelAvail) {
  TSearchForm::SetData(Data, SelAvail);
  CBPromptOnReplace->setChecked(Data.Options.Contains(esoPromptOnReplace));
}

void TReplaceForm::GetData(TKHexEditorSearchData& Data) {
  TSearchForm::GetData(Data);
  Data.Options.Set(esoPromptOnReplace, CBPromptOnReplace->isChecked());
  Data.TextToReplace = TextToReplace();
}

void TReplaceForm::CBTextToFindChange() {
  TSearchForm::CBTextToFindChange();
  // Replace All follows whatever enabled state the base form just gave the Replace button for the
  // find text.
  BUReplaceAll->setEnabled(BUFind->isEnabled());
}

// The find text's list is kept by the Find Text dialog only.
void TReplaceForm::CBTextToReplaceClick() {
  const QString text = CBTextToReplace->currentText();
  // Empty text is not added to the list.
  if (!text.isEmpty()) AddToTextList(CBTextToReplace, text);
}

std::string TReplaceForm::TextToReplace() const {
  // The replacement is handed over as Latin-1 bytes, the form the search data holds.
  return CBTextToReplace->currentText().toLatin1().toStdString();
}
