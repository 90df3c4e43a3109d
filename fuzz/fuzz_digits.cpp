// Digit texts. parseDigits and packDigits against their plain definitions,
// then HexCommand::insertDigits on a small buffer against the model of the editing
// tests, with one undo taking the insertion back whole and a redo bringing
// it again.
//
// Input: a setup byte (overwrite mode, a selection or not, over a file), the buffer's
// length and bytes, the selection's ends, then the digit text.

#include "FuzzSupport.h"
#include "editor/HexViewDigits.h"
#include "editor/HexViewSearch.h"

using namespace fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t setup = in.byte();
  const std::string bytes = in.take(in.byte() % 40);
  const int32_t n = int32_t(bytes.size());
  const HexPosition end = position(in, n);
  const HexPosition start = setup & 2 ? position(in, n) : end;
  const std::string text = in.rest();

  // Parsing and packing.
  std::vector<uint8_t> values;
  const bool valid = parsedDigits(text, &values);
  std::string t = text;
  check(parseDigits(t, false) == valid && t == text, "ParseDigits without converting");
  check(parseDigits(t, true) == valid, "ParseDigits says " + std::string(valid ? "invalid" : "valid"));
  if (!valid) {
    check(t == text, "ParseDigits changed a text it refused");
  } else {
    check(t == std::string(values.begin(), values.end()), "ParseDigits converted wrongly");
    check(packDigits(t) == packedDigits(values), "PackDigits");
  }

  // HexCommand::insertDigits.
  const bool overwrite = setup & 1;
  HexView& hex = editor(bytes, start, end, eaDigits, overwrite, setup & 0x80);
  Model m;
  m.current = {bytes, hex.selStart(), hex.selEnd(), eaDigits};
  m.overwrite = overwrite;
  const ModelState before = m.current;
  const bool expected = m.insertDigits(text);
  std::string arg = text;
  const bool result = hex.insertDigits(QByteArrayView(arg.data(), qsizetype(arg.size())));
  check(result == expected, "HexCommand::InsertDigits returned " + std::to_string(result));
  check(arg == text, "HexCommand::InsertDigits changed its text");
  check(bytesOf(hex) == m.current.bytes, "HexCommand::InsertDigits: editor " + show(hex) + ", model " +
                                             renderMarkup({m.current.bytes, m.current.selStart, m.current.selEnd}));
  check(hex.selStart() == m.current.selStart && hex.selEnd() == m.current.selEnd,
        "HexCommand::InsertDigits: selection " + show(hex));
  if (hex.undoList().canPop()) {
    const std::string after = bytesOf(hex);
    check(hex.undo(), "undo");
    check(bytesOf(hex) == before.bytes && hex.selStart() == before.selStart && hex.selEnd() == before.selEnd,
          "undo gave " + show(hex));
    check(!hex.undoList().canPop(), "one undo left records behind");
    check(hex.redo(), "redo");
    check(bytesOf(hex) == after, "redo gave " + show(hex));
  } else {
    check(bytesOf(hex) == bytes, "the bytes changed with nothing recorded");
  }
  return 0;
}
