// Searching and replacing from the main window: the two dialogs, Find
// Again, the messages for failed searches and the replace prompt.

#include <memory>

#include <QLabel>
#include <QScopeGuard>
#include <QToolButton>

#include "app/ReplaceDialog.h"
#include "app/ReplacePrompt.h"
#include "app/FindDialog.h"
#include "app/MainWindow.h"
#include "app/WorkProgress.h"
#include "platform/Dialogs.h"

namespace {

// The length of texts quoted in messages.
constexpr int shortTextLength = 40;

}  // namespace

void MainWindow::resetSearch() {
  m_canSearchAgain = false;
  updateActions();
  m_shortTextToFind.clear();
  m_shortTextToReplace.clear();
  initSearchData(m_searchData);
}

void MainWindow::find() { search(HexCommand::Find); }

void MainWindow::replace() { search(HexCommand::Replace); }

void MainWindow::search(HexCommand command) {
  FindDialog* form = command == HexCommand::Replace ? m_replaceDialog : m_findDialog;
  // The dialog offers the caret's column: digits are searched as digits.
  // It works on a copy, so that a cancelled dialog leaves the record as
  // Find Next needs it.
  SearchRequest data = m_searchData;
  data.options.setFlag(esoHexDigits, m_hex->editArea() == eaDigits);
  form->setData(data, m_hex->selAvail());
  const int result = showModal(form);
  if (result != FindDialog::Find && result != FindDialog::ReplaceAll) return;
  form->getData(data);
  m_searchData = data;
  m_canSearchAgain = true;
  m_lastSearchCommand = command;
  m_searchData.options.setFlag(esoNewSearch);
  m_shortTextToFind = shortenText(m_searchData.textToFind, shortTextLength);
  m_shortTextToReplace = shortenText(m_searchData.textToReplace, shortTextLength);
  m_replacePrompt->setTextToFind(QString::fromLatin1(m_shortTextToFind));
  if (result == FindDialog::ReplaceAll) m_searchData.options.setFlag(esoReplaceAll);
  runSearch();
}

void MainWindow::findNext() { runSearch(); }

void MainWindow::findPrevious() {
  // The record goes on in its own direction afterwards.
  const bool backward = m_searchData.options.testFlag(esoBackward);
  m_searchData.options.setFlag(esoBackward, !backward);
  runSearch();
  m_searchData.options.setFlag(esoBackward, backward);
}

int MainWindow::s_progressDelay = 500;

void MainWindow::runSearch() {
  // A command that can't run (nothing to search, or replacing while
  // read-only) reports nothing: no outcome of an earlier search may show.
  m_searchData.errorReason = eseOk;
  {
    // A search or Replace All that runs for a while shows how far it is,
    // with a Cancel that leaves the data as it was; the window stays
    // painted. The dialog is made when the work starts, not while the
    // prompt asks.
    const bool replacing = m_lastSearchCommand == HexCommand::Replace;
    const QString text = replacing ? tr("Replacing \"%1\"...") : tr("Searching for \"%1\"...");
    WorkProgress progress(this, replacing ? QStringLiteral("replaceProgress") : QStringLiteral("findProgress"),
                          tr("Find"), text.arg(QString::fromLatin1(m_shortTextToFind)), s_progressDelay);
    const QMetaObject::Connection reporting =
        connect(m_hex, &HexView::progress, this, [&](qint64 done, qint64 total, bool* cancel) {
          // Named as it goes: a prompt answered "All" makes a Replace a Replace All.
          if (replacing)
            progress.setTitle(m_searchData.options.testFlag(esoReplaceAll) ? tr("Replace All") : tr("Replace"));
          *cancel = !progress.report(done, total);
        });
    const auto detach = qScopeGuard([&] { disconnect(reporting); });
    m_lastSearchCommand == HexCommand::Replace ? m_hex->replace(m_searchData) : m_hex->find(m_searchData);
  }
  updateActions();
  reportSearchOutcome();
}

void MainWindow::reportSearchOutcome() {
  QString text;
  switch (m_searchData.errorReason) {
    case eseFindNotHex:
      text =
          tr("The text \"%1\" can't be interpreted as hexadecimal digits.").arg(QString::fromLatin1(m_shortTextToFind));
      break;
    case eseReplaceNotHex:
      text = tr("The text \"%1\" can't be interpreted as hexadecimal digits.")
                 .arg(QString::fromLatin1(m_shortTextToReplace));
      break;
    case eseNotFound:
      text = tr("The text \"%1\" was not found.").arg(QString::fromLatin1(m_shortTextToFind));
      break;
    default:
      return;
  }
  messageDlg(text, QMessageBox::Information, QMessageBox::Ok, this);
}

void MainWindow::askReplace(ReplaceAction& action) {
  switch (showModal(m_replacePrompt)) {
    case ReplacePrompt::Yes:
      action = eraYes;
      break;
    case ReplacePrompt::No:
      action = eraNo;
      break;
    case ReplacePrompt::All:
      action = eraAll;
      break;
    default:
      action = eraCancel;
      break;
  }
}
