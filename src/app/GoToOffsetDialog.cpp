/*
 * Turns the text typed into the Go to Offset dialog into a checked offset, and runs the dialog
 * around that check. resolveOffset reads an optional sign, an optional 0x and the digits, then
 * bounds the result by 0 and by the data size that setPosition gave. The dialog's accept calls it
 * and then either shows the error and stays open, or stores the target and whether to extend the
 * selection, and closes. A Shift+Enter press marks a confirmation as extending only for the length
 * of that one accept call.
 */
#include "app/GoToOffsetDialog.h"

#include <limits>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Dialogs.h"

namespace {

// "0x1F0 (496)", or "-0x10 (-16)".
QString shownOffset(qint64 offset) {
  const QString sign = offset < 0 ? QStringLiteral("-") : QString();
  // Negating in unsigned arithmetic gives the magnitude of every qint64, the lowest included,
  // which signed negation could not; -16 gives magnitude 16 and so "-0x10 (-16)".
  const quint64 magnitude = offset < 0 ? quint64(0) - quint64(offset) : quint64(offset);
  return sign + QStringLiteral("0x") + QString::number(magnitude, 16).toUpper() + QStringLiteral(" (") + sign +
         QString::number(magnitude) + QLatin1Char(')');
}

}  // namespace

OffsetTarget resolveOffset(const QString& text, qint64 caret, qint64 size) {
  OffsetTarget result;
  QString t = text.trimmed();
  int sign = 0;
  if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
    sign = t.startsWith(QLatin1Char('+')) ? 1 : -1;
    // Blanks are dropped around the whole text and again after the sign, so " - 0x10 " is read as
    // minus sixteen.
    t = t.mid(1).trimmed();
  }
  int base = 10;
  if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    base = 16;
    t = t.mid(2);
  }
  // Digits only: no second sign, no blanks inside, no 0x alone.
  bool ok = !t.isEmpty();
  for (const QChar c : t) {
    if (!(base == 16 ? c.isDigit() || QStringLiteral("abcdefABCDEF").contains(c) : c.isDigit())) ok = false;
    // QChar::isDigit also accepts digits of other scripts; this test keeps only ASCII characters,
    // which toULongLong reads.
    if (c.unicode() > 0x7F) ok = false;
  }
  if (!ok) {
    result.error = GoToOffsetDialog::tr("\"%1\" is not an offset. Type a decimal number, or a hexadecimal one "
                                        "after 0x; after + or - it counts from the caret.")
                       .arg(text.trimmed());
    return result;
  }
  // Beyond 64 bits is past the end of any data.
  bool fits = false;
  const quint64 value = t.toULongLong(&fits, base);
  // Both lambdas fill result's error and return a copy of result, so each error path ends in a
  // single return.
  const auto pastEnd = [&](const QString& shown) {
    result.error =
        GoToOffsetDialog::tr("The offset %1 is past the end of the data, which ends at %2.").arg(shown, shownOffset(size));
    return result;
  };
  const auto beforeStart = [&](const QString& shown) {
    result.error = GoToOffsetDialog::tr("The offset %1 lies before the start of the data.").arg(shown);
    return result;
  };
  // Capping at half of qint64's range keeps caret ± value inside qint64 for any caret up to the
  // other half. A larger value, or one that cannot be parsed, is shown as typed because it has no
  // number to show. It lies before the start after a minus sign and past the end otherwise.
  if (!fits || value > quint64(std::numeric_limits<qint64>::max() / 2)) {
    return sign < 0 ? beforeStart(text.trimmed()) : pastEnd(text.trimmed());
  }
  // Without a sign the value is absolute. Example: "-0x80" with the caret at 100 gives 100 - 128 =
  // -28, reported as "-0x1C (-28)" before the start; "+0x10" gives 116.
  const qint64 target = sign == 0 ? qint64(value) : caret + sign * qint64(value);
  if (target < 0) return beforeStart(shownOffset(target));
  // A target equal to size is accepted, as the end position is a place for the caret.
  if (target > size) return pastEnd(shownOffset(target));
  result.ok = true;
  result.offset = target;
  return result;
}

GoToOffsetDialog::GoToOffsetDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("GoToOffsetDialog"));
  setWindowTitle(tr("Go to Offset"));
  m_offset = new QLineEdit(this);
  m_offset->setObjectName(QStringLiteral("offset"));
  m_offset->setPlaceholderText(tr("0x1F0, 496, +16 or -0x10"));
  m_extendBox = new QCheckBox(tr("&Extend selection"), this);
  m_extendBox->setObjectName(QStringLiteral("extendSelection"));
  auto* hint = new QLabel(tr("Decimal, or hexadecimal after 0x; + or - counts from the caret.\n"
                             "Shift+Enter extends the selection."),
                          this);
  // Disabled, the hint label is drawn greyed, as help rather than content.
  hint->setEnabled(false);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  m_go = buttons->addButton(tr("&Go"), QDialogButtonBox::AcceptRole);
  m_go->setObjectName(QStringLiteral("go"));
  // As the default button, Go takes a plain Enter, which reaches accept through the button box's
  // accepted signal.
  m_go->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &GoToOffsetDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &GoToOffsetDialog::reject);

  auto* form = new QFormLayout;
  form->addRow(tr("&Offset:"), m_offset);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(m_extendBox);
  layout->addWidget(hint);
  layout->addWidget(buttons);
  setMinimumWidth(360);
}

void GoToOffsetDialog::setPosition(qint64 caret, qint64 size) {
  m_caret = caret;
  m_size = size;
}

void GoToOffsetDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Cleared on each show so that no Shift state from an earlier confirmation carries over.
  m_shiftConfirm = false;
  // The last offset stays, ready to be typed over.
  m_offset->selectAll();
  m_offset->setFocus();
}

void GoToOffsetDialog::keyPressEvent(QKeyEvent* e) {
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & Qt::ShiftModifier)) {
    m_shiftConfirm = true;
    accept();
    // The flag is cleared again after accept, also when accept kept the dialog open over an error,
    // so that a later plain Enter does not extend.
    m_shiftConfirm = false;
    return;
  }
  QDialog::keyPressEvent(e);
}

void GoToOffsetDialog::accept() {
  const OffsetTarget target = resolveOffset(m_offset->text(), m_caret, m_size);
  if (!target.ok) {
    // The dialog stays, with the text, so that it can be corrected.
    messageBox(this, target.error, windowTitle(), QMessageBox::Warning, QMessageBox::Ok);
    m_offset->setFocus();
    return;
  }
  m_target = target.offset;
  // m_target and m_extend are written only on success, so after a rejection they keep the last
  // accepted values.
  m_extend = m_extendBox->isChecked() || m_shiftConfirm;
  done(Accepted);
}
