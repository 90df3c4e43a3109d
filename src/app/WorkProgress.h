#pragma once
// How far a long piece of work is (a search, a Replace All, a save), in a
// window-modal dialog with a Cancel. The dialog is made at the first
// report and shows once the work has run for the delay; its reports keep
// the window painted meanwhile.

#include <memory>

#include <QString>
#include <QtGlobal>

class QProgressDialog;
class QWidget;

class WorkProgress {
 public:
  WorkProgress(QWidget* owner, const QString& objectName, const QString& title, const QString& text, int delayMs);
  ~WorkProgress();
  WorkProgress(const WorkProgress&) = delete;
  WorkProgress& operator=(const WorkProgress&) = delete;

  void setTitle(const QString& title);
  // done of total; false once Cancel has been pressed.
  bool report(qint64 done, qint64 total);
  bool cancelled() const;

 private:
  QWidget* m_owner;
  QString m_objectName, m_title, m_text;
  int m_delayMs;
  std::unique_ptr<QProgressDialog> m_dialog;
};
