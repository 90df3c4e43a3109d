// Paste of arbitrary clipboard content: the private block, text (any bytes,
// zeros included) and a format of another program, alone or together, into
// the digit, text or address column, with or without a selection. The
// clipboard reads back what was put there, the editor pastes as the model
// of the editing tests does, and undoing everything restores the bytes and
// the selection.
//
// Input: a setup byte (column, overwrite mode, selection, which formats, over a file),
// the buffer, the selection's ends, then the formats' contents (each but
// the last with a length byte).

#include <QClipboard>
#include <QMimeData>

#include "FuzzSupport.h"

using namespace fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t setup = in.byte();
  static const EditArea areas[] = {eaDigits, eaText, eaAddress, eaDigits};
  const EditArea area = areas[setup & 3];
  const bool overwrite = setup & 4;
  const std::string bytes = in.take(in.byte() % 40);
  const int32_t n = int32_t(bytes.size());
  const HexPosition end = position(in, n);
  const HexPosition start = setup & 8 ? position(in, n) : end;
  const bool binary = setup & 16, text = setup & 32, other = setup & 64;

  std::string binaryBytes, textBytes, otherBytes;
  if (binary) binaryBytes = text || other ? in.take(in.byte()) : in.rest();
  if (text) textBytes = other ? in.take(in.byte()) : in.rest();
  if (other) otherBytes = in.rest();
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (binary || text || other) {
    auto* mime = new QMimeData;
    if (other) mime->setData("application/octet-stream", QByteArray(otherBytes.data(), qsizetype(otherBytes.size())));
    if (text) mime->setText(QString::fromLatin1(textBytes.data(), qsizetype(textBytes.size())));
    if (binary) mime->setData(clipboardBinaryFormat, QByteArray(binaryBytes.data(), qsizetype(binaryBytes.size())));
    clipboard->setMimeData(mime);
  } else {
    clipboard->clear();
  }

  // The clipboard gives back what it was given: text up to its first zero.
  const ClipboardContent clip = readClipboardContent();
  check(clip.hasBinary == binary && clip.binary == binaryBytes, "the block read back");
  check(clip.hasText == text, "text present");
  check(clip.text == textBytes.substr(0, textBytes.find('\0')), "text read back: " + showBytes(clip.text));
  check(clip.formats.empty() == !(binary || text || other), "formats offered");

  HexView& hex = editor(bytes, start, end, area, overwrite, setup & 0x80);
  Model m;
  m.current = {bytes, hex.selStart(), hex.selEnd(), hex.editArea()};
  m.overwrite = overwrite;
  const ModelState before = m.current;
  const bool enabled = !clip.formats.empty();
  if (enabled) modelPaste(m, clip, nullptr);
  check(hex.paste() == enabled, "HexCommand::Paste returned the wrong result");
  check(bytesOf(hex) == m.current.bytes, "paste: editor " + show(hex) + ", model " +
                                             renderMarkup({m.current.bytes, m.current.selStart, m.current.selEnd}));
  check(hex.selStart() == m.current.selStart && hex.selEnd() == m.current.selEnd, "paste: selection " + show(hex));

  for (int guard = hex.undoList().count() + 1; guard > 0 && hex.undo(); --guard) {
  }
  check(!hex.undoList().canPop(), "undo stopped early");
  check(bytesOf(hex) == before.bytes && hex.selStart() == before.selStart && hex.selEnd() == before.selEnd,
        "undoing everything gave " + show(hex));
  return 0;
}
