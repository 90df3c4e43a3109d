// Search and replace with arbitrary records: any options, scopes, texts
// (digit texts or bytes), selections and answers to the replace prompt,
// twice with the same record as Search Again does. Each call is compared
// with the model of the editing tests (the record as the engine leaves it,
// the bytes, the selection, every prompt), and undoing everything restores
// the bytes.
//
// Input: a setup byte (replace or search, small alphabet, prompting), two
// option bytes, the scope's ends, four answers, the buffer, the selection's
// ends, the text to find and the text to put in its place.

#include "FuzzSupport.h"
#include "editor/HexViewSearch.h"

using namespace fuzz;

namespace {

// Bytes from a few letters of both cases, digits and blanks, so that texts
// meet each other, fold and read as digits often.
std::string Small(const std::string& s) {
  static const char letters[] = "aAbB01 \tcC9fF";
  std::string out;
  for (const char c : s) out.push_back(letters[uint8_t(c) % (sizeof letters - 1)]);
  return out;
}

struct TPrompts {
  const TSearchOutcome* Expected = nullptr;
  std::vector<TKHexEditorReplaceAction> Script;
  size_t Count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TInput in(data, size);
  const uint8_t setup = in.Byte();
  const bool replace = setup & 1, small = setup & 2, prompting = setup & 4;
  TKHexEditorSearchData record;
  record.Options = TKHexEditorSearchOptions::fromInt(uint32_t(in.Byte()) | uint32_t(in.Byte() & 1) << 8);
  record.ScopeStart = int8_t(in.Byte());
  record.ScopeEnd = int8_t(in.Byte());
  TPrompts prompts;
  for (int i = 0; i < 4; ++i) prompts.Script.push_back(TKHexEditorReplaceAction(in.Byte() & 3));
  std::string bytes = in.Take(in.Byte() % 48);
  if (small) bytes = Small(bytes);
  const int32_t n = int32_t(bytes.size());
  const TKHexEditorSelection end = Position(in, n);
  const TKHexEditorSelection start = Position(in, n);
  record.TextToFind = in.Take(in.Byte() % 8);
  record.TextToReplace = in.Take(in.Byte() % 8);
  if (small) record.TextToFind = Small(record.TextToFind), record.TextToReplace = Small(record.TextToReplace);

  HexView& hex = Editor(bytes, start, end, setup & 8 ? eaText : eaDigits, false);
  QObject::connect(&hex, &HexView::replaceAsked, [&](const std::string& f, const std::string& r, TKHexEditorReplaceAction* actionOut) {
    TKHexEditorReplaceAction& action = *actionOut;
    const TSearchOutcome& e = *prompts.Expected;
    const size_t k = prompts.Count++;
    Check(k < e.Prompts.size(), "one prompt too many");
    Check(f == e.Find && r == e.Replace, "prompt texts");
    Check(action == e.Prompts[k].first, "prompt " + std::to_string(k) + " got action " + std::to_string(action));
    const int64_t p = e.Prompts[k].second;
    Check(hex.SelStart() == TKHexEditorSelection{int32_t(p), 0} &&
              hex.SelEnd() == TKHexEditorSelection{int32_t(p + e.PatternLength), 0},
          "prompt shows " + Show(hex));
    action = k < prompts.Script.size() ? prompts.Script[k] : eraYes;
  });
  if (!prompting) QObject::disconnect(&hex, &HexView::replaceAsked, nullptr, nullptr);

  const std::string original = bytes;
  for (int call = 0; call < 2; ++call) {
    const std::string now = BytesOf(hex);
    const TSearchOutcome e =
        ModelSearch(record, replace, now, hex.SelStart(), hex.SelEnd(), prompting, prompts.Script);
    prompts.Expected = &e;
    prompts.Count = 0;
    const bool enabled = !now.empty();
    const std::string what = std::string(replace ? "replace" : "search") + " call " + std::to_string(call) + ": ";
    Check((replace ? hex.replace(record) : hex.find(record)) == enabled, what + "result");
    if (!enabled) break;
    Check(prompts.Count == e.Prompts.size(), what + "prompts");
    Check(record.ErrorReason == e.Record.ErrorReason, what + "error " + std::to_string(record.ErrorReason));
    Check(record.Options == e.Record.Options, what + "options " + std::to_string(record.Options.toInt()));
    Check(record.ScopeStart == e.Record.ScopeStart && record.ScopeEnd == e.Record.ScopeEnd, what + "scope");
    Check(record.TextToFind == e.Record.TextToFind && record.TextToReplace == e.Record.TextToReplace,
          what + "texts");
    Check(BytesOf(hex) == e.Bytes, what + "editor " + Show(hex) + ", model " + ShowBytes(e.Bytes));
    const int32_t size = hex.Size();
    Check(hex.SelStart() == Clamped(e.SelStart, hex.EditArea(), size) &&
              hex.SelEnd() == Clamped(e.SelEnd, hex.EditArea(), size),
          what + "selection " + Show(hex));
  }
  QObject::disconnect(&hex, &HexView::replaceAsked, nullptr, nullptr);
  for (int guard = hex.UndoList().Count() + 1; guard > 0 && hex.undo(); --guard) {
  }
  Check(BytesOf(hex) == original, "undoing everything gave " + Show(hex));
  return 0;
}
