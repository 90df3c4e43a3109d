// The platform clipboard: text as Latin-1, private byte blocks, one change
// for several formats.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <functional>
#include <new>

#include "platform/Clipboard.h"
#include "platform/Errors.h"
#include "support/QStringPrinter.h"

namespace {

class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override { QGuiApplication::clipboard()->clear(); }
};

TEST_F(Clipboard, TextTravelsAsLatin1AndEndsAtTheFirstZero) {
  TClipboardChange change;
  change.SetText(std::string("A\xE9\x7F\xFF z\0tail", 10));
  change.Commit();
  EXPECT_EQ(ClipboardAsText(), "A\xE9\x7F\xFF z");
  // Other programs read the same characters.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1("A\xE9\x7F\xFF z"));
  EXPECT_TRUE(ClipboardHasText());
}

// Other programs get the text as UTF-8, exactly as Qt would encode it.
TEST_F(Clipboard, TextIsStoredAsUtf8) {
  std::string text(100000, '\0');
  uint32_t x = 12345;
  for (auto& c : text) {
    x = x * 1103515245 + 12345;
    c = char(1 + (x >> 16) % 255);
  }
  TClipboardChange change;
  change.SetText(text);
  change.Commit();
  const QByteArray stored = QGuiApplication::clipboard()->mimeData()->data("text/plain");
  EXPECT_EQ(stored, QString::fromLatin1(text.data(), qsizetype(text.size())).toUtf8());
  EXPECT_EQ(ClipboardAsText(), text);
}

TEST_F(Clipboard, TextFromOtherProgramsReadsAsLatin1) {
  QGuiApplication::clipboard()->setText(QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80!"));  // "café €😀!"
  EXPECT_EQ(ClipboardAsText(), "caf\xE9 ?" "?!");
  // Malformed UTF-8 under the plain-text format reads as '?' too.
  auto* mime = new QMimeData;
  mime->setData("text/plain", QByteArray("a\xC3\x28\x80z\xC0\xAF", 7));
  QGuiApplication::clipboard()->setMimeData(mime);
  EXPECT_EQ(ClipboardAsText(), "a?(?z?");
}

TEST_F(Clipboard, OneChangeHoldsTextAndBytes) {
  const std::string bytes("A\0B", 3);
  TClipboardChange change;
  change.SetData(ClipboardBinaryFormat, bytes);
  change.SetText("A.B");
  change.Commit();
  EXPECT_EQ(ClipboardFormatCount(), 2);
  EXPECT_EQ(ClipboardFormats(), (std::vector<std::string>{ClipboardBinaryFormat, ClipboardTextFormat}));
  EXPECT_TRUE(ClipboardHasFormat(ClipboardBinaryFormat));
  EXPECT_EQ(ClipboardData(ClipboardBinaryFormat), bytes);
  EXPECT_EQ(ClipboardAsText(), "A.B");

  // The next change replaces both.
  TClipboardChange next;
  next.SetText("x");
  next.Commit();
  EXPECT_FALSE(ClipboardHasFormat(ClipboardBinaryFormat));
  EXPECT_EQ(ClipboardData(ClipboardBinaryFormat), "");
  EXPECT_EQ(ClipboardAsText(), "x");
}

TEST_F(Clipboard, EmptyClipboardAndEmptyFormats) {
  EXPECT_EQ(ClipboardFormatCount(), 0);
  EXPECT_EQ(ClipboardAsText(), "");
  auto* mime = new QMimeData;
  mime->setData("application/x-empty", QByteArray());
  QGuiApplication::clipboard()->setMimeData(mime);
  EXPECT_EQ(ClipboardFormats(), std::vector<std::string>{"application/x-empty"});
  EXPECT_EQ(ClipboardData("application/x-empty"), "");
  EXPECT_FALSE(ClipboardHasText());
}

// The X11 selection protocol's own targets are no formats to paste.
TEST_F(Clipboard, ProtocolTargetsAreNotFormats) {
  auto* mime = new QMimeData;
  mime->setData("TARGETS", QByteArray("\x01\x02"));
  mime->setData("image/png", QByteArray("png"));
  mime->setData("TIMESTAMP", QByteArray("\x03"));
  QGuiApplication::clipboard()->setMimeData(mime);
  EXPECT_EQ(ClipboardFormats(), std::vector<std::string>{"image/png"});
  EXPECT_EQ(ClipboardFormatCount(), 1);
}

// A list of URLs is not plain text here (QMimeData::hasText says it is).
TEST_F(Clipboard, UrlsAreNotText) {
  auto* mime = new QMimeData;
  mime->setUrls({QUrl("file:///tmp/a")});
  QGuiApplication::clipboard()->setMimeData(mime);
  EXPECT_FALSE(ClipboardHasText());
  EXPECT_EQ(ClipboardAsText(), "");
  ASSERT_EQ(ClipboardFormatCount(), 1);
  EXPECT_EQ(ClipboardData(ClipboardFormats().front()).substr(0, 13), "file:///tmp/a");
}

TEST_F(Clipboard, UncommittedChangeLeavesTheClipboard) {
  QGuiApplication::clipboard()->setText("keep");
  {
    TClipboardChange change;
    change.SetText("dropped");
  }
  EXPECT_EQ(ClipboardAsText(), "keep");
}

// Another program's content that Qt can't find the memory for while it
// receives it: the size is not known.
class TUnreadableMime : public QMimeData {
 public:
  QStringList formats() const override { return {QString::fromLatin1(ClipboardBinaryFormat), "text/plain"}; }
  bool hasFormat(const QString& format) const override { return formats().contains(format); }

 protected:
  QVariant retrieveData(const QString&, QMetaType) const override { throw std::bad_alloc(); }
};

TEST_F(Clipboard, ContentQtCannotReceiveIsNamedWithoutASize) {
  QGuiApplication::clipboard()->setMimeData(new TUnreadableMime);
  for (const auto& read : {std::function<std::string()>([] { return ClipboardData(ClipboardBinaryFormat); }),
                           std::function<std::string()>([] { return ClipboardAsText(); })}) {
    try {
      read();
      ADD_FAILURE() << "read";
    } catch (const EOutOfMemory& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Not enough memory to read what the clipboard holds."));
    }
  }
  QGuiApplication::clipboard()->clear();
}

}  // namespace
