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
  // Each test starts from an empty clipboard, so formats left by an earlier test or by another
  // program can't change counts such as clipboardFormatCount.
  void SetUp() override { QGuiApplication::clipboard()->clear(); }
};

TEST_F(Clipboard, TextTravelsAsLatin1AndEndsAtTheFirstZero) {
  ClipboardChange change;
  // The explicit length keeps the zero byte and the bytes after it inside the std::string, so only
  // setText's own handling can drop them; the expected text stops just before the zero.
  change.setText(std::string("A\xE9\x7F\xFF z\0tail", 10));
  change.commit();
  EXPECT_EQ(clipboardAsText(), "A\xE9\x7F\xFF z");
  // Other programs read the same characters.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1("A\xE9\x7F\xFF z"));
  EXPECT_TRUE(clipboardHasText());
}

// Other programs get the text as UTF-8, exactly as Qt would encode it.
TEST_F(Clipboard, TextIsStoredAsUtf8) {
  std::string text(100000, '\0');
  uint32_t x = 12345;
  for (auto& c : text) {
    // A fixed seed makes every run use the same 100000 bytes.
    x = x * 1103515245 + 12345;
    // (x >> 16) % 255 lies in 0..254, so each byte is 1..255: no zero can cut the text short, and
    // any Latin-1 code above zero may appear.
    c = char(1 + (x >> 16) % 255);
  }
  ClipboardChange change;
  change.setText(text);
  change.commit();
  // Reads the raw bytes Qt holds under text/plain rather than going through clipboardAsText, so
  // the encoding itself is what gets compared.
  const QByteArray stored = QGuiApplication::clipboard()->mimeData()->data("text/plain");
  EXPECT_EQ(stored, QString::fromLatin1(text.data(), qsizetype(text.size())).toUtf8());
  EXPECT_EQ(clipboardAsText(), text);
}

TEST_F(Clipboard, TextFromOtherProgramsReadsAsLatin1) {
  QGuiApplication::clipboard()->setText(QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80!"));  // "café €😀!"
  EXPECT_EQ(clipboardAsText(),
            "caf\xE9 ?"
            "?!");
  // Malformed UTF-8 under the plain-text format reads as '?' too.
  auto* mime = new QMimeData;
  // The bytes go in under text/plain directly, because setText would encode a valid QString and
  // could never produce malformed UTF-8.
  mime->setData("text/plain", QByteArray("a\xC3\x28\x80z\xC0\xAF", 7));
  QGuiApplication::clipboard()->setMimeData(mime);
  EXPECT_EQ(clipboardAsText(), "a?(?z?");
}

TEST_F(Clipboard, OneChangeHoldsTextAndBytes) {
  // The explicit length keeps the zero in the middle, showing that binary data is not cut at a
  // zero the way text is.
  const std::string bytes("A\0B", 3);
  ClipboardChange change;
  change.setData(clipboardBinaryFormat, bytes);
  change.setText("A.B");
  change.commit();
  EXPECT_EQ(clipboardFormatCount(), 2);
  // The expected list puts the binary format before the text format, the order in which setData
  // and setText were called on the change.
  EXPECT_EQ(clipboardFormats(), (std::vector<std::string>{clipboardBinaryFormat, clipboardTextFormat}));
  EXPECT_TRUE(clipboardHasFormat(clipboardBinaryFormat));
  EXPECT_EQ(clipboardData(clipboardBinaryFormat), bytes);
  EXPECT_EQ(clipboardAsText(), "A.B");

  // The next change replaces both.
  ClipboardChange next;
  next.setText("x");
  next.commit();
  EXPECT_FALSE(clipboardHasFormat(clipboardBinaryFormat));
  // A format that is not on the clipboard reads as an empty string, not as an error.
  EXPECT_EQ(clipboardData(clipboardBinaryFormat), "");
  EXPECT_EQ(clipboardAsText(), "x");
}

TEST_F(Clipboard, EmptyClipboardAndEmptyFormats) {
  EXPECT_EQ(clipboardFormatCount(), 0);
  EXPECT_EQ(clipboardAsText(), "");
  // QClipboard::setMimeData takes ownership of the object, so it is not deleted here.
  auto* mime = new QMimeData;
  mime->setData("application/x-empty", QByteArray());
  QGuiApplication::clipboard()->setMimeData(mime);
  // A format holding no bytes is still listed, yet it is not text, as the last check shows.
  EXPECT_EQ(clipboardFormats(), std::vector<std::string>{"application/x-empty"});
  EXPECT_EQ(clipboardData("application/x-empty"), "");
  EXPECT_FALSE(clipboardHasText());
}

// The X11 selection protocol's own targets are no formats to paste.
TEST_F(Clipboard, ProtocolTargetsAreNotFormats) {
  auto* mime = new QMimeData;
  // TARGETS and TIMESTAMP are left out of the listing, while the real format set between them is
  // kept.
  mime->setData("TARGETS", QByteArray("\x01\x02"));
  mime->setData("image/png", QByteArray("png"));
  mime->setData("TIMESTAMP", QByteArray("\x03"));
  QGuiApplication::clipboard()->setMimeData(mime);
  EXPECT_EQ(clipboardFormats(), std::vector<std::string>{"image/png"});
  EXPECT_EQ(clipboardFormatCount(), 1);
}

// A list of URLs is not plain text here (QMimeData::hasText says it is).
TEST_F(Clipboard, UrlsAreNotText) {
  auto* mime = new QMimeData;
  mime->setUrls({QUrl("file:///tmp/a")});
  QGuiApplication::clipboard()->setMimeData(mime);
  EXPECT_FALSE(clipboardHasText());
  EXPECT_EQ(clipboardAsText(), "");
  ASSERT_EQ(clipboardFormatCount(), 1);
  EXPECT_EQ(clipboardData(clipboardFormats().front()).substr(0, 13), "file:///tmp/a");
}

TEST_F(Clipboard, UncommittedChangeLeavesTheClipboard) {
  QGuiApplication::clipboard()->setText("keep");
  {
    ClipboardChange change;
    change.setText("dropped");
  }
  EXPECT_EQ(clipboardAsText(), "keep");
}

// Another program's content that Qt can't find the memory for while it
// receives it: the size is not known.
class UnreadableMime : public QMimeData {
 public:
  QStringList formats() const override { return {QString::fromLatin1(clipboardBinaryFormat), "text/plain"}; }
  bool hasFormat(const QString& format) const override { return formats().contains(format); }

 protected:
  // Every data request throws std::bad_alloc, as Qt would if it could not allocate the incoming
  // data.
  QVariant retrieveData(const QString&, QMetaType) const override { throw std::bad_alloc(); }
};

TEST_F(Clipboard, ContentQtCannotReceiveIsNamedWithoutASize) {
  QGuiApplication::clipboard()->setMimeData(new UnreadableMime);
  // The binary read and the text read must both turn the raw bad_alloc into the same named error.
  for (const auto& read : {std::function<std::string()>([] { return clipboardData(clipboardBinaryFormat); }),
                           std::function<std::string()>([] { return clipboardAsText(); })}) {
    try {
      read();
      ADD_FAILURE() << "read";
    } catch (const OutOfMemoryError& e) {
      // The message names no size, because the size of the content was never learnt.
      EXPECT_EQ(e.message(), QStringLiteral("Not enough memory to read what the clipboard holds."));
    }
  }
  // Cleared here so that no later read of the clipboard reaches the throwing object.
  QGuiApplication::clipboard()->clear();
}

}  // namespace
