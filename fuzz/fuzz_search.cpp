// Search and replace with arbitrary records: any options, scopes, texts
// (digit texts or bytes), selections and answers to the replace prompt,
// twice with the same record as Search Again does. Each call is compared
// with the model of the editing tests (the record as the engine leaves it,
// the bytes, the selection, every prompt), and undoing everything restores
// the bytes.
//
// Input: a setup byte (replace or search, small alphabet, prompting, column, over a file), two
// option bytes, the scope's ends, four answers, the buffer, the selection's
// ends, the text to find and the text to put in its place.

#include "FuzzSupport.h"
#include "editor/HexViewSearch.h"

using namespace fuzz;

namespace {

// Bytes from a few letters of both cases, digits and blanks, so that texts
// meet each other, fold and read as digits often.
std::string smallest(const std::string& s) {
  static const char letters[] = "aAbB01 \tcC9fF";
  std::string out;
  for (const char c : s) out.push_back(letters[uint8_t(c) % (sizeof letters - 1)]);
  return out;
}

struct Prompts {
  const SearchOutcome* expected = nullptr;
  std::vector<ReplaceAction> script;
  size_t count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t setup = in.byte();
  const bool replace = setup & 1, small = setup & 2, prompting = setup & 4;
  SearchRequest record;
  record.options = SearchOptions::fromInt(uint32_t(in.byte()) | uint32_t(in.byte() & 1) << 8);
  record.scopeStart = int8_t(in.byte());
  record.scopeEnd = int8_t(in.byte());
  Prompts prompts;
  for (int i = 0; i < 4; ++i) prompts.script.push_back(ReplaceAction(in.byte() & 3));
  std::string bytes = in.take(in.byte() % 48);
  if (small) bytes = smallest(bytes);
  const int32_t n = int32_t(bytes.size());
  const HexPosition end = position(in, n);
  const HexPosition start = position(in, n);
  record.textToFind = in.take(in.byte() % 8);
  record.textToReplace = in.take(in.byte() % 8);
  if (small) record.textToFind = smallest(record.textToFind), record.textToReplace = smallest(record.textToReplace);

  HexView& hex = editor(bytes, start, end, setup & 8 ? eaText : eaDigits, false, setup & 0x80);
  QObject::connect(
      &hex, &HexView::replaceAsked, [&](const std::string& f, const std::string& r, ReplaceAction* actionOut) {
        ReplaceAction& action = *actionOut;
        const SearchOutcome& e = *prompts.expected;
        const size_t k = prompts.count++;
        check(k < e.Prompts.size(), "one prompt too many");
        check(f == e.Find && r == e.Replace, "prompt texts");
        check(action == e.Prompts[k].first, "prompt " + std::to_string(k) + " got action " + std::to_string(action));
        const int64_t p = e.Prompts[k].second;
        check(hex.selStart() == HexPosition{int32_t(p), 0} &&
                  hex.selEnd() == HexPosition{int32_t(p + e.patternLength), 0},
              "prompt shows " + show(hex));
        action = k < prompts.script.size() ? prompts.script[k] : eraYes;
      });
  if (!prompting) QObject::disconnect(&hex, &HexView::replaceAsked, nullptr, nullptr);

  const std::string original = bytes;
  for (int call = 0; call < 2; ++call) {
    const std::string now = bytesOf(hex);
    const SearchOutcome e = modelSearch(record, replace, now, hex.selStart(), hex.selEnd(), prompting, prompts.script);
    prompts.expected = &e;
    prompts.count = 0;
    const bool enabled = !now.empty();
    const std::string what = std::string(replace ? "replace" : "search") + " call " + std::to_string(call) + ": ";
    check((replace ? hex.replace(record) : hex.find(record)) == enabled, what + "result");
    if (!enabled) break;
    check(prompts.count == e.Prompts.size(), what + "prompts");
    check(record.errorReason == e.record.errorReason, what + "error " + std::to_string(record.errorReason));
    check(record.options == e.record.options, what + "options " + std::to_string(record.options.toInt()));
    check(record.scopeStart == e.record.scopeStart && record.scopeEnd == e.record.scopeEnd, what + "scope");
    check(record.textToFind == e.record.textToFind && record.textToReplace == e.record.textToReplace, what + "texts");
    check(bytesOf(hex) == e.bytes, what + "editor " + show(hex) + ", model " + showBytes(e.bytes));
    const int32_t size = hex.dataSize();
    check(hex.selStart() == clamped(e.selStart, hex.editArea(), size) &&
              hex.selEnd() == clamped(e.selEnd, hex.editArea(), size),
          what + "selection " + show(hex));
  }
  QObject::disconnect(&hex, &HexView::replaceAsked, nullptr, nullptr);
  for (int guard = hex.undoList().count() + 1; guard > 0 && hex.undo(); --guard) {
  }
  check(bytesOf(hex) == original, "undoing everything gave " + show(hex));
  return 0;
}
