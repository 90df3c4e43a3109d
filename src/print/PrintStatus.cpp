/*
 * Shows the progress of a print job in a small window on top. TPrintStatusScope connects the
 * editor's PrintJob progress signal to PrintNotify for its lifetime: the begin notification resets
 * the state and shows the window, each page updates the text, and the end hides it. Abort or
 * Escape only sets FAborted; the next notification, after letting events run, passes it back to
 * the job through the Abort reference. The scope's destructor disconnects and hides the window.
 */
#include "print/PrintStatus.h"

#include "print/PrintJob.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "platform/Errors.h"
#include "print/PrintForms.h"

TPrintStatusForm* PrintStatusForm = nullptr;

// With CustomizeWindowHint only the title bar is shown, so the window has no close button.
TPrintStatusForm::TPrintStatusForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("PrintStatusForm"));
  setWindowTitle(QStringLiteral("Print status"));
  setFont(DialogFont());
  setFixedSize(248, 80);
  LBPage = new QLabel(QStringLiteral("LBPage"), this);
  LBPage->setObjectName(QStringLiteral("LBPage"));
  LBPage->setGeometry(8, 6, 232, 34);
  LBPage->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  BUAbort = new QPushButton(QStringLiteral("&Abort"), this);
  BUAbort->setObjectName(QStringLiteral("BUAbort"));
  BUAbort->setGeometry(86, 46, 76, 25);
  connect(BUAbort, &QPushButton::clicked, this, Reporting([this] { BUAbortClick(); }));
}

void TPrintStatusForm::setVisible(bool visible) {
  // Centred only when going from hidden to shown.
  if (visible && !isVisible()) CenterOnScreen(this);
  QDialog::setVisible(visible);
}

void TPrintStatusForm::BUAbortClick() {
  // A second press, or Escape, after the first does nothing.
  if (FAborted) return;
  FAborted = true;
  BUAbort->setEnabled(false);
  LBPage->setText(QStringLiteral("Stopping after this page..."));
}

// Escape asks for the abort too; the window itself goes when the job ends.
void TPrintStatusForm::reject() { BUAbortClick(); }

void TPrintStatusForm::PrintNotify(TKHexEditorPrintStatus Status, const TKHexEditorPageCopyInfo& Info, bool& Abort) {
  switch (Status) {
    case epsBegin:
      // Begin resets the count and the abort, so the form can serve job after job.
      FAborted = false;
      FPagesDone = 0;
      BUAbort->setEnabled(true);
      LBPage->setText(QStringLiteral("Printing..."));
      // Nothing else may be worked on while the job runs.
      setWindowModality(Qt::ApplicationModal);
      show();
      raise();
      break;
    case epsNewPage:
      ++FPagesDone;
      // After an abort the stopping message stays; pages are still counted.
      if (!FAborted) {
        LBPage->setText(QStringLiteral("Page %1 of copy %2 of %3 printed\n%4 of %5 pages done")
                            .arg(Info.Page)
                            .arg(Info.Copy)
                            .arg(Info.CopyCount)
                            .arg(FPagesDone)
                            .arg(int64_t(Info.PageCount) * Info.CopyCount));
      }
      break;
    case epsEnd:
      hide();
      // End returns before events run and never sets Abort.
      return;
  }
  // Lets the window show itself and the Abort button be pressed.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Abort is only set, never cleared here.
  if (FAborted) Abort = true;
}

TPrintStatusScope::TPrintStatusScope(TKCustomHexEditor* Editor, TPrintStatusForm* Form)
    : FEditor(Editor), FForm(Form) {
  // With either pointer null nothing is connected, and the destructor does nothing either.
  if (!FEditor || !FForm) return;
  // The form is the context, so Qt drops the connection if the form is destroyed first.
  FConnection = QObject::connect(PrintJob::of(FEditor), &PrintJob::progress, FForm,
                                 [form = FForm](TKHexEditorPrintStatus Status, const TKHexEditorPageCopyInfo& Info,
                                                bool& Abort) { form->PrintNotify(Status, Info, Abort); });
}

TPrintStatusScope::~TPrintStatusScope() {
  if (!FEditor || !FForm) return;
  QObject::disconnect(FConnection);
  // A job ended by an error raises no end notification.
  FForm->hide();
}
