// Searching and replacing from the main window: the two dialogs, Search
// Again, the messages for failed searches and the replace prompt.

#include <memory>

#include <QLabel>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QToolButton>

#include "app/Replace.h"
#include "app/ReplacePrompt.h"
#include "app/Search.h"
#include "app/Unit1.h"
#include "platform/Dialogs.h"

namespace {

// The length of texts quoted in messages.
constexpr int ShortTextLength = 40;

}  // namespace

void TForm1::NewSearchData() {
  m_canSearchAgain = false;
  updateActions();
  ShortTextToFind.clear();
  ShortTextToReplace.clear();
  InitSearchData(SearchData);
}

void TForm1::btnsearchClick() { Search(HexCommand::Find); }

void TForm1::btnreplaceClick() { Search(HexCommand::Replace); }

void TForm1::Search(HexCommand Command) {
  TSearchForm* form = Command == HexCommand::Replace ? static_cast<TSearchForm*>(ReplaceForm) : SearchForm;
  // The dialog offers the caret's column: digits are searched as digits.
  // It works on a copy, so that a cancelled dialog leaves the record as
  // Search Again needs it.
  TKHexEditorSearchData data = SearchData;
  data.Options.Set(esoHexDigits, hex->EditArea() == eaDigits);
  form->SetData(data, hex->SelAvail());
  const int result = ShowModal(form);
  if (result != mrYes && result != mrAll) return;
  form->GetData(data);
  SearchData = data;
  m_canSearchAgain = true;
  LastSearchCommand = Command;
  SearchData.Options.Include(esoNewSearch);
  ShortTextToFind = ShortenText(SearchData.TextToFind, ShortTextLength);
  ShortTextToReplace = ShortenText(SearchData.TextToReplace, ShortTextLength);
  ReplacePromptForm->LBText->setText(
      QStringLiteral("Replace this occurence of \"%1\"?").arg(QString::fromLatin1(ShortTextToFind)));
  if (result == mrAll) SearchData.Options.Include(esoReplaceAll);
  RunSearch();
}

void TForm1::btnsearchagainClick() { RunSearch(); }

void TForm1::findPrevious() {
  // The record goes on in its own direction afterwards.
  const bool backward = SearchData.Options.Contains(esoBackward);
  SearchData.Options.Set(esoBackward, !backward);
  RunSearch();
  SearchData.Options.Set(esoBackward, backward);
}

int TForm1::ProgressDelay = 500;

void TForm1::RunSearch() {
  // A command that can't run (nothing to search, or replacing while
  // read-only) reports nothing: no outcome of an earlier search may show.
  SearchData.ErrorReason = eseOk;
  {
    // A Replace All that runs for a while shows how far it is, with a
    // Cancel that leaves the data as it was; the window stays painted. The
    // dialog is made when the replacing starts, not while the prompt asks.
    constexpr int Steps = 1000;
    std::unique_ptr<QProgressDialog> progress;
    hex->OnProgress = [&](TKCustomHexEditor*, int64_t Done, int64_t Total, bool& Cancel) {
      if (!progress) {
        progress = std::make_unique<QProgressDialog>(
            QStringLiteral("Replacing \"%1\"...").arg(QString::fromLatin1(ShortTextToFind)), QStringLiteral("Cancel"),
            0, Steps, this);
        progress->setObjectName(QStringLiteral("ReplaceProgress"));
        progress->setWindowTitle(QStringLiteral("Replace All"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(ProgressDelay);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        progress->setValue(0);
      }
      progress->setValue(Total > 0 ? int(Done * Steps / Total) : 0);
      Cancel = progress->wasCanceled();
    };
    const auto detach = qScopeGuard([this] { hex->OnProgress = nullptr; });
    LastSearchCommand == HexCommand::Replace ? hex->replace(SearchData) : hex->find(SearchData);
  }
  updateActions();
  HandleSearchError();
}

void TForm1::HandleSearchError() {
  QString text;
  switch (SearchData.ErrorReason) {
    case eseFindNotHex:
      text = QStringLiteral("The text \"%1\" can't be interpreted as hexadecimal digits.")
                 .arg(QString::fromLatin1(ShortTextToFind));
      break;
    case eseReplaceNotHex:
      text = QStringLiteral("The text \"%1\" can't be interpreted as hexadecimal digits.")
                 .arg(QString::fromLatin1(ShortTextToReplace));
      break;
    case eseNotFound:
      text = QStringLiteral("The text \"%1\" was not found.").arg(QString::fromLatin1(ShortTextToFind));
      break;
    default:
      return;
  }
  MessageDlg(text, mtInformation, {mbOK}, this);
}

void TForm1::hexReplaceText(const std::string&, const std::string&, TKHexEditorReplaceAction& Action) {
  switch (ShowModal(ReplacePromptForm)) {
    case mrYes: Action = eraYes; break;
    case mrNo: Action = eraNo; break;
    case mrAll: Action = eraAll; break;
    default: Action = eraCancel; break;
  }
}
