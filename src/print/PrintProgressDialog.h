#pragma once
// The print progress window: which page of which copy has been printed, and
// an Abort button that stops the job after the current page. While a job
// runs it keeps the program answering between pages, and it is modal, so
// that nothing else can be done meanwhile.

#include <QDialog>

#include "editor/HexView.h"
#include "print/PrintData.h"

class QLabel;
class QPushButton;

class PrintProgressDialog : public QDialog {
  Q_OBJECT

 public:
  explicit PrintProgressDialog(QWidget* parent = nullptr);

  QLabel* textLabel() const { return m_text; }
  QPushButton* abortButton() const { return m_abortButton; }

  bool aborted() const { return m_aborted; }
  void abort();

  // Follows a print job: shown at the beginning, updated after every page,
  // hidden at the end; sets abort once the user asked for it.
  void follow(PrintStatus status, const PageCopyInfo& info, bool& abort);

  // Escape asks for the abort too; the window itself goes when the job ends.
  void reject() override;

 private:
  QLabel* m_text;
  QPushButton* m_abortButton;
  bool m_aborted = false;
  int m_pagesDone = 0;
};

// Connects a progress window to an editor's print job for the life of the
// scope; whoever followed the job before still hears it first.
class PrintProgressScope {
 public:
  PrintProgressScope(HexView* editor, PrintProgressDialog* dialog);
  ~PrintProgressScope();
  PrintProgressScope(const PrintProgressScope&) = delete;
  PrintProgressScope& operator=(const PrintProgressScope&) = delete;

 private:
  HexView* m_editor;
  PrintProgressDialog* m_dialog;
  QMetaObject::Connection m_connection;
};
