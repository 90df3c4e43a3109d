/*
 * Builds the Find dialog and moves a SearchRequest's options into and out of its controls. It also
 * holds small helpers for the dialog's text lists. The constructor puts the find-text combo in a
 * form layout, four two-choice groups in a grid, and the button box below them. Clicking Find
 * first runs findClicked, which adds the text to the list, and then ends the dialog with Find.
 * setData fills the controls before the dialog is shown, and getData reads them back afterwards.
 * The Find button's enabled state follows the text on every edit and each time the dialog is
 * shown.
 */
#include "app/FindDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/HexViewSearch.h"
#include "platform/Errors.h"

// When max is 0 or negative, s is returned whole; "abcdef" with max 4 gives "abcd...".
std::string shortenText(const std::string& s, int max) {
  if (max > 0 && s.size() > size_t(max)) return s.substr(0, size_t(max)) + "...";
  return s;
}

void addToTextList(QComboBox* combo, const QString& text) {
  // Qt's exact-string lookup ignores letter case unless told otherwise.
  if (combo->findText(text, Qt::MatchFixedString) >= 0) return;
  // Inserting may move the current item; the typed text stays.
  const QString typed = combo->currentText();
  combo->insertItem(0, text);
  combo->setEditText(typed);
}

// A single character above U+00FF makes the whole input Invalid, so the edit refuses that
// keystroke or paste; an empty input is Acceptable.
QValidator::State Latin1Validator::validate(QString& input, int&) const {
  for (const QChar c : input) {
    if (c.unicode() > 0xFF) return Invalid;
  }
  return Acceptable;
}

namespace {

// A group of two choices, one above the other.
template <typename B>
QGroupBox* newGroup(QWidget* parent, const QString& title, B*& first, const char* firstName, const QString& firstText,
                    B*& second, const char* secondName, const QString& secondText) {
  // Both buttons are children of the same group, so radio buttons are exclusive within it:
  // checking one unchecks the other.
  auto* group = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(group);
  first = new B(firstText, group);
  first->setObjectName(QLatin1String(firstName));
  second = new B(secondText, group);
  second->setObjectName(QLatin1String(secondName));
  layout->addWidget(first);
  layout->addWidget(second);
  // The stretch keeps the two choices at the top when the grid makes the group taller than they
  // need.
  layout->addStretch();
  return group;
}

}  // namespace

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("findDialog"));
  setWindowTitle(tr("Find Text"));

  m_findText = newTextCombo("findText");
  m_texts = new QFormLayout;
  m_texts->addRow(tr("&Text to find:"), m_findText);

  QGroupBox* options = newGroup(this, tr("Options"), m_matchCase, "matchCase", tr("&Case sensitive"), m_binarySearch,
                                "binarySearch", tr("Bi&nary search"));
  // The cast holds because newGroup installed a QVBoxLayout on the group.
  m_options = static_cast<QVBoxLayout*>(options->layout());
  QGroupBox* direction = newGroup(this, tr("Direction"), m_forward, "forward", tr("Forwar&d"), m_backward, "backward",
                                  tr("&Backward"));
  QGroupBox* scope = newGroup(this, tr("Scope"), m_global, "global", tr("&Global"), m_selectedOnly, "selectedOnly",
                              tr("&Selected only"));
  QGroupBox* origin = newGroup(this, tr("Origin"), m_fromCursor, "fromCursor", tr("Fro&m cursor"), m_entireScope,
                               "entireScope", tr("&Entire scope"));
  // These are the choices before setData runs; the two check boxes start unchecked.
  m_forward->setChecked(true);
  m_global->setChecked(true);
  m_fromCursor->setChecked(true);

  auto* groups = new QGridLayout;
  groups->addWidget(options, 0, 0);
  groups->addWidget(direction, 0, 1);
  groups->addWidget(scope, 1, 0);
  groups->addWidget(origin, 1, 1);

  m_buttons = new QDialogButtonBox(this);
  m_findButton = m_buttons->addButton(tr("&Find"), QDialogButtonBox::AcceptRole);
  m_findButton->setObjectName(QStringLiteral("find"));
  m_findButton->setDefault(true);
  m_cancelButton = m_buttons->addButton(QDialogButtonBox::Cancel);
  m_cancelButton->setObjectName(QStringLiteral("cancel"));
  // findClicked runs before done(Find) closes the dialog, so a subclass's override acts while the
  // controls still hold the user's input.
  connect(m_findButton, &QPushButton::clicked, this, reporting([this] {
            findClicked();
            done(Find);
          }));
  // Cancel, or Escape through the rejected role, closes the dialog with Rejected.
  connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(m_texts);
  layout->addLayout(groups);
  layout->addWidget(m_buttons);
  // The dialog takes its layout's size and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(m_findText, &QComboBox::editTextChanged, this, reporting([this] { updateButtons(); }));
}

QComboBox* FindDialog::newTextCombo(const char* objectName) {
  auto* combo = new QComboBox(this);
  combo->setObjectName(QLatin1String(objectName));
  combo->setEditable(true);
  // With NoInsert, Enter does not add the typed text to the list; only addToTextList does.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setValidator(new Latin1Validator(combo));
  // Lists of earlier texts are searched by the code, not completed inline.
  combo->setCompleter(nullptr);
  // The box keeps room for 24 characters whatever its list holds.
  combo->setMinimumContentsLength(24);
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  return combo;
}

void FindDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // editTextChanged fires only when the text changes, so the Find button's state is worked out
  // again each time the dialog appears.
  reportErrors([this] { updateButtons(); });
}

void FindDialog::updateButtons() { m_findButton->setEnabled(!m_findText->currentText().isEmpty()); }

void FindDialog::findClicked() { addToTextList(m_findText, m_findText->currentText()); }

std::string FindDialog::textToFind() const { return m_findText->currentText().toLatin1().toStdString(); }

// The text gets focus with all of it selected, so typing replaces the previous text.
void FindDialog::setData(const SearchRequest& data, bool selectionAvailable) {
  m_findText->setFocus();
  m_findText->lineEdit()->selectAll();
  m_matchCase->setChecked(data.options.testFlag(esoMatchCase));
  // Binary search is the inverse of esoHexDigits: checked means the text is searched as bytes, not
  // digits.
  m_binarySearch->setChecked(!data.options.testFlag(esoHexDigits));
  (data.options.testFlag(esoBackward) ? m_backward : m_forward)->setChecked(true);
  (data.options.testFlag(esoEntireScope) ? m_entireScope : m_fromCursor)->setChecked(true);
  // Selected only is offered only when there is a selection; without one, Global is checked even
  // if the record asks for selected only.
  m_selectedOnly->setEnabled(selectionAvailable);
  (selectionAvailable && data.options.testFlag(esoSelectedOnly) ? m_selectedOnly : m_global)->setChecked(true);
}

void FindDialog::getData(SearchRequest& data) {
  // Options start empty, so any flag in the record that the dialog does not show is cleared.
  data.options = {};
  data.options.setFlag(esoMatchCase, m_matchCase->isChecked());
  data.options.setFlag(esoHexDigits, !m_binarySearch->isChecked());
  data.options.setFlag(esoBackward, m_backward->isChecked());
  data.options.setFlag(esoEntireScope, m_entireScope->isChecked());
  data.options.setFlag(esoSelectedOnly, m_selectedOnly->isChecked());
  data.textToFind = textToFind();
}
