#include "platform/Clipboard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/Errors.h"
#include "platform/Memory.h"

const char* const ClipboardTextFormat = "text/plain";
const char* const ClipboardBinaryFormat = "application/x-qt-windows-mime;value=\"Any binary data\"";

namespace {

const QMimeData* Current() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard ? clipboard->mimeData() : nullptr;
}

// A block of N bytes whose content the caller writes.
QByteArray NewBlock(size_t n) {
  CheckBlock(n);
  QByteArray block(qsizetype(n), Qt::Uninitialized);
  AdviseHugePages(block.constData(), n);
  return block;
}

// Number of bytes with the high bit set.
size_t CountHighBytes(const uint8_t* p, size_t n) {
  size_t count = 0, i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    // The high bits moved to the bottom of each byte, then summed.
    count += size_t((((w >> 7) & 0x0101010101010101ull) * 0x0101010101010101ull) >> 56);
  }
  for (; i < n; ++i) count += p[i] >> 7;
  return count;
}

// Turns the first n Latin-1 characters of Text, high of them at or above
// 0x80, into UTF-8 in the same block, which has room for n + high bytes.
// Working from the end, no character is overwritten before it is read.
void ExpandLatin1ToUtf8(char* Text, size_t n, size_t high) {
  auto* t = reinterpret_cast<uint8_t*>(Text);
  size_t i = n, o = n + high;
  // Below the last character of two bytes, everything stays where it is.
  while (o > i) {
    const uint8_t c = t[--i];
    const unsigned wide = c >> 7;
    t[o - 1] = wide ? uint8_t(0x80 | (c & 0x3F)) : c;
    // The lead byte; for a one-byte character the next round overwrites it.
    t[o - 2] = uint8_t(0xC0 | (c >> 6));
    o -= 1 + wide;
  }
}

// UTF-8 to Latin-1 up to the first zero byte; characters beyond Latin-1 and
// malformed sequences become '?'.
std::string Utf8ToLatin1(const QByteArray& utf8) {
  const auto* in = reinterpret_cast<const uint8_t*>(utf8.constData());
  size_t n = size_t(utf8.size());
  if (const void* zero = std::memchr(in, 0, n)) n = size_t(static_cast<const uint8_t*>(zero) - in);
  std::string out = NewByteString(n);
  size_t i = 0;
  while (i < n) {
    // Runs of ASCII go across as they are.
    size_t run = i;
    while (run < n && in[run] < 0x80) ++run;
    out.append(reinterpret_cast<const char*>(in + i), run - i);
    i = run;
    if (i >= n) break;
    const uint8_t lead = in[i];
    const size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    size_t k = 1;
    while (k < len && i + k < n && (in[i + k] & 0xC0) == 0x80) ++k;
    if (len == 2 && k == 2 && (lead == 0xC2 || lead == 0xC3)) {
      out.push_back(char(((lead & 0x03) << 6) | (in[i + 1] & 0x3F)));
    } else {
      out.push_back('?');
    }
    i += k;
  }
  return out;
}

}  // namespace

std::vector<std::string> ClipboardFormats() {
  std::vector<std::string> result;
  if (const QMimeData* mime = Current()) {
    // Under X11 the list also names the selection protocol's own targets
    // (TARGETS, MULTIPLE, TIMESTAMP, SAVE_TARGETS), which hold no data to
    // paste; data formats are MIME types.
    for (const QString& f : mime->formats())
      if (f.contains(QLatin1Char('/'))) result.push_back(f.toStdString());
  }
  return result;
}

int ClipboardFormatCount() { return int(ClipboardFormats().size()); }

bool ClipboardHasFormat(const std::string& Format) {
  const QMimeData* mime = Current();
  return mime && mime->hasFormat(QString::fromStdString(Format));
}

bool ClipboardHasText() {
  // Not QMimeData::hasText(), which also counts a list of URLs.
  const QMimeData* mime = Current();
  return mime && (mime->hasFormat(QString::fromLatin1(ClipboardTextFormat)) ||
                  mime->hasFormat(QStringLiteral("text/plain;charset=utf-8")));
}

namespace {

// Reading Bytes, of a size known only once they are in hand: when Qt runs
// short while it receives them from another program, it does not tell.
template <typename TRead>
std::string Reading(uint64_t& Size, TRead&& Read) {
  return NamingOutOfMemory(
      [&] {
        if (Size == 0) return QStringLiteral("Not enough memory to read what the clipboard holds.");
        return QStringLiteral("Not enough memory to read %1 from the clipboard.").arg(SizeText(Size));
      },
      Read);
}

}  // namespace

std::string ClipboardAsText() {
  const QMimeData* mime = Current();
  if (!mime) return {};
  uint64_t size = 0;
  return Reading(size, [&] {
    const QString plain = QString::fromLatin1(ClipboardTextFormat);
    // Qt hands plain text out as UTF-8 bytes, whoever put it there.
    QByteArray utf8;
    if (mime->hasFormat(plain)) {
      utf8 = mime->data(plain);
    } else if (ClipboardHasText()) {
      utf8 = mime->text().toUtf8();
    }
    size = uint64_t(utf8.size());
    return Utf8ToLatin1(utf8);
  });
}

std::string ClipboardData(const std::string& Format) {
  const QMimeData* mime = Current();
  if (!mime) return {};
  uint64_t size = 0;
  return Reading(size, [&] {
    const QByteArray bytes = mime->data(QString::fromStdString(Format));
    size = uint64_t(bytes.size());
    return CopyByteString(bytes.constData(), size_t(bytes.size()));
  });
}

TClipboardChange::TClipboardChange() : FData(std::make_unique<QMimeData>()) {}
TClipboardChange::~TClipboardChange() = default;

void TClipboardChange::SetText(std::string_view Text) {
  SetText(Text.size(), [&](char* out) { std::memcpy(out, Text.data(), Text.size()); });
}

void TClipboardChange::SetText(size_t Length, const std::function<void(char* Out)>& Fill) {
  // Room for the text's UTF-8 form, at most two bytes a character; pages
  // that are never written cost no memory.
  QByteArray text = NewBlock(2 * Length);
  Fill(text.data());
  const void* zero = std::memchr(text.constData(), 0, Length);
  const size_t n = zero ? size_t(static_cast<const char*>(zero) - text.constData()) : Length;
  // Stored as UTF-8 bytes: half the size of a QString, and what other
  // programs are given for plain text.
  const size_t high = CountHighBytes(reinterpret_cast<const uint8_t*>(text.constData()), n);
  ExpandLatin1ToUtf8(text.data(), n, high);
  text.truncate(qsizetype(n + high));
  FData->setData(QString::fromLatin1(ClipboardTextFormat), text);
}

void TClipboardChange::SetData(const std::string& Format, std::string_view Bytes) {
  QByteArray block = NewBlock(Bytes.size());
  std::memcpy(block.data(), Bytes.data(), Bytes.size());
  FData->setData(QString::fromStdString(Format), block);
}

void TClipboardChange::Commit() {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setMimeData(FData.release());
}
