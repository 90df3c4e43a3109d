/*
 * Builds the Find Text form at fixed pixel positions: a remembered text combo box, two option
 * check boxes, and three radio groups for direction, scope and origin, with Find and Cancel
 * buttons. SetData copies a search record's option flags into the controls and GetData rebuilds
 * the flags from them, so the form is filled before it is shown and read after it closes. The Find
 * button is enabled only while there is text to find, rechecked on every edit and whenever the
 * form is shown. The helpers shorten texts for messages and keep combo-box history lists free of
 * duplicates.
 */
#include "app/Search.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "editor/KHexEditorSearch.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"

TSearchForm* SearchForm = nullptr;

std::string ShortenText(const std::string& S, int Max) {
  // Example: ShortenText("abcdef", 3) gives "abc..."; with Max 0 or negative the text comes back
  // whole.
  if (Max > 0 && S.size() > size_t(Max)) return S.substr(0, size_t(Max)) + "...";
  return S;
}

namespace {

template <typename W>
W* Place(W* widget, const char* objectName, int left, int top) {
  widget->setObjectName(QString::fromLatin1(objectName));
  // adjustSize gives the widget its size hint first, so a label or button is only as large as its
  // caption before it is moved.
  widget->adjustSize();
  widget->move(left, top);
  return widget;
}

QGroupBox* NewGroup(QWidget* parent, const char* objectName, const QString& caption, int left, int top,
                    int width, int height) {
  auto* group = new QGroupBox(caption, parent);
  group->setObjectName(QString::fromLatin1(objectName));
  group->setGeometry(left, top, width, height);
  return group;
}

// A check box or radio button inside a group, as wide as the group allows.
template <typename B>
B* NewOption(QGroupBox* group, const char* objectName, const QString& caption, int left, int top) {
  auto* button = Place(new B(caption, group), objectName, left, top);
  // The width leaves left pixels before and 4 after, so a group 173 wide with left 8 gives a
  // button 161 wide; the height stays as adjustSize set it.
  button->resize(group->width() - left - 4, button->height());
  return button;
}

}  // namespace

TSearchForm::TSearchForm(QWidget* parent) : TDialogForm(parent, QStringLiteral("Find Text"), 330, 204) {
  setObjectName(QStringLiteral("SearchForm"));

  CBTextToFind = NewTextCombo(this, "CBTextToFind");
  CBTextToFind->setGeometry(72, 8, 249, 21);
  LBFindText = Place(new QLabel(QStringLiteral("&Text to find:"), this), "LBFindText", 8, 12);
  LBFindText->setBuddy(CBTextToFind);
  MakeRoomForLabels({LBFindText});

  GBOptions = NewGroup(this, "GBOptions", QStringLiteral("Options"), 8, 36, 173, 61);
  CBMatchCase = NewOption<QCheckBox>(GBOptions, "CBMatchCase", QStringLiteral("&Case sensitive"), 8, 16);
  CBBinarySearch = NewOption<QCheckBox>(GBOptions, "CBBinarySearch", QStringLiteral("Bi&nary search"), 8, 36);

  BUFind = AddButton("BUFind", QStringLiteral("&Find"), mrYes, [this] { FindButtonClick(); });
  BUFind->setGeometry(164, 172, 75, 25);
  BUFind->setDefault(true);
  BUCancel = AddButton("BUCancel", QStringLiteral("Cancel"), mrCancel);
  BUCancel->setGeometry(248, 172, 75, 25);

  GBDirection = NewGroup(this, "GBDirection", QStringLiteral("Direction"), 192, 36, 129, 61);
  RBForward = NewOption<QRadioButton>(GBDirection, "RBForward", QStringLiteral("Forwar&d"), 8, 16);
  RBBackward = NewOption<QRadioButton>(GBDirection, "RBBackward", QStringLiteral("&Backward"), 8, 36);
  // One radio per group starts checked, so GetData sees a defined choice even if SetData is never
  // called.
  RBForward->setChecked(true);

  GBScope = NewGroup(this, "GBScope", QStringLiteral("Scope"), 8, 104, 173, 61);
  RBGlobal = NewOption<QRadioButton>(GBScope, "RBGlobal", QStringLiteral("&Global"), 8, 16);
  RBSelectedOnly = NewOption<QRadioButton>(GBScope, "RBSelectedOnly", QStringLiteral("&Selected only"), 8, 36);
  RBGlobal->setChecked(true);

  GBOrigin = NewGroup(this, "GBOrigin", QStringLiteral("Origin"), 192, 104, 129, 61);
  RBFromCursor = NewOption<QRadioButton>(GBOrigin, "RBFromCursor", QStringLiteral("Fro&m cursor"), 8, 16);
  RBEntireScope = NewOption<QRadioButton>(GBOrigin, "RBEntireScope", QStringLiteral("&Entire scope"), 8, 36);
  RBFromCursor->setChecked(true);

  // Tab order runs text, options, the two buttons, then the radio groups, which is not their order
  // on screen.
  setTabOrder(CBTextToFind, CBMatchCase);
  setTabOrder(CBMatchCase, CBBinarySearch);
  setTabOrder(CBBinarySearch, BUFind);
  setTabOrder(BUFind, BUCancel);
  setTabOrder(BUCancel, RBForward);
  setTabOrder(RBForward, RBBackward);
  setTabOrder(RBBackward, RBGlobal);
  setTabOrder(RBGlobal, RBSelectedOnly);
  setTabOrder(RBSelectedOnly, RBFromCursor);
  setTabOrder(RBFromCursor, RBEntireScope);

  connect(CBTextToFind, &QComboBox::editTextChanged, this, Reporting([this] { CBTextToFindChange(); }));
}

void TSearchForm::showEvent(QShowEvent* e) {
  TDialogForm::showEvent(e);
  // FormShow reruns the Find-button check, covering text put into the combo box while the form was
  // hidden.
  ReportErrors([this] { FormShow(); });
}

void TSearchForm::FormShow() { CBTextToFindChange(); }

void TSearchForm::CBTextToFindChange() { BUFind->setEnabled(!CBTextToFind->currentText().isEmpty()); }

void TSearchForm::BUFindClick() { AddToTextList(CBTextToFind, CBTextToFind->currentText()); }

std::string TSearchForm::TextToFind() const { return CBTextToFind->currentText().toLatin1().toStdString(); }

void AddToTextList(QComboBox* Combo, const QString& Text) {
  // Qt's exact-string lookup ignores letter case unless told otherwise.
  if (Combo->findText(Text, Qt::MatchFixedString) >= 0) return;
  // Inserting may move the current item; the typed text stays.
  const QString typed = Combo->currentText();
  Combo->insertItem(0, Text);
  Combo->setEditText(typed);
}

void TSearchForm::SetData(const TKHexEditorSearchData& Data, bool SelAvail) {
  CBTextToFind->setFocus();
  // Selecting the whole text lets typing replace the previous search text at once.
  CBTextToFind->lineEdit()->selectAll();
  CBMatchCase->setChecked(Data.Options.Contains(esoMatchCase));
  // Binary search is the absence of esoHexDigits: the check box shows the flag inverted, and
  // GetData inverts it back.
  CBBinarySearch->setChecked(!Data.Options.Contains(esoHexDigits));
  (Data.Options.Contains(esoBackward) ? RBBackward : RBForward)->setChecked(true);
  (Data.Options.Contains(esoEntireScope) ? RBEntireScope : RBFromCursor)->setChecked(true);
  // Selected only can be chosen only while there is a selection; without one, Global is checked
  // even if the record asks for the selection.
  RBSelectedOnly->setEnabled(SelAvail);
  (SelAvail && Data.Options.Contains(esoSelectedOnly) ? RBSelectedOnly : RBGlobal)->setChecked(true);
}

void TSearchForm::GetData(TKHexEditorSearchData& Data) {
  // Options is cleared first so flags that no control sets are dropped; each Set below writes one
  // flag on or off from one control.
  Data.Options = {};
  Data.Options.Set(esoMatchCase, CBMatchCase->isChecked());
  Data.Options.Set(esoHexDigits, !CBBinarySearch->isChecked());
  Data.Options.Set(esoBackward, RBBackward->isChecked());
  Data.Options.Set(esoEntireScope, RBEntireScope->isChecked());
  Data.Options.Set(esoSelectedOnly, RBSelectedOnly->isChecked());
  Data.TextToFind = TextToFind();
}
