// Paste of arbitrary clipboard content: the private block, text (any bytes,
// zeros included) and a format of another program, alone or together, into
// the digit, text or address column, with or without a selection. The
// clipboard reads back what was put there, the editor pastes as the model
// of the editing tests does, and undoing everything restores the bytes and
// the selection.
//
// Input: a setup byte (column, overwrite mode, selection, which formats),
// the buffer, the selection's ends, then the formats' contents (each but
// the last with a length byte).

#include <QClipboard>
#include <QMimeData>

#include "FuzzSupport.h"

using namespace fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TInput in(data, size);
  const uint8_t setup = in.Byte();
  static const TKHexEditorArea areas[] = {eaDigits, eaText, eaAddress, eaDigits};
  const TKHexEditorArea area = areas[setup & 3];
  const bool overwrite = setup & 4;
  const std::string bytes = in.Take(in.Byte() % 40);
  const int32_t n = int32_t(bytes.size());
  const TKHexEditorSelection end = Position(in, n);
  const TKHexEditorSelection start = setup & 8 ? Position(in, n) : end;
  const bool binary = setup & 16, text = setup & 32, other = setup & 64;

  std::string binaryBytes, textBytes, otherBytes;
  if (binary) binaryBytes = text || other ? in.Take(in.Byte()) : in.Rest();
  if (text) textBytes = other ? in.Take(in.Byte()) : in.Rest();
  if (other) otherBytes = in.Rest();
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (binary || text || other) {
    auto* mime = new QMimeData;
    if (other) mime->setData("application/octet-stream", QByteArray(otherBytes.data(), qsizetype(otherBytes.size())));
    if (text) mime->setText(QString::fromLatin1(textBytes.data(), qsizetype(textBytes.size())));
    if (binary) mime->setData(ClipboardBinaryFormat, QByteArray(binaryBytes.data(), qsizetype(binaryBytes.size())));
    clipboard->setMimeData(mime);
  } else {
    clipboard->clear();
  }

  // The clipboard gives back what it was given: text up to its first zero.
  const TClipboardContent clip = ReadClipboardContent();
  Check(clip.HasBinary == binary && clip.Binary == binaryBytes, "the block read back");
  Check(clip.HasText == text, "text present");
  Check(clip.Text == textBytes.substr(0, textBytes.find('\0')), "text read back: " + ShowBytes(clip.Text));
  Check(clip.Formats.empty() == !(binary || text || other), "formats offered");

  HexView& hex = Editor(bytes, start, end, area, overwrite);
  TModel m;
  m.S = {bytes, hex.SelStart(), hex.SelEnd(), hex.EditArea()};
  m.Overwrite = overwrite;
  const TModelState before = m.S;
  const bool enabled = !clip.Formats.empty();
  if (enabled) ModelPaste(m, clip, nullptr);
  Check(hex.paste() == enabled, "HexCommand::Paste returned the wrong result");
  Check(BytesOf(hex) == m.S.Bytes, "paste: editor " + Show(hex) + ", model " +
                                       RenderMarkup({m.S.Bytes, m.S.SelStart, m.S.SelEnd}));
  Check(hex.SelStart() == m.S.SelStart && hex.SelEnd() == m.S.SelEnd, "paste: selection " + Show(hex));

  for (int guard = hex.UndoList().Count() + 1; guard > 0 && hex.undo(); --guard) {
  }
  Check(!hex.UndoList().CanPop(), "undo stopped early");
  Check(BytesOf(hex) == before.Bytes && hex.SelStart() == before.SelStart && hex.SelEnd() == before.SelEnd,
        "undoing everything gave " + Show(hex));
  return 0;
}
