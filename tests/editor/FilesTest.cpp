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

// The fixture counts every changed signal of hex in changes. Tests reset the counter after their
// setup, so that it holds only what the step under test raised.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // The connection is made in SetUp, so each test starts with a count of 0. The lambda captures
    // this, and the connection ends when hex is destroyed along with the fixture.
    QObject::connect(&hex, &HexView::changed, [this] { ++changes; });
  }
  TempFolder dir;
  TestHexEditor hex;
  int changes = 0;
};

TEST_F(Files, LoadReplacesContentAndStartsFreshHistory) {
  const QString path = dir.path("data.bin");
  TempFolder::write(path, hexBytes("00 11 22 33 44"));
  hex.loadFromFile(path);
  EXPECT_EQ(hex.state(), parseMarkup("|00 11 22 33 44"));
  EXPECT_EQ(changes, 1);  // into an empty control

  // A moved caret and an undo item give the second load something to reset.
  hex.setSelEnd({3, 1});
  hex.undoList().addChange(ecrInsertChar, hex.document()->fragment("x"), true);
  changes = 0;
  hex.loadFromFile(path);
  EXPECT_EQ(changes, 2);  // discard, then load
  EXPECT_EQ(hex.selEnd(), (HexPosition{0, 0}));
  EXPECT_FALSE(hex.undoList().canPop());
  EXPECT_FALSE(hex.redoList().canPop());
  EXPECT_FALSE(hex.modified());
  EXPECT_EQ(hex.topLine(), 0);
}

TEST_F(Files, ExplicitModifiedMarkSurvivesLoading) {
  const QString path = dir.path("data.bin");
  TempFolder::write(path, "abc");
  // An explicit mark is kept through a load and through clear, even though the load starts a fresh
  // history.
  hex.setModified(true);
  hex.loadFromFile(path);
  EXPECT_TRUE(hex.modified());
  hex.clear();
  EXPECT_TRUE(hex.modified());
}

TEST_F(Files, EmptySourceChangesNothing) {
  hex.setState("00 [11 22] 33");
  hex.undoList().addChange(ecrInsertChar, hex.document()->fragment("x"), true);
  changes = 0;
  const QString path = dir.path("empty.bin");
  TempFolder::write(path, "");
  hex.loadFromFile(path);
  // A stream already at its end, position 3 of 3 bytes, is as empty as the zero-byte file. Neither
  // load may touch the state, the history or the count.
  MemoryStream atEnd("abc");
  atEnd.seek(3);
  hex.loadFromStream(atEnd);
  EXPECT_EQ(hex.state(), parseMarkup("00 [11 22] 33"));
  EXPECT_TRUE(hex.undoList().canPop());
  EXPECT_EQ(changes, 0);
}

TEST_F(Files, StreamLoadsFromItsPosition) {
  MemoryStream stream(hexBytes("00 01 02 03 04 05 06 07 08 09"));
  // Loading starts at the stream's current position, not at its start: seeking to 4 leaves six
  // bytes, 04 to 09.
  stream.seek(4);
  hex.loadFromStream(stream);
  EXPECT_EQ(hex.bytes(), hexBytes("04 05 06 07 08 09"));
}

TEST_F(Files, ClearNotifiesOnlyWhenThereWasContent) {
  // Clearing an already empty control raises nothing.
  hex.clear();
  EXPECT_EQ(changes, 0);
  hex.setState("00 11 [22 33]");
  changes = 0;
  hex.clear();
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(hex.empty());
  EXPECT_EQ(hex.dataSize(), 0);
  EXPECT_EQ(hex.selStart(), (HexPosition{0, 0}));
  EXPECT_EQ(hex.selEnd(), (HexPosition{0, 0}));

  hex.setState("00 11");
  // With the address draw style, clear leaves selEnd as noSelection rather than position {0, 0}.
  hex.setDrawStyles({edAddress});
  hex.clear();
  EXPECT_EQ(hex.selEnd(), noSelection);
}

TEST_F(Files, SaveWritesTheBytesAndChangesNothing) {
  hex.setState("00 [11 22] 33");
  hex.setModified(true);
  changes = 0;
  const QString path = dir.path("out.bin");
  // Saving twice onto the same path must give the same bytes and leave the selection, the modified
  // mark and the change count alone; a save does not reset modified.
  hex.saveToFile(path);
  EXPECT_EQ(TempFolder::read(path), hexBytes("00 11 22 33"));
  hex.saveToFile(path);
  EXPECT_EQ(TempFolder::read(path), hexBytes("00 11 22 33"));
  EXPECT_EQ(hex.state(), parseMarkup("00 [11 22] 33"));
  EXPECT_TRUE(hex.modified());
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(dir.entries(), QStringList{"out.bin"});  // no temporary file left
}

TEST_F(Files, SavingAnEmptyControlTruncates) {
  const QString path = dir.path("out.bin");
  TempFolder::write(path, "old content");
  // A save of zero bytes replaces the old content rather than leaving it in place.
  hex.saveToFile(path);
  EXPECT_EQ(TempFolder::read(path), "");
}

TEST_F(Files, OpenFaultsLeaveTheControlAlone) {
  hex.setState("00 [11 22] 33");
  changes = 0;
  const QString missing = dir.path("missing.bin");
  try {
    hex.loadFromFile(missing);
    FAIL() << "no error";
  } catch (const FileOpenError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Cannot open file \"%1\". No such file or directory.").arg(missing));
  }
  try {
    // The second path names a directory, as the expected message shows; like the missing file, it
    // must leave the control untouched.
    hex.loadFromFile(dir.path(""));
    FAIL() << "no error";
  } catch (const FileOpenError& e) {
    EXPECT_TRUE(e.message().contains("Is a directory")) << e.message().toStdString();
  }
  EXPECT_EQ(hex.state(), parseMarkup("00 [11 22] 33"));
  EXPECT_EQ(changes, 0);
}

TEST_F(Files, TooLargeSourceIsRefusedWhole) {
  // No file system here holds a file past the limit: a stream claims one.
  class HugeStream : public MemoryStream {
   public:
    using MemoryStream::MemoryStream;
    // Reports one byte past HexMaxSize, so that the limit check runs without a file that large;
    // only the three bytes of "abc" really exist.
    int64_t size() override { return HexMaxSize + 1; }
  } stream("abc");
  hex.setState("00 [11 22] 33");
  changes = 0;
  try {
    hex.loadFromStream(stream);
    FAIL() << "no error";
  } catch (const StreamError& e) {
    // The message must name the limit itself.
    EXPECT_TRUE(e.message().contains(QString::number(HexMaxSize))) << e.message().toStdString();
  }
  EXPECT_EQ(hex.state(), parseMarkup("00 [11 22] 33"));
  EXPECT_EQ(changes, 0);
}

// A stream that fails after a number of bytes, as a disk does when full.
class FailingStream : public MemoryStream {
 public:
  // Fails any write that would take the stream's content past failAfter bytes. With 2, at most 2
  // of the 4 bytes saved below can be written before a write throws.
  explicit FailingStream(size_t failAfter) : m_failAfter(failAfter) {}
  size_t write(const void* buffer, size_t count) override {
    // data() is what the stream holds so far, so the check is on the total after this write, not
    // on count alone.
    if (data().size() + count > m_failAfter) throw StreamError("Cannot write stream. No space left on device.");
    return MemoryStream::write(buffer, count);
  }

 private:
  size_t m_failAfter;
};

TEST_F(Files, FailingWriteRaisesAndKeepsTheContent) {
  hex.setState("00 [11 22] 33");
  FailingStream stream(2);
  EXPECT_THROW(hex.saveToStream(stream), StreamError);
  EXPECT_EQ(hex.state(), parseMarkup("00 [11 22] 33"));
}

TEST_F(Files, FailedReadKeepsTheOldContent) {
  // A stream that claims more bytes than it delivers.
  class ShortStream : public MemoryStream {
   public:
    using MemoryStream::MemoryStream;
    // Claims 10 bytes more than the 3 it holds, so the read runs short; the load must raise, with
    // the old content and the count untouched.
    int64_t size() override { return MemoryStream::size() + 10; }
  } stream("abc");
  hex.setState("00 [11 22] 33");
  changes = 0;
  EXPECT_THROW(hex.loadFromStream(stream), StreamError);
  EXPECT_EQ(hex.state(), parseMarkup("00 [11 22] 33"));
  EXPECT_EQ(changes, 0);
}

TEST_F(Files, SaveThroughSymbolicLinkKeepsTheLink) {
  const QString target = dir.path("target.bin");
  const QString link = dir.path("link.bin");
  TempFolder::write(target, "old");
  // The link target is relative, so it resolves inside dir.
  ASSERT_EQ(::symlink("target.bin", QFile::encodeName(link).constData()), 0);
  hex.setBytes("new bytes");
  // Saving through the link writes the target, and the link stays a link.
  hex.saveToFile(link);
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(TempFolder::read(target), "new bytes");

  // A dangling link creates the file it points to.
  const QString dangling = dir.path("dangling.bin");
  ASSERT_EQ(::symlink("created.bin", QFile::encodeName(dangling).constData()), 0);
  // created.bin does not exist yet; the save creates it at the link's target.
  hex.saveToFile(dangling);
  EXPECT_EQ(TempFolder::read(dir.path("created.bin")), "new bytes");
  EXPECT_TRUE(QFileInfo(dangling).isSymLink());
}

TEST_F(Files, SaveKeepsPermissionBits) {
  const QString path = dir.path("mode.bin");
  TempFolder::write(path, "old");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
  hex.setBytes("new");
  hex.saveToFile(path);
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  // Masking with 07777 drops the file-type bits of st_mode, leaving the permission, setuid, setgid
  // and sticky bits to compare with 0640.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(Files, CreateFaults) {
  hex.setBytes("data");
  const QString inMissingFolder = dir.path("no/such/folder/out.bin");
  try {
    // A path in a folder that does not exist fails, with the system's reason in the message.
    hex.saveToFile(inMissingFolder);
    FAIL() << "no error";
  } catch (const FileCreateError& e) {
    EXPECT_EQ(e.message(),
              QStringLiteral("Cannot create file \"%1\". No such file or directory.").arg(inMissingFolder));
  }
  // Using the folder itself as the path also fails to create, and the editor's bytes stay as they
  // were.
  EXPECT_THROW(hex.saveToFile(dir.path("")), FileCreateError);
  EXPECT_EQ(hex.bytes(), "data");
}

TEST_F(Files, DropTargetFollowsTheOption) {
  // Drops are off by default and follow eoDropFiles both ways. The flag is read from the viewport,
  // which is also where the drag events are sent below.
  EXPECT_FALSE(hex.viewport()->acceptDrops());
  hex.setOptions({eoGroupUndo, eoDropFiles});
  EXPECT_TRUE(hex.viewport()->acceptDrops());
  hex.setOptions({eoGroupUndo});
  EXPECT_FALSE(hex.viewport()->acceptDrops());
}

TEST_F(Files, DroppedFilesArriveWholeWithTheClientPoint) {
  hex.setOptions({eoGroupUndo, eoDropFiles});
  QStringList got;
  QPoint at;
  int calls = 0;
  const auto connection = QObject::connect(&hex, &HexView::filesDropped, [&](QPoint p, const QStringList& files) {
    at = p;
    got = files;
    ++calls;
  });
  // A 300-character name and a name with a space check that each name arrives whole and unsplit.
  const QString longName = "/tmp/" + QString(300, 'n') + ".bin";
  const QStringList names{"/tmp/a.bin", longName, "/tmp/c d.bin"};
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& n : names) urls << QUrl::fromLocalFile(n);
  mime.setUrls(urls);
  QDragEnterEvent enter(QPoint(37, 45), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(hex.viewport(), &enter);
  // Accepting the enter event shows that the viewport takes this file list.
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(37, 45), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(hex.viewport(), &drop);
  // One drop gives one call, with the names in their order and the point at which the event was
  // sent to the viewport.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got, names);
  EXPECT_EQ(at, (QPoint{37, 45}));

  // With the handler disconnected, the next drop must have no effect, so calls stays at 1.
  QObject::disconnect(connection);
  QDropEvent again(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(hex.viewport(), &again);  // no handler: nothing happens
  EXPECT_EQ(calls, 1);
}

}  // namespace
