/*
 * Asks the user each kind of question in one of two ways. When dialogHandler is set, the question
 * is packed into a DialogRequest and the handler's DialogAnswer decides the result; otherwise the
 * matching Qt dialog runs modally. Message boxes and choices share questionRequest for their
 * common fields. choose uses ChoiceBox so that Escape works without a reject button. File dialogs
 * keep the folder of the last confirmed file in lastFolder, which open and save dialogs share.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

// Empty at start, so the real dialogs show until something assigns a handler.
DialogHandler dialogHandler;

int showModal(QDialog* form) {
  // Set first, so that a form the handler hides without calling done reports Rejected.
  form->setResult(QDialog::Rejected);
  if (!dialogHandler) return form->exec();
  DialogRequest request;
  request.Kind = dkModalForm;
  request.owner = form->parentWidget();
  request.form = form;
  request.caption = form->windowTitle();
  // Shown but not modal, so the handler can work its controls while this call waits for it.
  form->show();
  const DialogAnswer answer = dialogHandler(request);
  // A form that is still open is closed with the handler's answer. One the handler already closed
  // keeps the result it closed with.
  if (form->isVisible()) form->done(answer.modalResult);
  return form->result();
}

namespace {

// A question box that Escape and the close button end without a choice also
// when none of its buttons rejects (a plain QMessageBox then can't be
// closed at all).
class ChoiceBox : public QMessageBox {
 public:
  ChoiceBox(Icon icon, const QString& caption, const QString& text, QWidget* owner)
      : QMessageBox(icon, caption, text, QMessageBox::NoButton, owner) {}

 protected:
  // With no escape button, Escape rejects the box, so it returns with no clicked button.
  void keyPressEvent(QKeyEvent* e) override {
    if (!escapeButton() && e->matches(QKeySequence::Cancel)) {
      QDialog::reject();
      return;
    }
    QMessageBox::keyPressEvent(e);
  }
  // The close button is handled the same way: the event is accepted and the box is rejected.
  void closeEvent(QCloseEvent* e) override {
    if (!escapeButton()) {
      e->accept();
      QDialog::reject();
      return;
    }
    QMessageBox::closeEvent(e);
  }
};

DialogRequest questionRequest(DialogKind Kind, QWidget* owner, const QString& text, const QString& caption,
                              QMessageBox::Icon type) {
  DialogRequest request;
  request.Kind = Kind;
  request.owner = owner;
  request.caption = caption;
  request.text = text;
  request.type = type;
  return request;
}

QString messageCaption(QMessageBox::Icon type) {
  switch (type) {
    case QMessageBox::Warning: return QCoreApplication::translate("Dialogs", "Warning");
    case QMessageBox::Critical: return QCoreApplication::translate("Dialogs", "Error");
    case QMessageBox::Information: return QCoreApplication::translate("Dialogs", "Information");
    case QMessageBox::Question: return QCoreApplication::translate("Dialogs", "Confirm");
    default: return QApplication::applicationDisplayName();
  }
}

}  // namespace

QMessageBox::StandardButton messageBox(QWidget* owner, const QString& text, const QString& caption,
                                       QMessageBox::Icon type, QMessageBox::StandardButtons buttons) {
  // An empty set of buttons falls back to a single Ok.
  if (!buttons) buttons = QMessageBox::Ok;
  if (dialogHandler) {
    DialogRequest request = questionRequest(dkMessage, owner, text, caption, type);
    request.buttons = buttons;
    // The handler's modal result is taken as the button's value.
    return QMessageBox::StandardButton(dialogHandler(request).modalResult);
  }
  QMessageBox box(type, caption, text, buttons, owner);
  // Texts quote file names and search texts: never read them as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  // No clicked button means the box was closed without a choice.
  return clicked ? box.standardButton(clicked) : QMessageBox::Cancel;
}

int choose(QWidget* owner, const QString& text, const QString& caption, QMessageBox::Icon type,
           const QList<Choice>& choices, int defaultChoice) {
  // Index of the chReject button. If several buttons have that role the last one wins; it is -1
  // when none has it.
  int reject = -1;
  for (int i = 0; i < choices.size(); ++i) {
    if (choices[i].role == chReject) reject = i;
  }
  if (dialogHandler) {
    DialogRequest request = questionRequest(dkChoice, owner, text, caption, type);
    for (const Choice& c : choices) request.choices << c.text;
    const int answer = dialogHandler(request).modalResult;
    // An index outside the choices counts as closing the box: the reject button, or -1.
    return answer >= 0 && answer < choices.size() ? answer : reject;
  }
  ChoiceBox box(type, caption, text, owner);
  box.setTextFormat(Qt::PlainText);
  QList<QPushButton*> buttons;
  for (const Choice& c : choices) {
    QMessageBox::ButtonRole role = QMessageBox::ActionRole;
    switch (c.role) {
      case chAccept: role = QMessageBox::AcceptRole; break;
      case chDestructive: role = QMessageBox::DestructiveRole; break;
      case chReject: role = QMessageBox::RejectRole; break;
      default: break;
    }
    buttons << box.addButton(c.text, role);
  }
  // A default index out of range is ignored.
  if (defaultChoice >= 0 && defaultChoice < buttons.size()) box.setDefaultButton(buttons[defaultChoice]);
  if (reject >= 0) box.setEscapeButton(buttons[reject]);
  box.exec();
  // clickedButton is one of the buttons added above, or null, which indexOf reports as -1.
  const int chosen = int(buttons.indexOf(static_cast<QPushButton*>(box.clickedButton())));
  return chosen >= 0 ? chosen : reject;
}

QMessageBox::StandardButton messageDlg(const QString& text, QMessageBox::Icon type,
                                       QMessageBox::StandardButtons buttons, QWidget* owner) {
  return messageBox(owner, text, messageCaption(type), type, buttons);
}

// ------------------------------------------------------------- file dialogs

namespace {

// Where the last confirmed file dialog chose its file.
QString lastFolder;

}  // namespace

bool FileDialog::execute(QWidget* owner) {
  QString chosen;
  // An empty initialDir falls back to the folder of the file last confirmed in any file dialog.
  const QString folder = m_initialDir.isEmpty() ? lastFolder : m_initialDir;
  if (dialogHandler) {
    DialogRequest request;
    request.Kind = m_kind;
    request.owner = owner;
    request.caption = m_title;
    request.filter = m_filter;
    request.fileName = m_fileName;
    request.initialDir = folder;
    const DialogAnswer answer = dialogHandler(request);
    // A cancelled answer, or one without a file name, counts as no choice and leaves fileName and
    // lastFolder unchanged.
    if (answer.modalResult != QDialog::Accepted || answer.fileName.isEmpty()) return false;
    chosen = answer.fileName;
  } else {
    QFileDialog dialog(owner, m_title, folder, qtFileFilter(m_filter));
    dialog.setAcceptMode(m_kind == dkSaveFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(m_options.testFlag(FileDialogOption::FileMustExist) ? QFileDialog::ExistingFile
                                                                           : QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the prompt is turned off unless OverwritePrompt is
    // set.
    if (!m_options.testFlag(FileDialogOption::OverwritePrompt)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!m_fileName.isEmpty()) dialog.selectFile(m_fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    chosen = dialog.selectedFiles().constFirst();
  }
  m_fileName = chosen;
  lastFolder = QFileInfo(chosen).absolutePath();
  return true;
}

QString qtFileFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  // Parts go in description/pattern pairs, and a last description without patterns is ignored. For
  // example, "Text|*.txt|All Files (*.*)|*.*" gives "Text (*.txt);;All Files (*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    // A pattern list at the end of the description, such as "(*.*)", is removed, because the
    // patterns are appended again in brackets below.
    description.remove(trailingPatterns);
    QStringList patterns;
    for (QString p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      p = p.trimmed();
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");
      if (!p.isEmpty()) patterns << p;
    }
    // A pair whose patterns are all blank is dropped.
    if (patterns.isEmpty()) continue;
    filters << QStringLiteral("%1 (%2)").arg(description.trimmed(), patterns.join(QLatin1Char(' ')));
  }
  return filters.join(QStringLiteral(";;"));
}

QFont dialogFont() {
  QFont font;
  // The families are tried in order. If none of them exists, the style hint picks a sans-serif
  // face.
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}
