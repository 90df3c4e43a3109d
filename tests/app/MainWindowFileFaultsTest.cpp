// File faults through the main window's buttons: the error box says what
// went wrong, and the file on disk, the editor's content, the current name
// and the modified mark stay as they were.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QToolButton>

#include "app/AppFixture.h"
#include "app/Unit1.h"

namespace {

class MainWindowFiles : public TAppTest {
 protected:
  // The one message asked, which must be an error box.
  QString ErrorShown() {
    const auto messages = User.Messages();
    if (messages.size() != 1u || messages[0].Type != mtError) return QStringLiteral("(no single error box)");
    return messages[0].Text;
  }
};

TEST_F(MainWindowFiles, SaveAsOntoTheFileThatIsOpen) {
  const QString path = File("data.bin", "abc");
  Open(path);
  TypeDigit(4);  // "Abc"
  User.ChooseFile(path);
  Form1->btnsaveas->click();
  EXPECT_EQ(User.Messages().size(), 0u);
  EXPECT_EQ(TTempFolder::Read(path), "Abc");
  EXPECT_EQ(EditorState(hex()).Bytes, "Abc");
  EXPECT_EQ(Form1->CurrentFileName, path);
  EXPECT_EQ(Form1->PanelText(1), "");
  EXPECT_TRUE(hex().UndoList().CanPop());
  EXPECT_EQ(Dir.Entries(), QStringList{"data.bin"});
}

TEST_F(MainWindowFiles, OpeningAPipeIsRefusedAtOnce) {
  // It used to wait for a writer with the whole program frozen.
  const QString good = File("good.bin", "good");
  Open(good);
  const QString pipe = Dir.Path("pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
  User.ChooseFile(pipe);
  User.Answer(mrOk);  // the error box
  Form1->btnopen->click();
  EXPECT_EQ(ErrorShown(), QStringLiteral("Cannot open file \"%1\". It is not a regular file.").arg(pipe));
  EXPECT_EQ(EditorState(hex()).Bytes, "good");
  EXPECT_EQ(Form1->CurrentFileName, good);
}

}  // namespace
