/*
 * Finds layout faults in a shown window. Each visible label, button, line edit, combo box, spin
 * box or group box is checked, but not the parts inside a combo or spin box. A checked widget must
 * fit inside its parent, be at least as large as its minimum size hint, and not overlap a sibling.
 * Each fault is one line naming the widget by object name or class, plus its text.
 */
#include "support/LayoutChecks.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

bool checked(const QWidget* w) {
  // The parts of a combo box or a spin box belong to it.
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)) return false;
  }
  return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
         qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QGroupBox*>(w);
}

QString nameOf(const QWidget* w) {
  const QString text = qobject_cast<const QLabel*>(w)            ? qobject_cast<const QLabel*>(w)->text()
                       : qobject_cast<const QAbstractButton*>(w) ? qobject_cast<const QAbstractButton*>(w)->text()
                       : qobject_cast<const QGroupBox*>(w)       ? qobject_cast<const QGroupBox*>(w)->title()
                                                                 : QString();
  // A widget with no object name is named by its class, e.g. QLabel "Size:"; widgets without text
  // get empty quotes.
  return QStringLiteral("%1 \"%2\"").arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                                   : w->objectName(),
                                         text);
}

}  // namespace

QStringList layoutFaults(QWidget* window) {
  // Layouts follow changed texts once their requests are handled.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QStringList faults;
  QList<QWidget*> widgets;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->isVisibleTo(window) && checked(w)) widgets << w;
  }
  for (QWidget* w : widgets) {
    // Geometry is in the parent's coordinates, so a child at x 90 and 20 wide, in a parent 100
    // wide, ends past its right edge.
    if (!w->parentWidget()->rect().contains(w->geometry())) faults << nameOf(w) + QStringLiteral(": outside its parent");
    // A word-wrapped label breaks its text instead of needing its width.
    const auto* label = qobject_cast<QLabel*>(w);
    if (!(label && label->wordWrap()) && w->minimumSizeHint().width() > w->width()) {
      faults << nameOf(w) + QStringLiteral(": %1 pixels wide for a text of %2").arg(w->width()).arg(w->minimumSizeHint().width());
    }
    if (w->height() < w->minimumSizeHint().height()) faults << nameOf(w) + QStringLiteral(": cut at the bottom");
  }
  // Each pair is taken once (j after i), and only siblings are compared, since geometries of
  // different parents are in different coordinates.
  for (qsizetype i = 0; i < widgets.size(); ++i) {
    for (qsizetype j = i + 1; j < widgets.size(); ++j) {
      QWidget* a = widgets[i];
      QWidget* b = widgets[j];
      if (a->parentWidget() == b->parentWidget() && a->geometry().intersects(b->geometry())) {
        faults << nameOf(a) + QStringLiteral(": overlaps ") + nameOf(b);
      }
    }
  }
  return faults;
}
