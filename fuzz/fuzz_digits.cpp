// Digit texts. ParseDigits and PackDigits against their plain definitions,
// then HexCommand::InsertDigits on a small buffer against the model of the editing
// tests, with one undo taking the insertion back whole and a redo bringing
// it again.
//
// Input: a setup byte (overwrite mode, a selection or not), the buffer's
// length and bytes, the selection's ends, then the digit text.

#include "FuzzSupport.h"
#include "editor/HexViewDigits.h"
#include "editor/HexViewSearch.h"

using namespace fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TInput in(data, size);
  const uint8_t setup = in.Byte();
  const std::string bytes = in.Take(in.Byte() % 40);
  const int32_t n = int32_t(bytes.size());
  const TKHexEditorSelection end = Position(in, n);
  const TKHexEditorSelection start = setup & 2 ? Position(in, n) : end;
  const std::string text = in.Rest();

  // Parsing and packing.
  std::vector<uint8_t> values;
  const bool valid = ParsedDigits(text, &values);
  std::string t = text;
  Check(ParseDigits(t, false) == valid && t == text, "ParseDigits without converting");
  Check(ParseDigits(t, true) == valid, "ParseDigits says " + std::string(valid ? "invalid" : "valid"));
  if (!valid) {
    Check(t == text, "ParseDigits changed a text it refused");
  } else {
    Check(t == std::string(values.begin(), values.end()), "ParseDigits converted wrongly");
    Check(PackDigits(t) == PackedDigits(values), "PackDigits");
  }

  // HexCommand::InsertDigits.
  const bool overwrite = setup & 1;
  HexView& hex = Editor(bytes, start, end, eaDigits, overwrite);
  TModel m;
  m.S = {bytes, hex.SelStart(), hex.SelEnd(), eaDigits};
  m.Overwrite = overwrite;
  const TModelState before = m.S;
  const bool expected = m.InsertDigits(text);
  std::string arg = text;
  const bool result = hex.insertDigits(QByteArrayView(arg.data(), qsizetype(arg.size())));
  Check(result == expected, "HexCommand::InsertDigits returned " + std::to_string(result));
  Check(arg == text, "HexCommand::InsertDigits changed its text");
  Check(BytesOf(hex) == m.S.Bytes, "HexCommand::InsertDigits: editor " + Show(hex) + ", model " +
                                       RenderMarkup({m.S.Bytes, m.S.SelStart, m.S.SelEnd}));
  Check(hex.SelStart() == m.S.SelStart && hex.SelEnd() == m.S.SelEnd, "HexCommand::InsertDigits: selection " + Show(hex));
  if (hex.UndoList().CanPop()) {
    const std::string after = BytesOf(hex);
    Check(hex.undo(), "undo");
    Check(BytesOf(hex) == before.Bytes && hex.SelStart() == before.SelStart && hex.SelEnd() == before.SelEnd,
          "undo gave " + Show(hex));
    Check(!hex.UndoList().CanPop(), "one undo left records behind");
    Check(hex.redo(), "redo");
    Check(BytesOf(hex) == after, "redo gave " + Show(hex));
  } else {
    Check(BytesOf(hex) == bytes, "the bytes changed with nothing recorded");
  }
  return 0;
}
