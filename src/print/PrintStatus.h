#pragma once
// The print status window: which page of which copy has been printed, and
// an Abort button that stops the job after the current page. While a job
// runs it keeps the program answering between pages, and it is modal, so
// that nothing else can be done meanwhile.

#include <cstdint>

#include <QDialog>

#include "editor/KHexEditor.h"
#include "print/KHexEditorPrint.h"

class QLabel;
class QPushButton;

class TPrintStatusForm : public QDialog {
  Q_OBJECT

 public:
  explicit TPrintStatusForm(QWidget* parent = nullptr);

  QLabel* LBPage;
  QPushButton* BUAbort;

  bool Aborted() const { return FAborted; }
  void BUAbortClick();

  // Follows a print job: shown at the beginning, updated after every page,
  // hidden at the end; sets Abort once the user asked for it.
  void PrintNotify(TKHexEditorPrintStatus Status, const TKHexEditorPageCopyInfo& Info, bool& Abort);

  void reject() override;
  void setVisible(bool visible) override;

 private:
  bool FAborted = false;
  int32_t FPagesDone = 0;
};

// Connects a status window to an editor's print job for the life of the
// scope; whoever followed the job before still hears it first.
class TPrintStatusScope {
 public:
  TPrintStatusScope(TKCustomHexEditor* Editor, TPrintStatusForm* Form);
  ~TPrintStatusScope();
  TPrintStatusScope(const TPrintStatusScope&) = delete;
  TPrintStatusScope& operator=(const TPrintStatusScope&) = delete;

 private:
  TKCustomHexEditor* FEditor;
  TPrintStatusForm* FForm;
  QMetaObject::Connection FConnection;
};

extern TPrintStatusForm* PrintStatusForm;
