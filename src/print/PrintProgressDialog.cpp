/*
 * Shows the progress of a print job in a small window that stays on top and that follow() drives.
 * A begin notification resets the state, makes the window application-modal and shows it. Each
 * page notification adds to a count and rewrites the text, and the end notification hides the
 * window. Between notifications the event loop runs, so a press on Abort or Escape can reach
 * abort(). abort() only records the request, and follow() passes it back through its
 * out-parameter. PrintProgressScope routes an editor job's progress signal into follow() for its
 * lifetime and hides the window when it ends.
 */
#include "print/PrintProgressDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Errors.h"
#include "print/PrintJob.h"

PrintProgressDialog::PrintProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("printProgressDialog"));
  setWindowTitle(tr("Print status"));
  m_text = new QLabel(this);
  m_text->setObjectName(QStringLiteral("text"));
  m_text->setAlignment(Qt::AlignCenter);
  // Room for the longest text from the start: the window does not grow
  // while the pages go by.
  m_text->setMinimumWidth(m_text->fontMetrics().horizontalAdvance(tr("Page %1 of copy %2 of %3 printed")
                                                                       .arg(9999)
                                                                       .arg(999)
                                                                       .arg(999)));
  // Two lines tall, for the two-line text shown after each page.
  m_text->setMinimumHeight(2 * m_text->fontMetrics().lineSpacing());

  auto* buttons = new QDialogButtonBox(this);
  buttons->setCenterButtons(true);
  m_abortButton = buttons->addButton(tr("&Abort"), QDialogButtonBox::RejectRole);
  m_abortButton->setObjectName(QStringLiteral("abort"));
  connect(m_abortButton, &QPushButton::clicked, this, reporting([this] { abort(); }));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_text);
  layout->addWidget(buttons);
  // The window keeps the size its contents ask for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PrintProgressDialog::abort() {
  // Only the first request counts; later presses or Escape change nothing.
  if (m_aborted) return;
  m_aborted = true;
  m_abortButton->setEnabled(false);
  m_text->setText(tr("Stopping after this page..."));
}

void PrintProgressDialog::reject() { abort(); }

void PrintProgressDialog::follow(PrintStatus status, const PageCopyInfo& info, bool& abort) {
  switch (status) {
    case epsBegin:
      // Each job starts from a clear state, so an abort from the previous job does not stop this
      // one.
      m_aborted = false;
      m_pagesDone = 0;
      m_abortButton->setEnabled(true);
      m_text->setText(tr("Printing..."));
      // Nothing else may be worked on while the job runs.
      setWindowModality(Qt::ApplicationModal);
      show();
      raise();
      break;
    case epsNewPage:
      ++m_pagesDone;
      // After an abort the page text is no longer shown, so the stopping message stays in view.
      if (!m_aborted) {
        m_text->setText(tr("Page %1 of copy %2 of %3 printed\n%4 of %5 pages done")
                            .arg(info.page)
                            .arg(info.Copy)
                            .arg(info.copyCount)
                            .arg(m_pagesDone)
                            .arg(qint64(info.pageCount) * info.copyCount));
      }
      break;
    case epsEnd:
      hide();
      // Returns here, so no events are pumped and abort is left untouched after the window is
      // hidden.
      return;
  }
  // Lets the window show itself and the Abort button be pressed.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Only ever sets the flag to true; a false value from the caller is kept.
  if (m_aborted) abort = true;
}

PrintProgressScope::PrintProgressScope(HexView* editor, PrintProgressDialog* dialog)
    : m_editor(editor), m_dialog(dialog) {
  // If either pointer is null the scope connects nothing, and the destructor makes the same check.
  if (!m_editor || !m_dialog) return;
  m_connection = QObject::connect(
      PrintJob::of(m_editor), &PrintJob::progress, m_dialog,
      [dialog](PrintStatus status, const PageCopyInfo& info, bool& abort) { dialog->follow(status, info, abort); });
}

PrintProgressScope::~PrintProgressScope() {
  if (!m_editor || !m_dialog) return;
  QObject::disconnect(m_connection);
  // A job ended by an error raises no end notification.
  m_dialog->hide();
}
