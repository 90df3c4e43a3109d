// The search engine: options, range, record rewriting and search again.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "EditModel.h"
#include "editor/HexViewSearch.h"
#include "platform/Errors.h"
#include "support/TestEditor.h"

namespace {

using O = SearchOptions;

// Builds a request from its options and texts alone; scope and error keep their defaults.
SearchRequest record(O options, std::string find, std::string replace = "") {
  SearchRequest sd;
  sd.options = options;
  sd.textToFind = std::move(find);
  sd.textToReplace = std::move(replace);
  return sd;
}

// One find: the state before and after in markup, where | is the caret and [ ] the selection, and
// the error the request must then carry.
struct SearchCase {
  const char* name;
  const char* before;
  O options;
  std::string find;
  const char* after;
  SearchError error;
};

class Search : public ::testing::TestWithParam<SearchCase> {};

// find returns true whenever the command ran, found or not; the outcome is in errorReason, and
// each case must leave esoNewSearch cleared so that the same request goes on from the new
// selection.
TEST_P(Search, FindsTheOccurrence) {
  const SearchCase& c = GetParam();
  TestHexEditor hex;
  hex.setState(c.before);
  SearchRequest sd = record(c.options, c.find);
  EXPECT_TRUE(hex.find(sd));
  EXPECT_EQ(sd.errorReason, c.error);
  EXPECT_EQ(hex.state(), parseMarkup(c.after));
  EXPECT_FALSE(sd.options.testFlag(esoNewSearch));
}

constexpr auto New = esoNewSearch;
constexpr auto All = esoEntireScope;

// Without esoEntireScope a forward search starts at the selection's end and a backward one ends
// before its start; esoEntireScope counts only with esoNewSearch. In hex a lone digit is a whole
// byte, 6 giving 06, but an odd digit after pairs fills a high half, 616 giving 61 60. With
// esoSelectedOnly the selection bounds starts, not ends: forward its end is no start, backward its
// end is examined.
INSTANTIATE_TEST_SUITE_P(
    Cases, Search,
    ::testing::Values(
        // Direction and origin.
        SearchCase{"MatchEndingAtTheLastByte", "41 4|2", O{New, All}, "B", "41 [42]", eseOk},
        SearchCase{"BackwardFindsIndexZero", "4|1 42", O{New, All, esoBackward}, "A", "[41] 42", eseOk},
        SearchCase{"ForwardFromTheSelection", "41 [42] 41 42 41", O{New}, "A", "41 42 [41] 42 41", eseOk},
        SearchCase{"ForwardFromTheCaret", "41 42 |41 42", O{New}, "AB", "41 42 [41 42]", eseOk},
        SearchCase{"BackwardBeforeTheSelection", "41 42 41 [42]", O{New, esoBackward}, "A", "41 42 [41] 42", eseOk},
        SearchCase{"BackwardStopsBeforeTheSelection", "41 [42] 41 42", O{New, esoBackward}, "B", "41 [42] 41 42",
                   eseNotFound},
        SearchCase{"EntireScopeIgnoresTheSelection", "41 42 [41] 42", O{New, All}, "A", "[41] 42 41 42", eseOk},
        SearchCase{"EntireScopeBackwardFromTheEnd", "[41] 42 41 42", O{New, All, esoBackward}, "A", "41 42 [41] 42",
                   eseOk},
        SearchCase{"EntireScopeOnlyForANewSearch", "41 42 [41] 42", O{All}, "A", "41 42 [41] 42", eseNotFound},
        // Case folding: only ASCII letters.
        SearchCase{"FoldsLetters", "|41 62 43", O{New, All}, "abc", "[41 62 43]", eseOk},
        SearchCase{"MatchCaseIsExact", "|41 62 43", O{New, All, esoMatchCase}, "abc", "|41 62 43", eseNotFound},
        SearchCase{"AtIsNotBacktick", "|40 60", O{New, All}, "`", "40 [60]", eseOk},
        SearchCase{"HighLettersDoNotFold", "|C1 E1", O{New, All}, "\xE1", "C1 [E1]", eseOk},
        SearchCase{"BracketIsNotBrace", "|5B 7B", O{New, All, esoBackward}, "[", "[5B] 7B", eseOk},
        // Hexadecimal digits: bytes, compared exactly.
        SearchCase{"HexIsExact", "|41 42 61 62", O{New, All, esoHexDigits}, "61 62", "41 42 [61 62]", eseOk},
        SearchCase{"HexSingleDigitIsOneByte", "|60 06", O{New, All, esoHexDigits}, "6", "60 [06]", eseOk},
        SearchCase{"HexOddDigitsPadTheLastByte", "|61 61 60", O{New, All, esoHexDigits}, "616", "61 [61 60]", eseOk},
        SearchCase{"HexBlanksAndTabs", "|00 12 34", O{New, All, esoHexDigits}, " 1\t2 34 ", "00 [12 34]", eseOk},
        SearchCase{"HexNotDigits", "|41 42", O{New, All, esoHexDigits}, "4g", "|41 42", eseFindNotHex},
        SearchCase{"HexBlanksOnlyFindNothing", "|41 42", O{New, All, esoHexDigits}, "  ", "|41 42", eseNotFound},
        // Nothing to find.
        SearchCase{"EmptyText", "|41 42", O{New, All}, "", "|41 42", eseNotFound},
        SearchCase{"LongerThanTheBuffer", "|41 42", O{New, All}, "ABC", "|41 42", eseNotFound},
        SearchCase{"NotFoundKeepsTheSelection", "41 [42 43]", O{New, All}, "x", "41 [42 43]", eseNotFound},
        // Selected only: the selection becomes the scope of starts.
        SearchCase{"ScopeBoundsStarts", "41 [42 43 41] 42", O{New, esoSelectedOnly}, "A", "41 42 43 [41] 42", eseOk},
        SearchCase{"ScopeExcludesItsEnd", "41 [42 43] 41 42", O{New, esoSelectedOnly}, "A", "41 [42 43] 41 42",
                   eseNotFound},
        SearchCase{"MatchMayRunPastTheScope", "41 [42 43] 44", O{New, esoSelectedOnly}, "CD", "41 42 [43 44]", eseOk},
        SearchCase{"BackwardScopeExaminesItsEnd", "41 [42 43] 41 42", O{New, esoSelectedOnly, esoBackward}, "AB",
                   "41 42 43 [41 42]", eseOk},
        SearchCase{"BackwardScopeStopsAtItsStart", "41 [42 43] 41", O{New, esoSelectedOnly, esoBackward}, "AB",
                   "41 [42 43] 41", eseNotFound}),
    [](const auto& info) { return std::string(info.param.name); });

// Hex digits are converted once: the request then holds the bytes as its text, with
// esoHexConverted in place of esoHexDigits and without esoNewSearch.
TEST(SearchRecord, HexTextIsConvertedOnceAndSearchGoesOn) {
  TestHexEditor hex;
  hex.setState("|61 62 00 61 62 41 42");
  SearchRequest sd = record(O{esoNewSearch, esoEntireScope, esoHexDigits, esoPromptOnReplace}, "6162");
  ASSERT_TRUE(hex.find(sd));
  EXPECT_EQ(hex.state(), parseMarkup("[61 62] 00 61 62 41 42"));
  EXPECT_EQ(sd.textToFind, "ab");
  EXPECT_EQ(sd.options, (O{esoEntireScope, esoHexConverted, esoPromptOnReplace}));

  // Again with the same record: the next occurrence, still exact.
  ASSERT_TRUE(hex.find(sd));
  EXPECT_EQ(sd.errorReason, eseOk);
  EXPECT_EQ(hex.state(), parseMarkup("61 62 00 [61 62] 41 42"));
  // 41 42 at offset 5 would match ab with letters folded; not finding it shows converted bytes are
  // compared exactly, and the miss keeps the selection.
  ASSERT_TRUE(hex.find(sd));
  EXPECT_EQ(sd.errorReason, eseNotFound);
  EXPECT_EQ(hex.state(), parseMarkup("61 62 00 [61 62] 41 42"));

  // A new search drops the conversion: the stored bytes are then text.
  sd.options.setFlag(esoNewSearch);
  // With esoNewSearch again the stored bytes are plain text: esoHexConverted is dropped and the
  // entire scope is searched from its start.
  ASSERT_TRUE(hex.find(sd));
  EXPECT_EQ(sd.options, (O{esoEntireScope, esoPromptOnReplace}));
  EXPECT_EQ(hex.state(), parseMarkup("[61 62] 00 61 62 41 42"));
}

// When the digits cannot be converted the text stays as typed and esoNewSearch and esoHexConverted
// are both cleared, leaving only esoHexDigits.
TEST(SearchRecord, FailedConversionKeepsTheText) {
  TestHexEditor hex;
  hex.setState("|41");
  SearchRequest sd = record(O{esoNewSearch, esoHexDigits, esoHexConverted}, "zz");
  ASSERT_TRUE(hex.find(sd));
  EXPECT_EQ(sd.errorReason, eseFindNotHex);
  EXPECT_EQ(sd.textToFind, "zz");
  EXPECT_EQ(sd.options, O{esoHexDigits});
}

// Forward, search again starts after the whole occurrence, so in aaaa the second find is 2, not 1;
// backward it starts one byte before the occurrence, so finds overlap: 2, 1, 0, then none.
TEST(SearchAgain, ForwardSkipsTheOccurrenceBackwardOverlapsIt) {
  TestHexEditor hex;
  hex.setState("|61 61 61 61");
  SearchRequest sd = record(O{esoNewSearch, esoEntireScope}, "aa");
  hex.find(sd);
  EXPECT_EQ(hex.state(), parseMarkup("[61 61] 61 61"));
  hex.find(sd);
  EXPECT_EQ(hex.state(), parseMarkup("61 61 [61 61]"));

  // A fresh backward search over the entire scope begins at the last start that fits, 4 - 2 = 2.
  sd = record(O{esoNewSearch, esoEntireScope, esoBackward}, "aa");
  hex.find(sd);
  EXPECT_EQ(hex.state(), parseMarkup("61 61 [61 61]"));
  hex.find(sd);
  EXPECT_EQ(hex.state(), parseMarkup("61 [61 61] 61"));
  hex.find(sd);
  EXPECT_EQ(hex.state(), parseMarkup("[61 61] 61 61"));
  hex.find(sd);
  EXPECT_EQ(sd.errorReason, eseNotFound);
}

// The scope is taken from the selection, 1..6, on the first find and stored in the request; later
// finds walk 1, 3, 5 inside it though the selection has shrunk to each occurrence.
TEST(SearchAgain, SelectedOnlyKeepsItsScope) {
  TestHexEditor hex;
  hex.setState("41 [41 42 41 42 41] 41");
  SearchRequest sd = record(O{esoNewSearch, esoSelectedOnly}, "A");
  hex.find(sd);
  EXPECT_EQ(sd.scopeStart, 1);
  EXPECT_EQ(sd.scopeEnd, 6);
  EXPECT_EQ(hex.state(), parseMarkup("41 [41] 42 41 42 41 41"));
  hex.find(sd);
  EXPECT_EQ(hex.state(), parseMarkup("41 41 42 [41] 42 41 41"));
  hex.find(sd);
  EXPECT_EQ(hex.state(), parseMarkup("41 41 42 41 42 [41] 41"));
  hex.find(sd);
  EXPECT_EQ(sd.errorReason, eseNotFound);
  // A miss leaves the stored scope as it was.
  EXPECT_EQ(sd.scopeEnd, 6);

  // A scope from a stored record is clamped to the buffer.
  sd = record(O{esoSelectedOnly, esoBackward}, "A");
  // A request without esoNewSearch uses its stored scope, clamped here to 0..3; backward the last
  // start is 3 - 1 = 2.
  sd.scopeStart = -5;
  sd.scopeEnd = 100;
  hex.setState("41 42 41|");
  hex.find(sd);
  EXPECT_EQ(sd.scopeStart, 0);
  EXPECT_EQ(sd.scopeEnd, 3);
  EXPECT_EQ(hex.state(), parseMarkup("41 42 [41]"));
}

// With no data find reports false and leaves the request untouched, esoNewSearch included;
// read-only data can still be searched.
TEST(SearchCommand, NeedsARecordAndData) {
  TestHexEditor hex;
  SearchRequest sd = record(O{esoNewSearch, esoEntireScope}, "A");
  EXPECT_FALSE(hex.find(sd));  // empty buffer
  EXPECT_TRUE(sd.options.testFlag(esoNewSearch));
  hex.setState("|41");
  hex.setReadOnly(true);
  EXPECT_TRUE(hex.find(sd));  // searching only reads
  EXPECT_EQ(hex.state(), parseMarkup("[41]"));
}

// Without an edit area the selection ends are {-1, 0}; a search must not
// read before the buffer.
TEST(SearchCommand, NoEditArea) {
  TestHexEditor hex;
  hex.setBytes("AB");
  hex.setDrawStyles({edAddress});
  ASSERT_EQ(hex.editArea(), eaNone);
  // Each way of choosing a start must stay inside the buffer with the selection at {-1, 0}, and
  // find reports true each time.
  for (O options : {O{esoNewSearch}, O{esoNewSearch, esoBackward}, O{esoNewSearch, esoSelectedOnly}}) {
    SearchRequest sd = record(options, "A");
    EXPECT_TRUE(hex.find(sd));
  }
}

// The command finds what a plain loop over the definition finds.
TEST(SearchCommand, MatchesTheDefinitionOnRandomBuffers) {
  std::mt19937 rng(99);
  // ASCII letters in both cases, their neighbours @ and `, and two bytes with the high bit set, so
  // folding mistakes show.
  const std::string alphabet = "aAbB@`\xC1\xE1";
  TestHexEditor hex;
  for (int round = 0; round < 400; ++round) {
    std::string bytes(1 + rng() % 40, '\0');
    for (auto& c : bytes) c = alphabet[rng() % alphabet.size()];
    std::string find(1 + rng() % 3, '\0');
    for (auto& c : find) c = alphabet[rng() % alphabet.size()];
    const bool backward = rng() % 2, matchCase = rng() % 2;
    hex.setBytes(bytes);
    // The two ends are drawn independently and may come in either order or be equal.
    const int32_t a = int32_t(rng() % (bytes.size() + 1)), b = int32_t(rng() % (bytes.size() + 1));
    hex.setSelStart({a, 0});
    hex.setSelEnd({b, 0});
    O options{esoNewSearch};
    if (backward) options.setFlag(esoBackward);
    if (matchCase) options.setFlag(esoMatchCase);
    SearchRequest sd = record(options, find);
    hex.find(sd);

    // Folds only ASCII lowercase to uppercase; every other byte compares as it is.
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
    auto matches = [&](int64_t p) {
      for (size_t i = 0; i < find.size(); ++i)
        if (matchCase ? bytes[size_t(p) + i] != find[i] : up(bytes[size_t(p) + i]) != up(find[i])) return false;
      return true;
    };
    const int64_t n = int64_t(bytes.size()), l = int64_t(find.size());
    int64_t expected = -1;
    if (!backward) {
      // Forward starts at the later selection end; backward at one before the earlier end, but no
      // later than the last start that fits, n - l.
      for (int64_t p = std::max(a, b); p <= n - l && expected < 0; ++p)
        if (matches(p)) expected = p;
    } else {
      for (int64_t p = std::min<int64_t>(std::min(a, b) - 1, n - l); p >= 0 && expected < 0; --p)
        if (matches(p)) expected = p;
    }
    // A miss leaves the selection where the test set it.
    if (expected < 0) {
      EXPECT_EQ(sd.errorReason, eseNotFound) << round;
      EXPECT_EQ(hex.selStart(), (HexPosition{a, 0})) << round;
    } else {
      EXPECT_EQ(sd.errorReason, eseOk) << round;
      EXPECT_EQ(hex.selStart(), (HexPosition{int32_t(expected), 0})) << round;
      EXPECT_EQ(hex.selEnd(), (HexPosition{int32_t(expected + l), 0})) << round;
    }
  }
}

// One replace: the state before and after, both texts, and the error expected.
struct ReplaceCase {
  const char* name;
  const char* before;
  O options;
  std::string find, replace;
  const char* after;
  SearchError error;
};

class Replace : public ::testing::TestWithParam<ReplaceCase> {};

// Each case is checked against the plain model as well, and one undo gives
// back the bytes and the selection, one redo the result.
TEST_P(Replace, ReplacesOccurrences) {
  const ReplaceCase& c = GetParam();
  TestHexEditor hex;
  hex.setState(c.before);
  const EditorState before = hex.state();
  const EditorState after = parseMarkup(c.after);
  SearchRequest sd = record(c.options, c.find, c.replace);
  // The plain model run on the same request must reach the same bytes and selection, and the
  // options and scope end the editor leaves in the request.
  const edit_model::SearchOutcome model =
      edit_model::modelSearch(sd, true, before.bytes, before.selStart, before.selEnd, false, {});
  EXPECT_EQ(model.bytes, after.bytes);
  EXPECT_EQ(model.selStart, after.selStart);
  EXPECT_EQ(model.selEnd, after.selEnd);

  EXPECT_TRUE(hex.replace(sd));
  EXPECT_EQ(sd.errorReason, c.error);
  EXPECT_EQ(hex.state(), after);
  EXPECT_EQ(sd.options, model.record.options);
  EXPECT_EQ(sd.scopeEnd, model.record.scopeEnd);
  // An unchanged buffer, whether nothing was found or a conversion failed, must leave no undo
  // step.
  if (after.bytes == before.bytes) {
    EXPECT_FALSE(hex.canRun(HexCommand::Undo));
    return;
  }
  EXPECT_TRUE(hex.undo());
  EXPECT_EQ(hex.state(), before);
  EXPECT_FALSE(hex.canRun(HexCommand::Undo));
  EXPECT_TRUE(hex.redo());
  EXPECT_EQ(hex.state(), after);
}

constexpr auto ReplaceAll = esoReplaceAll;

// Replace All walks occurrences in the direction of travel without overlap: in aaaaa, aa -> b
// replaces starts 0 and 2 forward, giving bba, and 3 and 1 backward, giving abb. Inserted bytes
// are never searched again, so ab -> aab on abb gives aabb. Without esoEntireScope the walk begins
// at the caret; with esoSelectedOnly an occurrence starting inside the selection may run past it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Replace,
    ::testing::Values(
        ReplaceCase{"OneOccurrenceStandsSelected", "|61 62 61 62", O{New, All}, "ab", "X", "[58] 61 62", eseOk},
        ReplaceCase{"DeletingLeavesTheCaretInPlace", "|61 61 62 61 61", O{New, All}, "aa", "", "|62 61 61", eseOk},
        // Replace All: every occurrence of the range, whatever the lengths,
        // none inside a replacement; the last replacement stands selected.
        ReplaceCase{"AllLonger", "|61 2E 61 2E", O{New, All, ReplaceAll}, "a", "XYZ", "58 59 5A 2E [58 59 5A] 2E",
                    eseOk},
        ReplaceCase{"AllShorter", "|61 62 63 61 62 63", O{New, All, ReplaceAll}, "abc", "Z", "5A [5A]", eseOk},
        ReplaceCase{"AllEmpty", "|61 62 00 61 62", O{New, All, ReplaceAll}, "ab", "", "00|", eseOk},
        ReplaceCase{"AllByItselfTwice", "|61 61", O{New, All, ReplaceAll}, "a", "aa", "61 61 [61 61]", eseOk},
        ReplaceCase{"AllNeverInsideAReplacement", "|61 62 62", O{New, All, ReplaceAll}, "ab", "aab", "[61 61 62] 62",
                    eseOk},
        ReplaceCase{"AllOverlappingForward", "|61 61 61 61 61", O{New, All, ReplaceAll}, "aa", "b", "62 [62] 61",
                    eseOk},
        ReplaceCase{"AllOverlappingBackward", "61 61 61 61 61|", O{New, esoBackward, ReplaceAll}, "aa", "b",
                    "61 [62] 62", eseOk},
        ReplaceCase{"AllBackwardLonger", "61 2E 61 2E|", O{New, esoBackward, ReplaceAll}, "a", "XYZ",
                    "[58 59 5A] 2E 58 59 5A 2E", eseOk},
        ReplaceCase{"AllFromTheCaret", "61 61 |61 61", O{New, ReplaceAll}, "a", "bb", "61 61 62 62 [62 62]", eseOk},
        ReplaceCase{"AllBackwardFromTheCaret", "61 61 |61 61", O{New, esoBackward, ReplaceAll}, "a", "bb",
                    "[62 62] 62 62 61 61", eseOk},
        ReplaceCase{"AllFoldsCase", "|41 62 61 42 61", O{New, All, ReplaceAll}, "ab", "-", "2D [2D] 61", eseOk},
        ReplaceCase{"AllMatchCase", "|41 62 61 62", O{New, All, ReplaceAll, esoMatchCase}, "ab", "-", "41 62 [2D]",
                    eseOk},
        ReplaceCase{"AllInTheSelection", "61 [61 61 61] 61", O{New, esoSelectedOnly, ReplaceAll}, "a", "XY",
                    "61 58 59 58 59 [58 59] 61", eseOk},
        ReplaceCase{"AllInTheSelectionMayRunPastIt", "61 [61 62] 61 62", O{New, esoSelectedOnly, ReplaceAll}, "ab", "",
                    "61 |61 62", eseOk},
        ReplaceCase{"HexTexts", "|61 62 41 42", O{New, All, esoHexDigits, ReplaceAll}, "6162", "ff", "[FF] 41 42",
                    eseOk},
        ReplaceCase{"HexReplaceNotDigits", "|61 62", O{New, All, esoHexDigits}, "6162", "fg", "|61 62",
                    eseReplaceNotHex},
        ReplaceCase{"HexFindNotDigits", "|61 62", O{New, All, esoHexDigits}, "ab!", "00", "|61 62", eseFindNotHex},
        ReplaceCase{"NotFound", "|61 62", O{New, All}, "c", "d", "|61 62", eseNotFound},
        ReplaceCase{"AllNotFound", "|61 62", O{New, All, ReplaceAll}, "c", "d", "|61 62", eseNotFound}),
    [](const auto& info) { return std::string(info.param.name); });

// The scope of a selected-only replace keeps covering the bytes it covered,
// so that Replace again goes on to the end of what was selected.
TEST(ReplaceRecord, SelectedScopeFollowsTheReplacements) {
  TestHexEditor hex;
  hex.setState("[61 61 61 61] 61");
  SearchRequest sd = record(O{esoNewSearch, esoSelectedOnly}, "a", "bbb");
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(hex.replace(sd));
    ASSERT_EQ(sd.errorReason, eseOk) << i;
  }
  EXPECT_EQ(sd.scopeEnd, 12);
  EXPECT_EQ(hex.bytes(), "bbbbbbbbbbbba");
  hex.replace(sd);
  EXPECT_EQ(sd.errorReason, eseNotFound);
}

// Without a digit or text column there is no area to edit in: a replace used
// to select the occurrence, change nothing and report success.
TEST(ReplaceRecord, ReplaceWithoutEditAreaIsRefused) {
  TestHexEditor hex;
  hex.setState("|61 62 61");
  hex.setDrawStyles({edAddress});
  ASSERT_EQ(hex.editArea(), eaNone);
  SearchRequest sd = record(O{New, All, esoReplaceAll}, "a", "x");
  const SearchRequest before = sd;
  // The refusal is the return value; the request keeps its options, so esoNewSearch stays set, and
  // no undo record exists.
  EXPECT_FALSE(hex.replace(sd));
  EXPECT_EQ(hex.bytes(), hexBytes("61 62 61"));
  EXPECT_EQ(sd.options, before.options);
  EXPECT_EQ(sd.textToFind, "a");
  EXPECT_FALSE(hex.undoList().canPop());
}

// The find text is valid hex yet stays unconverted when the replacement fails, and the options
// lose only esoNewSearch.
TEST(ReplaceRecord, FailedReplaceConversionKeepsTheRecord) {
  TestHexEditor hex;
  hex.setState("|61 62");
  SearchRequest sd = record(O{esoNewSearch, esoHexDigits}, "61", "x");
  hex.replace(sd);
  EXPECT_EQ(sd.errorReason, eseReplaceNotHex);
  EXPECT_EQ(sd.textToFind, "61");
  EXPECT_EQ(sd.textToReplace, "x");
  EXPECT_EQ(sd.options, O{esoHexDigits});
}

// Both texts are converted, 6162 63 into abc, and the second replace starts after the inserted
// abc, at 3.
TEST(ReplaceRecord, ReplaceAgainContinuesAfterTheReplacement) {
  TestHexEditor hex;
  hex.setState("|61 62 61 62");
  SearchRequest sd = record(O{esoNewSearch, esoEntireScope, esoHexDigits}, "61 62", "6162 63");
  hex.replace(sd);
  EXPECT_EQ(hex.state(), parseMarkup("[61 62 63] 61 62"));
  EXPECT_EQ(sd.textToFind, "ab");
  EXPECT_EQ(sd.textToReplace, "abc");
  EXPECT_EQ(sd.options, (O{esoEntireScope, esoHexConverted}));
  hex.replace(sd);
  EXPECT_EQ(hex.state(), parseMarkup("61 62 63 [61 62 63]"));
  hex.replace(sd);
  EXPECT_EQ(sd.errorReason, eseNotFound);
}

// The prompt's answers, in order, for a replace-all in "aaaa"; the handler
// sees each occurrence selected where it stands at that moment. All
// replaces the rest without asking again. The run is one undo step.
TEST(ReplacePrompt, AnswersDecideEachOccurrence) {
  // answers are what the handler writes in turn; incoming is the action already there on each
  // call, eraYes at first and then its last answer; shownAt is the selected occurrence's offset at
  // each question.
  struct Case {
    std::string replace;
    std::vector<ReplaceAction> answers;
    const char* after;
    std::vector<ReplaceAction> incoming;
    std::vector<int32_t> shownAt;
  } cases[] = {
      {"b", {eraNo, eraYes, eraCancel}, "61 62 [61] 61", {eraYes, eraNo, eraYes}, {0, 1, 2}},
      {"b", {eraYes, eraYes, eraYes, eraYes}, "62 62 62 [62]", {eraYes, eraYes, eraYes, eraYes}, {0, 1, 2, 3}},
      {"b", {eraCancel}, "[61] 61 61 61", {eraYes}, {0}},
      {"b", {eraNo, eraNo, eraNo, eraNo}, "61 61 61 [61]", {eraYes, eraNo, eraNo, eraNo}, {0, 1, 2, 3}},
      {"b", {eraNo, eraAll}, "61 62 62 [62]", {eraYes, eraNo}, {0, 1}},
      {"bb", {eraYes, eraNo, eraYes, eraCancel}, "62 62 61 62 62 [61]", {eraYes, eraYes, eraNo, eraYes}, {0, 2, 3, 5}},
      {"bb", {eraYes, eraAll}, "62 62 62 62 62 62 [62 62]", {eraYes, eraYes}, {0, 2}},
      {"", {eraYes, eraNo, eraAll}, "61|", {eraYes, eraYes, eraNo}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    TestHexEditor hex;
    hex.setState("|61 61 61 61");
    std::vector<ReplaceAction> incoming;
    std::vector<int32_t> shown;
    size_t call = 0;
    QObject::connect(&hex, &HexView::replaceAsked,
                     [&](const std::string& find, const std::string& replace, ReplaceAction* actionOut) {
                       // The handler answers through the pointer; reading it first records what
                       // the editor put there.
                       ReplaceAction& action = *actionOut;
                       EXPECT_EQ(find, "a");
                       EXPECT_EQ(replace, c.replace);
                       incoming.push_back(action);
                       // Offsets move as replacements change length: with bb each replaced a
                       // pushes the next one a byte further, 0 then 2.
                       shown.push_back(hex.selStart().index);
                       EXPECT_EQ(hex.selEnd().index, hex.selStart().index + 1);
                       // at() throws past the listed answers, so an extra question fails the case.
                       action = c.answers.at(call++);
                     });
    SearchRequest sd = record(O{esoNewSearch, esoEntireScope, esoReplaceAll, esoPromptOnReplace}, "a", c.replace);
    hex.replace(sd);
    EXPECT_EQ(sd.errorReason, eseOk);
    EXPECT_EQ(hex.state(), parseMarkup(c.after));
    EXPECT_EQ(incoming, c.incoming);
    EXPECT_EQ(shown, c.shownAt);
    // Only a run that changed bytes leaves an undo step, and that one step covers every
    // replacement made before a Cancel.
    if (hex.bytes() != "aaaa") {
      EXPECT_TRUE(hex.undo());
      EXPECT_EQ(hex.state(), parseMarkup("|61 61 61 61"));
      EXPECT_FALSE(hex.canRun(HexCommand::Undo));
      EXPECT_TRUE(hex.redo());
      EXPECT_EQ(hex.state(), parseMarkup(c.after));
    }
  }
}

// Answering All sets esoReplaceAll in the request and the rest go through without asking, so the
// handler runs once.
TEST(ReplacePrompt, AllTurnsOnReplaceAllAndAnswersForTheRest) {
  TestHexEditor hex;
  hex.setState("|00 61 62 61 62 61 62");
  std::vector<ReplaceAction> incoming;
  QObject::connect(&hex, &HexView::replaceAsked,
                   [&](const std::string& find, const std::string& replace, ReplaceAction* actionOut) {
                     ReplaceAction& action = *actionOut;
                     // Digit texts reach the handler as the bytes they stand for.
                     EXPECT_EQ(find, "ab");
                     EXPECT_EQ(replace, std::string(1, '\0'));
                     incoming.push_back(action);
                     action = eraAll;
                   });
  SearchRequest sd = record(O{esoNewSearch, esoEntireScope, esoPromptOnReplace, esoHexDigits}, "6162", "00");
  hex.replace(sd);
  EXPECT_EQ(incoming, (std::vector<ReplaceAction>{eraYes}));
  EXPECT_TRUE(sd.options.testFlag(esoReplaceAll));
  EXPECT_EQ(hex.state(), parseMarkup("00 00 00 [00]"));
}

// With nothing connected to replaceAsked, esoPromptOnReplace has no effect and both a are
// replaced.
TEST(ReplacePrompt, NoHandlerReplacesWithoutAsking) {
  TestHexEditor hex;
  hex.setState("|61 61");
  SearchRequest sd = record(O{esoNewSearch, esoEntireScope, esoPromptOnReplace, esoReplaceAll}, "a", "b");
  hex.replace(sd);
  EXPECT_EQ(hex.bytes(), "bb");
}

// Read-only refuses with false and changes nothing; after it the replace-all marks the data
// modified, and its single undo clears that.
TEST(ReplaceCommand, ReadOnlyAndUndo) {
  TestHexEditor hex;
  hex.setState("|61 62 61 62 61");
  SearchRequest sd = record(O{esoNewSearch, esoEntireScope, esoReplaceAll}, "a", "xyz");
  hex.setReadOnly(true);
  EXPECT_FALSE(hex.replace(sd));
  EXPECT_EQ(hex.bytes(), "ababa");
  hex.setReadOnly(false);
  ASSERT_TRUE(hex.replace(sd));
  EXPECT_EQ(hex.bytes(), "xyzbxyzbxyz");
  EXPECT_TRUE(hex.modified());
  EXPECT_TRUE(hex.undo());
  EXPECT_EQ(hex.bytes(), "ababa");
  EXPECT_FALSE(hex.canRun(HexCommand::Undo));
  EXPECT_FALSE(hex.modified());
}

// One record per run of Replace, holding the selection from before it; a
// run next to another is a step of its own, also with eoGroupUndo.
TEST(ReplaceCommand, EachRunIsOneRecordAndOneStep) {
  TestHexEditor hex;
  hex.setState("00 [61 62] 61 62");
  SearchRequest sd = record(O{esoNewSearch, esoEntireScope, esoReplaceAll}, "ab", "xyz");
  ASSERT_TRUE(hex.replace(sd));
  const UndoList& undo = hex.undoList();
  // index 0 means the first run made exactly one record; it holds the selection from before the
  // command, 1..3.
  ASSERT_EQ(undo.index(), 0);
  EXPECT_EQ(undo.item(0).reason, ecrReplace);
  EXPECT_EQ(undo.item(0).selStart, (HexPosition{1, 0}));
  EXPECT_EQ(undo.item(0).selEnd, (HexPosition{3, 0}));
  const EditorState first = hex.state();
  EXPECT_EQ(first, parseMarkup("00 78 79 7A [78 79 7A]"));

  sd = record(O{esoNewSearch, esoEntireScope, esoReplaceAll}, "y", "");
  ASSERT_TRUE(hex.replace(sd));
  EXPECT_EQ(hex.bytes(), hexBytes("00 78 7A 78 7A"));
  // Two undos step back through the two runs one at a time.
  ASSERT_TRUE(hex.undo());
  EXPECT_EQ(hex.state(), first);
  ASSERT_TRUE(hex.undo());
  EXPECT_EQ(hex.state(), parseMarkup("00 [61 62] 61 62"));
  ASSERT_TRUE(hex.redo());
  EXPECT_EQ(hex.state(), first);
}

// 400 x "ab." with "ab" -> "XYZ" under the default limit of 1000 records:
// every occurrence goes, one undo brings all of them back and one redo
// replaces them again; the same holds at the smallest limit.
TEST(ReplaceCommand, ReplaceAllIsOneStepWhateverTheLimit) {
  std::string before, expected;
  for (int i = 0; i < 400; ++i) before += "ab.", expected += "XYZ.";
  // 100 is below the 400 replacements, yet count() must still be 1.
  for (const int32_t limit : {1000, 100}) {
    SCOPED_TRACE(limit);
    TestHexEditor hex;
    hex.setUndoLimit(limit);
    hex.setBytes(before);
    SearchRequest sd = record(O{esoNewSearch, esoEntireScope, esoReplaceAll, esoMatchCase}, "ab", "XYZ");
    ASSERT_TRUE(hex.replace(sd));
    EXPECT_EQ(hex.bytes(), expected);
    EXPECT_EQ(hex.undoList().count(), 1);
    ASSERT_TRUE(hex.undo());
    EXPECT_EQ(hex.bytes(), before);
    EXPECT_FALSE(hex.canRun(HexCommand::Undo));
    ASSERT_TRUE(hex.redo());
    EXPECT_EQ(hex.bytes(), expected);
    EXPECT_FALSE(hex.canRun(HexCommand::Redo));
  }
}

// Case-insensitive occurrences differ from each other: undo gives each its
// own bytes back, whether the record keeps pieces (few occurrences in much
// data) or the whole buffer (many).
TEST(ReplaceCommand, UndoGivesEachOccurrenceItsOwnCase) {
  for (const size_t filler : {size_t(0), size_t(4096)}) {
    SCOPED_TRACE(filler);
    const std::string before = "aB.Ab.ab.AB" + std::string(filler, '.');
    TestHexEditor hex;
    hex.setBytes(before);
    SearchRequest sd = record(O{esoNewSearch, esoEntireScope, esoReplaceAll}, "ab", "-");
    ASSERT_TRUE(hex.replace(sd));
    EXPECT_EQ(hex.bytes(), "-.-.-.-" + std::string(filler, '.'));
    // Without filler the record keeps the whole buffer; with 4096 dots after the occurrences it
    // keeps pieces.
    EXPECT_EQ(hex.undoList().item(0).replaced->isWhole(), filler == 0);
    ASSERT_TRUE(hex.undo());
    EXPECT_EQ(hex.bytes(), before);
    // Undo after a redo must still give each piece its own case.
    ASSERT_TRUE(hex.redo());
    ASSERT_TRUE(hex.undo());
    EXPECT_EQ(hex.bytes(), before);
  }
}

// Cancel in the progress leaves the data, the history and the selection as
// they were before the command, also after answers that replaced some.
TEST(ReplaceCommand, CancelledProgressChangesNothing) {
  const int32_t size = 12 << 20;  // three stretches of the scan
  for (const bool prompted : {false, true}) {
    SCOPED_TRACE(prompted);
    TestHexEditor hex;
    hex.adoptZeroBuffer(size);
    hex.setSelStart({5, 0});
    hex.setSelEnd({7, 0});
    ChangeCounter changes(hex);
    int calls = 0;
    // Cancelling at the second progress call stops the run part-way; done must stay within
    // 0..total.
    QObject::connect(&hex, &HexView::progress, [&](qint64 done, qint64 total, bool* cancelOut) {
      bool& cancel = *cancelOut;
      EXPECT_GE(done, 0);
      EXPECT_LE(done, total);
      cancel = ++calls == 2;
    });
    // Every zero byte matches 00, so each one would grow to 11 22.
    SearchOptions options{esoNewSearch, esoEntireScope, esoReplaceAll, esoHexDigits};
    int asked = 0;
    if (prompted) {
      options.setFlag(esoPromptOnReplace);
      // The first two answers replace single occurrences before All takes over; the cancel must
      // take those back as well.
      QObject::connect(&hex, &HexView::replaceAsked,
                       [&](const std::string&, const std::string&, ReplaceAction* actionOut) {
                         *actionOut = ++asked < 3 ? eraYes : eraAll;
                       });
    }
    SearchRequest sd = record(options, "00", "11 22");
    ASSERT_TRUE(hex.replace(sd));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(asked, prompted ? 3 : 0);
    // A cancel is not an error: errorReason stays eseOk while data, history, modified state and
    // selection are as before.
    EXPECT_EQ(sd.errorReason, eseOk);
    EXPECT_EQ(hex.dataSize(), size);
    EXPECT_EQ(std::count(hex.buffer(), hex.buffer() + size, 0), size);
    EXPECT_FALSE(hex.canRun(HexCommand::Undo));
    EXPECT_FALSE(hex.modified());
    EXPECT_EQ(hex.selStart(), (HexPosition{5, 0}));
    EXPECT_EQ(hex.selEnd(), (HexPosition{7, 0}));
    if (prompted) {
      EXPECT_GT(changes.count, 0) << "the answered replacements were announced and taken back";
    }
  }
}

// A replace whose result would be larger than the editor allows is refused
// with nothing changed (a selected scope keeps the scan short).
TEST(ReplaceCommand, ReplacingBeyondTheLargestSizeChangesNothing) {
  TestHexEditor hex;
  // One byte below the limit any growth is too much: A -> AB twice under Replace All, or A -> ABC
  // once, each adds 2 bytes.
  hex.adoptZeroBuffer(HexMaxSize - 1);
  hex.document()->overwrite(100, "A");
  hex.document()->overwrite(150, "A");
  for (const bool all : {true, false}) {
    SCOPED_TRACE(all);
    hex.setSelStart({0, 0});
    hex.setSelEnd({200, 0});
    SearchOptions options{esoNewSearch, esoSelectedOnly, esoMatchCase};
    if (all) options.setFlag(esoReplaceAll);
    SearchRequest sd = record(options, "A", all ? "AB" : "ABC");
    // The refusal is thrown as PlatformError; the zero still at 101 shows nothing was inserted.
    EXPECT_THROW(hex.replace(sd), PlatformError);
    EXPECT_EQ(hex.dataSize(), HexMaxSize - 1);
    EXPECT_EQ(hex.byteAt(100), 'A');
    EXPECT_EQ(hex.byteAt(101), 0);
    EXPECT_FALSE(hex.canRun(HexCommand::Undo));
  }
}

// initSearchData resets every field set here: no error, the default option bits, an empty scope
// and empty texts.
TEST(SearchData, InitAndPackDigits) {
  SearchRequest sd;
  sd.errorReason = eseNotFound;
  sd.scopeStart = 3;
  sd.scopeEnd = 4;
  sd.textToFind = "x";
  sd.textToReplace = "y";
  initSearchData(sd);
  EXPECT_EQ(sd.errorReason, eseOk);
  EXPECT_EQ(sd.options.toInt(), 0x00A9u);
  EXPECT_EQ(sd.scopeStart, 0);
  EXPECT_EQ(sd.scopeEnd, 0);
  EXPECT_EQ(sd.textToFind, "");
  EXPECT_EQ(sd.textToReplace, "");

  // packDigits takes digit values 0..15, not characters: a lone digit is a whole byte, pairs make
  // bytes high half first, and an odd digit after pairs becomes a high half, so 0F 00 0A gives F0
  // A0.
  struct {
    std::string digits, bytes;
  } cases[] = {{"", ""},
               {"\x06", "\x06"},
               {"\x06\x01", "\x61"},
               {"\x06\x01\x06", std::string("\x61\x60", 2)},
               {std::string("\x0F\x00\x0A", 3), std::string("\xF0\xA0", 2)}};
  for (const auto& c : cases) EXPECT_EQ(packDigits(c.digits), c.bytes);
}

}  // namespace
