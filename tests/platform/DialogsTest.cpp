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
    const char* filter;
    const char* expected;
  };
  // Each "description|patterns" pair becomes "description (patterns)", with ';' between patterns
  // turned into spaces and pairs joined by ";;". "*.*" becomes "*", so files without a dot still
  // show. A description that already names its pattern in parentheses is not given a second copy.
  // A pair with no pattern, and an empty filter, both yield an empty string.
  const Case cases[] = {
      {"All Files (*.*)|*.*", "All Files (*)"},
      {"Binary|*.bin;*.dat|All Files (*.*)|*.*", "Binary (*.bin *.dat);;All Files (*)"},
      {"Text files (*.txt)|*.txt", "Text files (*.txt)"},
      {"Odd|", ""},
      {"", ""},
  };
  // Streaming c.filter labels a failure with the input that caused it.
  for (const Case& c : cases) EXPECT_EQ(qtFileFilter(c.filter).toStdString(), c.expected) << c.filter;
}

class DialogSeam : public ::testing::Test {
 protected:
  // dialogHandler is global, so it is reset after each test; otherwise a lambda holding references
  // to a finished test's locals would answer the next dialog.
  void TearDown() override { dialogHandler = nullptr; }
};

TEST_F(DialogSeam, AModalFormEndsWithTheButtonClickedOrTheAnswer) {
  QDialog form;
  auto* yes = new QPushButton(QStringLiteral("Yes"), &form);
  // Clicking Yes ends the form with the Yes button's value as its result code.
  QObject::connect(yes, &QPushButton::clicked, &form, [&] { form.done(QDialogButtonBox::Yes); });

  bool shownWhileAsked = false;
  // The handler clicks Yes and then returns No. The form has already been ended by the click, so
  // its result wins over the handler's answer.
  dialogHandler = [&](const DialogRequest& r) {
    EXPECT_EQ(r.Kind, dkModalForm);
    EXPECT_EQ(r.form, &form);
    // Records visibility to show that showModal displays the form before it asks the handler.
    shownWhileAsked = form.isVisible();
    yes->click();
    return DialogAnswer{QDialogButtonBox::No, QString()};
  };
  EXPECT_EQ(showModal(&form), QDialogButtonBox::Yes);
  EXPECT_TRUE(shownWhileAsked);
  EXPECT_FALSE(form.isVisible());

  // Left open by the handler: closed with the answer; no answer rejects.
  dialogHandler = [](const DialogRequest&) { return DialogAnswer{QDialogButtonBox::YesToAll, QString()}; };
  EXPECT_EQ(showModal(&form), QDialogButtonBox::YesToAll);
  EXPECT_FALSE(form.isVisible());
  // A default DialogAnswer counts as no answer, so showModal returns QDialog::Rejected.
  dialogHandler = [](const DialogRequest&) { return DialogAnswer{}; };
  EXPECT_EQ(showModal(&form), QDialog::Rejected);
}

TEST_F(DialogSeam, MessagesCarryCaptionTextIconAndButtons) {
  DialogRequest asked;
  dialogHandler = [&](const DialogRequest& r) {
    // A copy of the request is kept so its fields can be checked after the call returns.
    asked = r;
    return DialogAnswer{QMessageBox::Ok, QString()};
  };
  EXPECT_EQ(messageDlg(QStringLiteral("Done."), QMessageBox::Information, QMessageBox::Ok), QMessageBox::Ok);
  EXPECT_EQ(asked.Kind, dkMessage);
  // The caption comes from the icon type: Information here, and empty for NoIcon below.
  EXPECT_EQ(asked.caption.toStdString(), "Information");
  EXPECT_EQ(asked.text.toStdString(), "Done.");
  EXPECT_EQ(asked.type, QMessageBox::Information);
  EXPECT_EQ(asked.buttons, QMessageBox::Ok);

  // An empty button set is passed on purpose; the request still carries Ok.
  messageBox(nullptr, QStringLiteral("No printer."), QString(), QMessageBox::NoIcon, {});
  EXPECT_EQ(asked.caption.toStdString(), "");
  EXPECT_EQ(asked.type, QMessageBox::NoIcon);
  EXPECT_EQ(asked.buttons, QMessageBox::Ok);  // a box always has a button
}

TEST_F(DialogSeam, ChoicesAnswerWithTheIndexOfTheirButton) {
  // choose answers with a button's index in this list: Save 0, Discard 1, Cancel 2.
  const QList<Choice> choices{{QStringLiteral("&Save"), chAccept},
                              {QStringLiteral("&Discard"), chDestructive},
                              {QStringLiteral("Cancel"), chReject}};
  DialogRequest asked;
  // answer is captured by reference, so the loop below can change what the handler returns.
  int answer = 1;
  dialogHandler = [&](const DialogRequest& r) {
    asked = r;
    return DialogAnswer{answer, QString()};
  };
  EXPECT_EQ(choose(nullptr, QStringLiteral("Save changes?"), QStringLiteral("Byteloom"), QMessageBox::Warning, choices),
            1);
  EXPECT_EQ(asked.Kind, dkChoice);
  EXPECT_EQ(asked.text, "Save changes?");
  EXPECT_EQ(asked.type, QMessageBox::Warning);
  EXPECT_EQ(asked.choices, (QStringList{"&Save", "&Discard", "Cancel"}));
  // An answer that is no button is the box closed: the reject button.
  for (int closed : {-1, 3, 12}) {
    answer = closed;
    EXPECT_EQ(choose(nullptr, QString(), QString(), QMessageBox::Warning, choices), 2) << closed;
  }
  // Here answer is still 12 from the loop; with only Save and Discard there is no reject button,
  // so the result is -1.
  EXPECT_EQ(choose(nullptr, QString(), QString(), QMessageBox::Warning, choices.mid(0, 2)), -1) << "no reject button";
}

// No handler is set in this test, so choose shows a real QMessageBox.
TEST_F(DialogSeam, RealChoiceBoxReturnsTheButtonClickedAndEscapeRejects) {
  const QList<Choice> choices{{QStringLiteral("&Reload"), chAction},
                              {QStringLiteral("&Keep Mine"), chAccept},
                              {QStringLiteral("Cancel"), chReject}};
  const auto answerWith = [](std::function<void(QMessageBox*)> act) {
    // A zero-delay timer fires once the box's own event loop runs, so activeModalWidget is the box
    // that choose opened. ASSERT_NE returns only from this lambda.
    QTimer::singleShot(0, [act] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      act(box);
    });
  };
  answerWith([](QMessageBox* box) {
    for (QAbstractButton* b : box->buttons()) {
      // Buttons are matched by their full text, '&' mnemonic marker included.
      if (b->text() == QStringLiteral("&Reload")) b->click();
    }
  });
  EXPECT_EQ(choose(nullptr, QStringLiteral("Changed on disk."), QString(), QMessageBox::Warning, choices), 0);
  answerWith([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
  EXPECT_EQ(choose(nullptr, QStringLiteral("Changed on disk."), QString(), QMessageBox::Warning, choices), 2);
  answerWith([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
  // The extra argument 1 makes "&Keep Mine" the default button, the one Return presses.
  EXPECT_EQ(choose(nullptr, QStringLiteral("Changed on disk."), QString(), QMessageBox::Warning, choices, 1), 1)
      << "Enter presses the default button";
  // Without a reject button Escape and the close button still end the box.
  answerWith([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
  EXPECT_EQ(choose(nullptr, QStringLiteral("Changed on disk."), QString(), QMessageBox::Warning, choices.mid(0, 2)),
            -1);
  // close() acts like the title bar's close button.
  answerWith([](QMessageBox* box) { box->close(); });
  EXPECT_EQ(choose(nullptr, QStringLiteral("Changed on disk."), QString(), QMessageBox::Warning, choices.mid(0, 2)),
            -1);
}

TEST_F(DialogSeam, FileDialogsKeepTheChosenFileAndItsFolder) {
  std::vector<DialogRequest> asked;
  QString answer = QStringLiteral("/data/in/a.bin");
  dialogHandler = [&](const DialogRequest& r) {
    asked.push_back(r);
    // An empty answer stands for a cancelled dialog and an empty path.
    return DialogAnswer{answer.isEmpty() ? QDialog::Rejected : QDialog::Accepted, answer};
  };
  OpenDialog od;
  od.setTitle(QStringLiteral("Open"));
  od.setFilter(QStringLiteral("All Files (*.*)|*.*"));
  // execute returns true only for an accepted answer, and fileName then holds the returned path.
  ASSERT_TRUE(od.execute(nullptr));
  EXPECT_EQ(od.fileName().toStdString(), "/data/in/a.bin");
  EXPECT_EQ(asked[0].Kind, dkOpenFile);
  EXPECT_EQ(asked[0].caption.toStdString(), "Open");

  SaveDialog sd;
  // Only a bare name is set. The request below still starts in /data/in, the folder of the file
  // the open dialog returned above.
  sd.setFileName(QStringLiteral("a.bin"));
  answer.clear();
  EXPECT_FALSE(sd.execute(nullptr));
  EXPECT_EQ(sd.fileName().toStdString(), "a.bin");  // a cancelled dialog keeps its name
  EXPECT_EQ(asked[1].Kind, dkSaveFile);
  EXPECT_EQ(asked[1].fileName.toStdString(), "a.bin");
  EXPECT_EQ(asked[1].initialDir.toStdString(), "/data/in");
}

TEST(VersionInfo, LooksValuesUpByKey) {
  // A default-constructed VersionInfo carries the program's own values.
  const VersionInfo program;
  EXPECT_EQ(program.value(QStringLiteral("ProductName")).toStdString(), "Byteloom");
  for (const char* key : {"FileVersion", "LegalCopyright", "Website"}) {
    EXPECT_FALSE(program.value(QString::fromLatin1(key)).isEmpty()) << key;
  }
  EXPECT_TRUE(program.value(QStringLiteral("Comments")).isEmpty());
  // Lookup is case-sensitive: "productname" finds nothing.
  EXPECT_TRUE(program.value(QStringLiteral("productname")).isEmpty());

  // Values given in a map replace the program's values entirely, so ProductName is empty here.
  const VersionInfo given(std::map<QString, QString>{{QStringLiteral("Website"), QStringLiteral("w")}});
  EXPECT_EQ(given.value(QStringLiteral("Website")).toStdString(), "w");
  EXPECT_TRUE(given.value(QStringLiteral("ProductName")).isEmpty());
}

}  // namespace
