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

TDialogHandler DialogHandler;

int ShowModal(QDialog* Form) {
  Form->setResult(QDialog::Rejected);
  if (!DialogHandler) return Form->exec();
  TDialogRequest request;
  request.Kind = dkModalForm;
  request.Owner = Form->parentWidget();
  request.Form = Form;
  request.Caption = Form->windowTitle();
  Form->show();
  const TDialogAnswer answer = DialogHandler(request);
  if (Form->isVisible()) Form->done(answer.ModalResult);
  return Form->result();
}

namespace {

// A question box that Escape and the close button end without a choice also
// when none of its buttons rejects (a plain QMessageBox then can't be
// closed at all).
class TChoiceBox : public QMessageBox {
 public:
  TChoiceBox(Icon icon, const QString& caption, const QString& text, QWidget* owner)
      : QMessageBox(icon, caption, text, QMessageBox::NoButton, owner) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (!escapeButton() && e->matches(QKeySequence::Cancel)) {
      QDialog::reject();
      return;
    }
    QMessageBox::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    if (!escapeButton()) {
      e->accept();
      QDialog::reject();
      return;
    }
    QMessageBox::closeEvent(e);
  }
};

TDialogRequest QuestionRequest(TDialogKind Kind, QWidget* Owner, const QString& Text, const QString& Caption,
                               QMessageBox::Icon Type) {
  TDialogRequest request;
  request.Kind = Kind;
  request.Owner = Owner;
  request.Caption = Caption;
  request.Text = Text;
  request.Type = Type;
  return request;
}

QString MessageCaption(QMessageBox::Icon Type) {
  switch (Type) {
    case QMessageBox::Warning: return QCoreApplication::translate("Dialogs", "Warning");
    case QMessageBox::Critical: return QCoreApplication::translate("Dialogs", "Error");
    case QMessageBox::Information: return QCoreApplication::translate("Dialogs", "Information");
    case QMessageBox::Question: return QCoreApplication::translate("Dialogs", "Confirm");
    default: return QApplication::applicationDisplayName();
  }
}

}  // namespace

QMessageBox::StandardButton MessageBox(QWidget* Owner, const QString& Text, const QString& Caption,
                                       QMessageBox::Icon Type, QMessageBox::StandardButtons Buttons) {
  if (!Buttons) Buttons = QMessageBox::Ok;
  if (DialogHandler) {
    TDialogRequest request = QuestionRequest(dkMessage, Owner, Text, Caption, Type);
    request.Buttons = Buttons;
    return QMessageBox::StandardButton(DialogHandler(request).ModalResult);
  }
  QMessageBox box(Type, Caption, Text, Buttons, Owner);
  // Texts quote file names and search texts: never read them as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  return clicked ? box.standardButton(clicked) : QMessageBox::Cancel;
}

int Choose(QWidget* Owner, const QString& Text, const QString& Caption, QMessageBox::Icon Type,
           const QList<TChoice>& Choices, int DefaultChoice) {
  int reject = -1;
  for (int i = 0; i < Choices.size(); ++i) {
    if (Choices[i].Role == chReject) reject = i;
  }
  if (DialogHandler) {
    TDialogRequest request = QuestionRequest(dkChoice, Owner, Text, Caption, Type);
    for (const TChoice& c : Choices) request.Choices << c.Text;
    const int answer = DialogHandler(request).ModalResult;
    return answer >= 0 && answer < Choices.size() ? answer : reject;
  }
  TChoiceBox box(Type, Caption, Text, Owner);
  box.setTextFormat(Qt::PlainText);
  QList<QPushButton*> buttons;
  for (const TChoice& c : Choices) {
    QMessageBox::ButtonRole role = QMessageBox::ActionRole;
    switch (c.Role) {
      case chAccept: role = QMessageBox::AcceptRole; break;
      case chDestructive: role = QMessageBox::DestructiveRole; break;
      case chReject: role = QMessageBox::RejectRole; break;
      default: break;
    }
    buttons << box.addButton(c.Text, role);
  }
  if (DefaultChoice >= 0 && DefaultChoice < buttons.size()) box.setDefaultButton(buttons[DefaultChoice]);
  if (reject >= 0) box.setEscapeButton(buttons[reject]);
  box.exec();
  const int chosen = int(buttons.indexOf(static_cast<QPushButton*>(box.clickedButton())));
  return chosen >= 0 ? chosen : reject;
}

QMessageBox::StandardButton MessageDlg(const QString& Text, QMessageBox::Icon Type,
                                       QMessageBox::StandardButtons Buttons, QWidget* Owner) {
  return MessageBox(Owner, Text, MessageCaption(Type), Type, Buttons);
}

// ------------------------------------------------------------- file dialogs

namespace {

// Where the last confirmed file dialog chose its file.
QString LastFolder;

}  // namespace

bool TFileDialog::Execute(QWidget* Owner) {
  QString chosen;
  const QString folder = FInitialDir.isEmpty() ? LastFolder : FInitialDir;
  if (DialogHandler) {
    TDialogRequest request;
    request.Kind = FKind;
    request.Owner = Owner;
    request.Caption = FTitle;
    request.Filter = FFilter;
    request.FileName = FFileName;
    request.InitialDir = folder;
    const TDialogAnswer answer = DialogHandler(request);
    if (answer.ModalResult != QDialog::Accepted || answer.FileName.isEmpty()) return false;
    chosen = answer.FileName;
  } else {
    QFileDialog dialog(Owner, FTitle, folder, QtFileFilter(FFilter));
    dialog.setAcceptMode(FKind == dkSaveFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(FOptions.testFlag(FileDialogOption::FileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!FOptions.testFlag(FileDialogOption::OverwritePrompt)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!FFileName.isEmpty()) dialog.selectFile(FFileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    chosen = dialog.selectedFiles().constFirst();
  }
  FFileName = chosen;
  LastFolder = QFileInfo(chosen).absolutePath();
  return true;
}

QString QtFileFilter(const QString& Filter) {
  const QStringList parts = Filter.split(QLatin1Char('|'));
  QStringList filters;
  static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    description.remove(trailingPatterns);
    QStringList patterns;
    for (QString p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      p = p.trimmed();
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");
      if (!p.isEmpty()) patterns << p;
    }
    if (patterns.isEmpty()) continue;
    filters << QStringLiteral("%1 (%2)").arg(description.trimmed(), patterns.join(QLatin1Char(' ')));
  }
  return filters.join(QStringLiteral(";;"));
}

QFont DialogFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}
