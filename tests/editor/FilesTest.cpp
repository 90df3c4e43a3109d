// Loading, saving, clearing and dropped files, with the file faults a user
// meets: nothing in the control and nothing on disk may be lost.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "platform/Errors.h"
#include "platform/Streams.h"
#include "support/FileFixtures.h"
#include "support/TestEditor.h"

namespace {

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    QObject::connect(&hex, &HexView::changed, [this] { ++changes; });
  }
  TTempFolder dir;
  TTestHexEditor hex;
  int changes = 0;
};

TEST_F(Files, LoadReplacesContentAndStartsFreshHistory) {
  const QString path = dir.Path("data.bin");
  TTempFolder::Write(path, HexBytes("00 11 22 33 44"));
  hex.LoadFromFile(path);
  EXPECT_EQ(hex.State(), ParseMarkup("|00 11 22 33 44"));
  EXPECT_EQ(changes, 1);  // into an empty control

  hex.SetSelEnd({3, 1});
  hex.UndoList().AddChange(ecrInsertChar, "x", true);
  changes = 0;
  hex.LoadFromFile(path);
  EXPECT_EQ(changes, 2);  // discard, then load
  EXPECT_EQ(hex.SelEnd(), (TKHexEditorSelection{0, 0}));
  EXPECT_FALSE(hex.UndoList().CanPop());
  EXPECT_FALSE(hex.RedoList().CanPop());
  EXPECT_FALSE(hex.Modified());
  EXPECT_EQ(hex.TopLine(), 0);
}

TEST_F(Files, ExplicitModifiedMarkSurvivesLoading) {
  const QString path = dir.Path("data.bin");
  TTempFolder::Write(path, "abc");
  hex.SetModified(true);
  hex.LoadFromFile(path);
  EXPECT_TRUE(hex.Modified());
  hex.Clear();
  EXPECT_TRUE(hex.Modified());
}

TEST_F(Files, EmptySourceChangesNothing) {
  hex.SetState("00 [11 22] 33");
  hex.UndoList().AddChange(ecrInsertChar, "x", true);
  changes = 0;
  const QString path = dir.Path("empty.bin");
  TTempFolder::Write(path, "");
  hex.LoadFromFile(path);
  TMemoryStream atEnd("abc");
  atEnd.Seek(3);
  hex.LoadFromStream(atEnd);
  EXPECT_EQ(hex.State(), ParseMarkup("00 [11 22] 33"));
  EXPECT_TRUE(hex.UndoList().CanPop());
  EXPECT_EQ(changes, 0);
}

TEST_F(Files, StreamLoadsFromItsPosition) {
  TMemoryStream stream(HexBytes("00 01 02 03 04 05 06 07 08 09"));
  stream.Seek(4);
  hex.LoadFromStream(stream);
  EXPECT_EQ(hex.Bytes(), HexBytes("04 05 06 07 08 09"));
}

TEST_F(Files, ClearNotifiesOnlyWhenThereWasContent) {
  hex.Clear();
  EXPECT_EQ(changes, 0);
  hex.SetState("00 11 [22 33]");
  changes = 0;
  hex.Clear();
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(hex.Empty());
  EXPECT_EQ(hex.Size(), 0);
  EXPECT_EQ(hex.SelStart(), (TKHexEditorSelection{0, 0}));
  EXPECT_EQ(hex.SelEnd(), (TKHexEditorSelection{0, 0}));

  hex.SetState("00 11");
  hex.SetDrawStyles({edAddress});
  hex.Clear();
  EXPECT_EQ(hex.SelEnd(), NoSelection);
}

TEST_F(Files, SaveWritesTheBytesAndChangesNothing) {
  hex.SetState("00 [11 22] 33");
  hex.SetModified(true);
  changes = 0;
  const QString path = dir.Path("out.bin");
  hex.SaveToFile(path);
  EXPECT_EQ(TTempFolder::Read(path), HexBytes("00 11 22 33"));
  hex.SaveToFile(path);
  EXPECT_EQ(TTempFolder::Read(path), HexBytes("00 11 22 33"));
  EXPECT_EQ(hex.State(), ParseMarkup("00 [11 22] 33"));
  EXPECT_TRUE(hex.Modified());
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(dir.Entries(), QStringList{"out.bin"});  // no temporary file left
}

TEST_F(Files, SavingAnEmptyControlTruncates) {
  const QString path = dir.Path("out.bin");
  TTempFolder::Write(path, "old content");
  hex.SaveToFile(path);
  EXPECT_EQ(TTempFolder::Read(path), "");
}

TEST_F(Files, OpenFaultsLeaveTheControlAlone) {
  hex.SetState("00 [11 22] 33");
  changes = 0;
  const QString missing = dir.Path("missing.bin");
  try {
    hex.LoadFromFile(missing);
    FAIL() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot open file \"%1\". No such file or directory.").arg(missing));
  }
  try {
    hex.LoadFromFile(dir.Path(""));
    FAIL() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_TRUE(e.Message().contains("Is a directory")) << e.Message().toStdString();
  }
  EXPECT_EQ(hex.State(), ParseMarkup("00 [11 22] 33"));
  EXPECT_EQ(changes, 0);
}

TEST_F(Files, TooLargeFileIsRefusedWhole) {
  hex.SetState("00 [11 22] 33");
  changes = 0;
  const QString path = dir.Path("huge.bin");
  TTempFolder::Write(path, "");
  // Sparse: 2 GiB without using the disk.
  ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), off_t(1) << 31), 0);
  try {
    hex.LoadFromFile(path);
    FAIL() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file \"%1\".").arg(path)));
    EXPECT_TRUE(e.Message().contains(QString::number(KHexEditorMaxSize))) << e.Message().toStdString();
  }
  EXPECT_EQ(hex.State(), ParseMarkup("00 [11 22] 33"));
  EXPECT_EQ(changes, 0);
}

// A stream that fails after a number of bytes, as a disk does when full.
class TFailingStream : public TMemoryStream {
 public:
  explicit TFailingStream(size_t failAfter) : FFailAfter(failAfter) {}
  size_t Write(const void* buffer, size_t count) override {
    if (Data().size() + count > FFailAfter) throw EStreamError("Cannot write stream. No space left on device.");
    return TMemoryStream::Write(buffer, count);
  }

 private:
  size_t FFailAfter;
};

TEST_F(Files, FailingWriteRaisesAndKeepsTheContent) {
  hex.SetState("00 [11 22] 33");
  TFailingStream stream(2);
  EXPECT_THROW(hex.SaveToStream(stream), EStreamError);
  EXPECT_EQ(hex.State(), ParseMarkup("00 [11 22] 33"));
}

TEST_F(Files, FailedReadKeepsTheOldContent) {
  // A stream that claims more bytes than it delivers.
  class TShortStream : public TMemoryStream {
   public:
    using TMemoryStream::TMemoryStream;
    int64_t Size() override { return TMemoryStream::Size() + 10; }
  } stream("abc");
  hex.SetState("00 [11 22] 33");
  changes = 0;
  EXPECT_THROW(hex.LoadFromStream(stream), EStreamError);
  EXPECT_EQ(hex.State(), ParseMarkup("00 [11 22] 33"));
  EXPECT_EQ(changes, 0);
}

TEST_F(Files, SaveThroughSymbolicLinkKeepsTheLink) {
  const QString target = dir.Path("target.bin");
  const QString link = dir.Path("link.bin");
  TTempFolder::Write(target, "old");
  ASSERT_EQ(::symlink("target.bin", QFile::encodeName(link).constData()), 0);
  hex.SetBytes("new bytes");
  hex.SaveToFile(link);
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(TTempFolder::Read(target), "new bytes");

  // A dangling link creates the file it points to.
  const QString dangling = dir.Path("dangling.bin");
  ASSERT_EQ(::symlink("created.bin", QFile::encodeName(dangling).constData()), 0);
  hex.SaveToFile(dangling);
  EXPECT_EQ(TTempFolder::Read(dir.Path("created.bin")), "new bytes");
  EXPECT_TRUE(QFileInfo(dangling).isSymLink());
}

TEST_F(Files, SaveKeepsPermissionBits) {
  const QString path = dir.Path("mode.bin");
  TTempFolder::Write(path, "old");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
  hex.SetBytes("new");
  hex.SaveToFile(path);
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(Files, CreateFaults) {
  hex.SetBytes("data");
  const QString inMissingFolder = dir.Path("no/such/folder/out.bin");
  try {
    hex.SaveToFile(inMissingFolder);
    FAIL() << "no error";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Cannot create file \"%1\". No such file or directory.").arg(inMissingFolder));
  }
  EXPECT_THROW(hex.SaveToFile(dir.Path("")), EFCreateError);
  EXPECT_EQ(hex.Bytes(), "data");
}

TEST_F(Files, DropTargetFollowsTheOption) {
  EXPECT_FALSE(hex.viewport()->acceptDrops());
  hex.SetOptions({eoGroupUndo, eoDropFiles});
  EXPECT_TRUE(hex.viewport()->acceptDrops());
  hex.SetOptions({eoGroupUndo});
  EXPECT_FALSE(hex.viewport()->acceptDrops());
}

TEST_F(Files, DroppedFilesArriveWholeWithTheClientPoint) {
  hex.SetOptions({eoGroupUndo, eoDropFiles});
  QStringList got;
  QPoint at;
  int calls = 0;
  const auto connection = QObject::connect(&hex, &HexView::filesDropped, [&](QPoint p, const QStringList& files) {
    at = p;
    got = files;
    ++calls;
  });
  const QString longName = "/tmp/" + QString(300, 'n') + ".bin";
  const QStringList names{"/tmp/a.bin", longName, "/tmp/c d.bin"};
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& n : names) urls << QUrl::fromLocalFile(n);
  mime.setUrls(urls);
  QDragEnterEvent enter(QPoint(37, 45), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(hex.viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(37, 45), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(hex.viewport(), &drop);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got, names);
  EXPECT_EQ(at, (QPoint{37, 45}));

  QObject::disconnect(connection);
  QDropEvent again(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(hex.viewport(), &again);  // no handler: nothing happens
  EXPECT_EQ(calls, 1);
}

}  // namespace
