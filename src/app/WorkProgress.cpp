/*
 * Shows how far work has gone in a dialog that is made at the first report; later reports only
 * move its bar, scaled to a fixed number of steps, and read its Cancel.
 */
#include "app/WorkProgress.h"

#include <QProgressDialog>

namespace {
constexpr int steps = 1000;
}  // namespace

WorkProgress::WorkProgress(QWidget* owner, const QString& objectName, const QString& title, const QString& text,
                           int delayMs)
    : m_owner(owner), m_objectName(objectName), m_title(title), m_text(text), m_delayMs(delayMs) {}

WorkProgress::~WorkProgress() = default;

void WorkProgress::setTitle(const QString& title) {
  m_title = title;
  if (m_dialog) m_dialog->setWindowTitle(title);
}

bool WorkProgress::report(qint64 done, qint64 total) {
  if (!m_dialog) {
    m_dialog = std::make_unique<QProgressDialog>(m_text, QProgressDialog::tr("Cancel"), 0, steps, m_owner);
    m_dialog->setObjectName(m_objectName);
    m_dialog->setWindowTitle(m_title);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(m_delayMs);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
  }
  // Scaled to steps: 500 of 2000 shows 250; a total of zero shows 0 instead of dividing by it.
  m_dialog->setValue(total > 0 ? int(done * steps / total) : 0);
  return !m_dialog->wasCanceled();
}

// Before the first report there is no dialog, so nothing counts as cancelled.
bool WorkProgress::cancelled() const { return m_dialog && m_dialog->wasCanceled(); }
