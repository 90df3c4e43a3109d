// The seam for questions to the user, the file filters handed to Qt, and
// the version values.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QPushButton>

#include "platform/Dialogs.h"
#include "platform/Version.h"

namespace {

TEST(QtFileFilter, TurnsPairsIntoQtFiltersAndShowsFilesWithoutADot) {
  struct Case {
    const char* Filter;
    const char* Expected;
  };
  const Case cases[] = {
      {"All Files (*.*)|*.*", "All Files (*)"},
      {"Binary|*.bin;*.dat|All Files (*.*)|*.*", "Binary (*.bin *.dat);;All Files (*)"},
      {"Text files (*.txt)|*.txt", "Text files (*.txt)"},
      {"Odd|", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(QtFileFilter(c.Filter).toStdString(), c.Expected) << c.Filter;
}

class DialogSeam : public ::testing::Test {
 protected:
  void TearDown() override { DialogHandler = nullptr; }
};

TEST_F(DialogSeam, AModalFormEndsWithTheButtonClickedOrTheAnswer) {
  QDialog form;
  auto* yes = new QPushButton(QStringLiteral("Yes"), &form);
  QObject::connect(yes, &QPushButton::clicked, &form, [&] { form.done(QDialogButtonBox::Yes); });

  bool shownWhileAsked = false;
  DialogHandler = [&](const TDialogRequest& r) {
    EXPECT_EQ(r.Kind, dkModalForm);
    EXPECT_EQ(r.Form, &form);
    shownWhileAsked = form.isVisible();
    yes->click();
    return TDialogAnswer{QDialogButtonBox::No, QString()};
  };
  EXPECT_EQ(ShowModal(&form), QDialogButtonBox::Yes);
  EXPECT_TRUE(shownWhileAsked);
  EXPECT_FALSE(form.isVisible());

  // Left open by the handler: closed with the answer; no answer rejects.
  DialogHandler = [](const TDialogRequest&) { return TDialogAnswer{QDialogButtonBox::YesToAll, QString()}; };
  EXPECT_EQ(ShowModal(&form), QDialogButtonBox::YesToAll);
  EXPECT_FALSE(form.isVisible());
  DialogHandler = [](const TDialogRequest&) { return TDialogAnswer{}; };
  EXPECT_EQ(ShowModal(&form), QDialog::Rejected);
}

TEST_F(DialogSeam, MessagesCarryCaptionTextIconAndButtons) {
  TDialogRequest asked;
  DialogHandler = [&](const TDialogRequest& r) {
    asked = r;
    return TDialogAnswer{QMessageBox::Ok, QString()};
  };
  EXPECT_EQ(MessageDlg(QStringLiteral("Done."), QMessageBox::Information, QMessageBox::Ok), QMessageBox::Ok);
  EXPECT_EQ(asked.Kind, dkMessage);
  EXPECT_EQ(asked.Caption.toStdString(), "Information");
  EXPECT_EQ(asked.Text.toStdString(), "Done.");
  EXPECT_EQ(asked.Type, QMessageBox::Information);
  EXPECT_EQ(asked.Buttons, QMessageBox::Ok);

  MessageBox(nullptr, QStringLiteral("No printer."), QString(), QMessageBox::NoIcon, {});
  EXPECT_EQ(asked.Caption.toStdString(), "");
  EXPECT_EQ(asked.Type, QMessageBox::NoIcon);
  EXPECT_EQ(asked.Buttons, QMessageBox::Ok);  // a box always has a button
}

TEST_F(DialogSeam, ChoicesAnswerWithTheIndexOfTheirButton) {
  const QList<TChoice> choices{{QStringLiteral("&Save"), chAccept},
                               {QStringLiteral("&Discard"), chDestructive},
                               {QStringLiteral("Cancel"), chReject}};
  TDialogRequest asked;
  int answer = 1;
  DialogHandler = [&](const TDialogRequest& r) {
    asked = r;
    return TDialogAnswer{answer, QString()};
  };
  EXPECT_EQ(Choose(nullptr, QStringLiteral("Save changes?"), QStringLiteral("Byteloom"), QMessageBox::Warning, choices), 1);
  EXPECT_EQ(asked.Kind, dkChoice);
  EXPECT_EQ(asked.Text, "Save changes?");
  EXPECT_EQ(asked.Type, QMessageBox::Warning);
  EXPECT_EQ(asked.Choices, (QStringList{"&Save", "&Discard", "Cancel"}));
  // An answer that is no button is the box closed: the reject button.
  for (int closed : {-1, 3, 12}) {
    answer = closed;
    EXPECT_EQ(Choose(nullptr, QString(), QString(), QMessageBox::Warning, choices), 2) << closed;
  }
  EXPECT_EQ(Choose(nullptr, QString(), QString(), QMessageBox::Warning, choices.mid(0, 2)), -1) << "no reject button";
}

TEST_F(DialogSeam, RealChoiceBoxReturnsTheButtonClickedAndEscapeRejects) {
  const QList<TChoice> choices{{QStringLiteral("&Reload"), chAction},
                               {QStringLiteral("&Keep Mine"), chAccept},
                               {QStringLiteral("Cancel"), chReject}};
  const auto answerWith = [](std::function<void(QMessageBox*)> act) {
    QTimer::singleShot(0, [act] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      act(box);
    });
  };
  answerWith([](QMessageBox* box) {
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == QStringLiteral("&Reload")) b->click();
    }
  });
  EXPECT_EQ(Choose(nullptr, QStringLiteral("Changed on disk."), QString(), QMessageBox::Warning, choices), 0);
  answerWith([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
  EXPECT_EQ(Choose(nullptr, QStringLiteral("Changed on disk."), QString(), QMessageBox::Warning, choices), 2);
  answerWith([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
  EXPECT_EQ(Choose(nullptr, QStringLiteral("Changed on disk."), QString(), QMessageBox::Warning, choices, 1), 1)
      << "Enter presses the default button";
  // Without a reject button Escape and the close button still end the box.
  answerWith([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
  EXPECT_EQ(Choose(nullptr, QStringLiteral("Changed on disk."), QString(), QMessageBox::Warning, choices.mid(0, 2)), -1);
  answerWith([](QMessageBox* box) { box->close(); });
  EXPECT_EQ(Choose(nullptr, QStringLiteral("Changed on disk."), QString(), QMessageBox::Warning, choices.mid(0, 2)), -1);
}

TEST_F(DialogSeam, FileDialogsKeepTheChosenFileAndItsFolder) {
  std::vector<TDialogRequest> asked;
  QString answer = QStringLiteral("/data/in/a.bin");
  DialogHandler = [&](const TDialogRequest& r) {
    asked.push_back(r);
    return TDialogAnswer{answer.isEmpty() ? QDialog::Rejected : QDialog::Accepted, answer};
  };
  TOpenDialog od;
  od.SetTitle(QStringLiteral("Open"));
  od.SetFilter(QStringLiteral("All Files (*.*)|*.*"));
  ASSERT_TRUE(od.Execute(nullptr));
  EXPECT_EQ(od.FileName().toStdString(), "/data/in/a.bin");
  EXPECT_EQ(asked[0].Kind, dkOpenFile);
  EXPECT_EQ(asked[0].Caption.toStdString(), "Open");

  TSaveDialog sd;
  sd.SetFileName(QStringLiteral("a.bin"));
  answer.clear();
  EXPECT_FALSE(sd.Execute(nullptr));
  EXPECT_EQ(sd.FileName().toStdString(), "a.bin");  // a cancelled dialog keeps its name
  EXPECT_EQ(asked[1].Kind, dkSaveFile);
  EXPECT_EQ(asked[1].FileName.toStdString(), "a.bin");
  EXPECT_EQ(asked[1].InitialDir.toStdString(), "/data/in");
}

TEST(VersionInfo, LooksValuesUpByKey) {
  const TVersionInfo program;
  EXPECT_EQ(program.Value(QStringLiteral("ProductName")).toStdString(), "Byteloom");
  for (const char* key : {"FileVersion", "LegalCopyright", "Website"}) {
    EXPECT_FALSE(program.Value(QString::fromLatin1(key)).isEmpty()) << key;
  }
  EXPECT_TRUE(program.Value(QStringLiteral("Comments")).isEmpty());
  EXPECT_TRUE(program.Value(QStringLiteral("productname")).isEmpty());

  const TVersionInfo given(std::map<QString, QString>{{QStringLiteral("Website"), QStringLiteral("w")}});
  EXPECT_EQ(given.Value(QStringLiteral("Website")).toStdString(), "w");
  EXPECT_TRUE(given.Value(QStringLiteral("ProductName")).isEmpty());
}

}  // namespace
