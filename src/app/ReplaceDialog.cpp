/*
 * Extends the Find dialog with a remembered replacement text, a prompt-on-replace check box and a
 * Replace All button that ends the dialog with its own result code. setData and getData run the
 * Find dialog's version first and then add the prompt flag and the replacement text. updateButtons
 * keeps Replace All enabled exactly when the Find button is.
 */
#include "app/ReplaceDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/HexViewSearch.h"
#include "platform/Errors.h"

ReplaceDialog::ReplaceDialog(QWidget* parent) : FindDialog(parent) {
  setObjectName(QStringLiteral("replaceDialog"));
  setWindowTitle(tr("Replace Text"));

  m_replaceText = newTextCombo("replaceText");
  m_texts->addRow(tr("Rep&lace with:"), m_replaceText);

  m_promptOnReplace = new QCheckBox(tr("&Prompt on replace"), this);
  m_promptOnReplace->setObjectName(QStringLiteral("promptOnReplace"));
  m_promptOnReplace->setChecked(true);
  // Inserted at index 2 of the options layout rather than appended at its end.
  m_options->insertWidget(2, m_promptOnReplace);

  m_findButton->setText(tr("&Replace"));
  m_replaceAllButton = m_buttons->addButton(tr("Replace &All"), QDialogButtonBox::AcceptRole);
  m_replaceAllButton->setObjectName(QStringLiteral("replaceAll"));
  // done(ReplaceAll) closes the dialog with a result distinct from the Find button's, so the
  // caller can tell one replacement from replacing every match.
  connect(m_replaceAllButton, &QPushButton::clicked, this, reporting([this] { done(ReplaceAll); }));
}

void ReplaceDialog::setData(const SearchRequest& data, bool selectionAvailable) {
  FindDialog::setData(data, selectionAvailable);
  m_promptOnReplace->setChecked(data.options.testFlag(esoPromptOnReplace));
}

void ReplaceDialog::getData(SearchRequest& data) {
  FindDialog::getData(data);
  data.options.setFlag(esoPromptOnReplace, m_promptOnReplace->isChecked());
  data.textToReplace = textToReplace();
}

void ReplaceDialog::updateButtons() {
  FindDialog::updateButtons();
  m_replaceAllButton->setEnabled(m_findButton->isEnabled());
}

void ReplaceDialog::findClicked() {
  const QString text = m_replaceText->currentText();
  // Only the replacement text is remembered here; an empty one is skipped so the history never
  // gains a blank entry.
  if (!text.isEmpty()) addToTextList(m_replaceText, text);
}

// One byte per character through Latin-1, so the editor compares raw bytes rather than UTF-8.
std::string ReplaceDialog::textToReplace() const { return m_replaceText->currentText().toLatin1().toStdString(); }
