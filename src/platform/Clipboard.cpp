#include "platform/Clipboard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/Errors.h"
#include "platform/Memory.h"

const char* const clipboardTextFormat = "text/plain";
const char* const clipboardBinaryFormat = "application/x-qt-windows-mime;value=\"Any binary data\"";

namespace {

const QMimeData* current() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard ? clipboard->mimeData() : nullptr;
}

// A block of N bytes whose content the caller writes.
QByteArray newBlock(size_t n) {
  checkBlock(n);
  QByteArray block(qsizetype(n), Qt::Uninitialized);
  adviseHugePages(block.constData(), n);
  return block;
}

// Number of bytes with the high bit set.
size_t countHighBytes(const uint8_t* p, size_t n) {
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
void expandLatin1ToUtf8(char* text, size_t n, size_t high) {
  auto* t = reinterpret_cast<uint8_t*>(text);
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
std::string utf8ToLatin1(const QByteArray& utf8) {
  const auto* in = reinterpret_cast<const uint8_t*>(utf8.constData());
  size_t n = size_t(utf8.size());
  if (const void* zero = std::memchr(in, 0, n)) n = size_t(static_cast<const uint8_t*>(zero) - in);
  std::string out = newByteString(n);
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

std::vector<std::string> clipboardFormats() {
  std::vector<std::string> result;
  if (const QMimeData* mime = current()) {
    // Under X11 the list also names the selection protocol's own targets
    // (TARGETS, MULTIPLE, TIMESTAMP, SAVE_TARGETS), which hold no data to
    // paste; data formats are MIME types.
    for (const QString& f : mime->formats())
      if (f.contains(QLatin1Char('/'))) result.push_back(f.toStdString());
  }
  return result;
}

int clipboardFormatCount() { return int(clipboardFormats().size()); }

bool clipboardHasFormat(const std::string& format) {
  const QMimeData* mime = current();
  return mime && mime->hasFormat(QString::fromStdString(format));
}

bool clipboardHasText() {
  // Not QMimeData::hasText(), which also counts a list of URLs.
  const QMimeData* mime = current();
  return mime && (mime->hasFormat(QString::fromLatin1(clipboardTextFormat)) ||
                  mime->hasFormat(QStringLiteral("text/plain;charset=utf-8")));
}

namespace {

// Reading Bytes, of a size known only once they are in hand: when Qt runs
// short while it receives them from another program, it does not tell.
template <typename Read>
std::string reading(uint64_t& size, Read&& read) {
  return namingOutOfMemory(
      [&] {
        if (size == 0) return QStringLiteral("Not enough memory to read what the clipboard holds.");
        return QStringLiteral("Not enough memory to read %1 from the clipboard.").arg(sizeText(size));
      },
      read);
}

}  // namespace

std::string clipboardAsText() {
  const QMimeData* mime = current();
  if (!mime) return {};
  uint64_t size = 0;
  return reading(size, [&] {
    const QString plain = QString::fromLatin1(clipboardTextFormat);
    // Qt hands plain text out as UTF-8 bytes, whoever put it there.
    QByteArray utf8;
    if (mime->hasFormat(plain)) {
      utf8 = mime->data(plain);
    } else if (clipboardHasText()) {
      utf8 = mime->text().toUtf8();
    }
    size = uint64_t(utf8.size());
    return utf8ToLatin1(utf8);
  });
}

std::string clipboardData(const std::string& format) {
  const QMimeData* mime = current();
  if (!mime) return {};
  uint64_t size = 0;
  return reading(size, [&] {
    const QByteArray bytes = mime->data(QString::fromStdString(format));
    size = uint64_t(bytes.size());
    return copyByteString(bytes.constData(), size_t(bytes.size()));
  });
}

ClipboardChange::ClipboardChange() : m_data(std::make_unique<QMimeData>()) {}
ClipboardChange::~ClipboardChange() = default;

void ClipboardChange::setText(std::string_view text) {
  setText(text.size(), [&](char* out) { std::memcpy(out, text.data(), text.size()); });
}

void ClipboardChange::setText(size_t length, const std::function<void(char* out)>& fill) {
  // Room for the text's UTF-8 form, at most two bytes a character; pages
  // that are never written cost no memory.
  QByteArray text = newBlock(2 * length);
  fill(text.data());
  const void* zero = std::memchr(text.constData(), 0, length);
  const size_t n = zero ? size_t(static_cast<const char*>(zero) - text.constData()) : length;
  // Stored as UTF-8 bytes: half the size of a QString, and what other
  // programs are given for plain text.
  const size_t high = countHighBytes(reinterpret_cast<const uint8_t*>(text.constData()), n);
  expandLatin1ToUtf8(text.data(), n, high);
  text.truncate(qsizetype(n + high));
  m_data->setData(QString::fromLatin1(clipboardTextFormat), text);
}

void ClipboardChange::setData(const std::string& format, std::string_view bytes) {
  setData(format, bytes.size(), [&](char* out) { std::memcpy(out, bytes.data(), bytes.size()); });
}

void ClipboardChange::setData(const std::string& format, size_t length, const std::function<void(char* out)>& fill) {
  QByteArray block = newBlock(length);
  fill(block.data());
  m_data->setData(QString::fromStdString(format), block);
}

void ClipboardChange::commit() {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setMimeData(m_data.release());
}
