// The search engine: options, range, record rewriting and search again.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "editor/KHexEditorSearch.h"
#include "support/TestEditor.h"

namespace {

using O = TKHexEditorSearchOptions;

TKHexEditorSearchData Record(O options, std::string find, std::string replace = "") {
  TKHexEditorSearchData sd;
  sd.Options = options;
  sd.TextToFind = std::move(find);
  sd.TextToReplace = std::move(replace);
  return sd;
}

struct SearchCase {
  const char* name;
  const char* before;
  O options;
  std::string find;
  const char* after;
  TKHexEditorSearchError error;
};

class Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Search, FindsTheOccurrence) {
  const SearchCase& c = GetParam();
  TTestHexEditor hex;
  hex.SetState(c.before);
  TKHexEditorSearchData sd = Record(c.options, c.find);
  EXPECT_TRUE(hex.ExecuteCommand(ecSearch, &sd));
  EXPECT_EQ(sd.ErrorReason, c.error);
  EXPECT_EQ(hex.State(), ParseMarkup(c.after));
  EXPECT_FALSE(sd.Options.Contains(esoNewSearch));
}

constexpr auto New = esoNewSearch;
constexpr auto All = esoEntireScope;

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
        SearchCase{"EntireScopeBackwardFromTheEnd", "[41] 42 41 42", O{New, All, esoBackward}, "A",
                   "41 42 [41] 42", eseOk},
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

TEST(SearchRecord, HexTextIsConvertedOnceAndSearchGoesOn) {
  TTestHexEditor hex;
  hex.SetState("|61 62 00 61 62 41 42");
  TKHexEditorSearchData sd = Record(O{esoNewSearch, esoEntireScope, esoHexDigits, esoPromptOnReplace}, "6162");
  ASSERT_TRUE(hex.ExecuteCommand(ecSearch, &sd));
  EXPECT_EQ(hex.State(), ParseMarkup("[61 62] 00 61 62 41 42"));
  EXPECT_EQ(sd.TextToFind, "ab");
  EXPECT_EQ(sd.Options, (O{esoEntireScope, esoHexConverted, esoPromptOnReplace}));

  // Again with the same record: the next occurrence, still exact.
  ASSERT_TRUE(hex.ExecuteCommand(ecSearch, &sd));
  EXPECT_EQ(sd.ErrorReason, eseOk);
  EXPECT_EQ(hex.State(), ParseMarkup("61 62 00 [61 62] 41 42"));
  ASSERT_TRUE(hex.ExecuteCommand(ecSearch, &sd));
  EXPECT_EQ(sd.ErrorReason, eseNotFound);
  EXPECT_EQ(hex.State(), ParseMarkup("61 62 00 [61 62] 41 42"));

  // A new search drops the conversion: the stored bytes are then text.
  sd.Options.Include(esoNewSearch);
  ASSERT_TRUE(hex.ExecuteCommand(ecSearch, &sd));
  EXPECT_EQ(sd.Options, (O{esoEntireScope, esoPromptOnReplace}));
  EXPECT_EQ(hex.State(), ParseMarkup("[61 62] 00 61 62 41 42"));
}

TEST(SearchRecord, FailedConversionKeepsTheText) {
  TTestHexEditor hex;
  hex.SetState("|41");
  TKHexEditorSearchData sd = Record(O{esoNewSearch, esoHexDigits, esoHexConverted}, "zz");
  ASSERT_TRUE(hex.ExecuteCommand(ecSearch, &sd));
  EXPECT_EQ(sd.ErrorReason, eseFindNotHex);
  EXPECT_EQ(sd.TextToFind, "zz");
  EXPECT_EQ(sd.Options, O{esoHexDigits});
}

TEST(SearchAgain, ForwardSkipsTheOccurrenceBackwardOverlapsIt) {
  TTestHexEditor hex;
  hex.SetState("|61 61 61 61");
  TKHexEditorSearchData sd = Record(O{esoNewSearch, esoEntireScope}, "aa");
  hex.ExecuteCommand(ecSearch, &sd);
  EXPECT_EQ(hex.State(), ParseMarkup("[61 61] 61 61"));
  hex.ExecuteCommand(ecSearch, &sd);
  EXPECT_EQ(hex.State(), ParseMarkup("61 61 [61 61]"));

  sd = Record(O{esoNewSearch, esoEntireScope, esoBackward}, "aa");
  hex.ExecuteCommand(ecSearch, &sd);
  EXPECT_EQ(hex.State(), ParseMarkup("61 61 [61 61]"));
  hex.ExecuteCommand(ecSearch, &sd);
  EXPECT_EQ(hex.State(), ParseMarkup("61 [61 61] 61"));
  hex.ExecuteCommand(ecSearch, &sd);
  EXPECT_EQ(hex.State(), ParseMarkup("[61 61] 61 61"));
  hex.ExecuteCommand(ecSearch, &sd);
  EXPECT_EQ(sd.ErrorReason, eseNotFound);
}

TEST(SearchAgain, SelectedOnlyKeepsItsScope) {
  TTestHexEditor hex;
  hex.SetState("41 [41 42 41 42 41] 41");
  TKHexEditorSearchData sd = Record(O{esoNewSearch, esoSelectedOnly}, "A");
  hex.ExecuteCommand(ecSearch, &sd);
  EXPECT_EQ(sd.ScopeStart, 1);
  EXPECT_EQ(sd.ScopeEnd, 6);
  EXPECT_EQ(hex.State(), ParseMarkup("41 [41] 42 41 42 41 41"));
  hex.ExecuteCommand(ecSearch, &sd);
  EXPECT_EQ(hex.State(), ParseMarkup("41 41 42 [41] 42 41 41"));
  hex.ExecuteCommand(ecSearch, &sd);
  EXPECT_EQ(hex.State(), ParseMarkup("41 41 42 41 42 [41] 41"));
  hex.ExecuteCommand(ecSearch, &sd);
  EXPECT_EQ(sd.ErrorReason, eseNotFound);
  EXPECT_EQ(sd.ScopeEnd, 6);

  // A scope from a stored record is clamped to the buffer.
  sd = Record(O{esoSelectedOnly, esoBackward}, "A");
  sd.ScopeStart = -5;
  sd.ScopeEnd = 100;
  hex.SetState("41 42 41|");
  hex.ExecuteCommand(ecSearch, &sd);
  EXPECT_EQ(sd.ScopeStart, 0);
  EXPECT_EQ(sd.ScopeEnd, 3);
  EXPECT_EQ(hex.State(), ParseMarkup("41 42 [41]"));
}

TEST(SearchCommand, NeedsARecordAndData) {
  TTestHexEditor hex;
  TKHexEditorSearchData sd = Record(O{esoNewSearch, esoEntireScope}, "A");
  EXPECT_FALSE(hex.ExecuteCommand(ecSearch, &sd));  // empty buffer
  EXPECT_TRUE(sd.Options.Contains(esoNewSearch));
  hex.SetState("|41");
  EXPECT_FALSE(hex.ExecuteCommand(ecSearch, nullptr));
  hex.SetReadOnly(true);
  EXPECT_TRUE(hex.ExecuteCommand(ecSearch, &sd));  // searching only reads
  EXPECT_EQ(hex.State(), ParseMarkup("[41]"));
}

// Without an edit area the selection ends are {-1, 0}; a search must not
// read before the buffer.
TEST(SearchCommand, NoEditArea) {
  TTestHexEditor hex;
  hex.SetBytes("AB");
  hex.SetDrawStyles({edAddress});
  ASSERT_EQ(hex.EditArea(), eaNone);
  for (O options : {O{esoNewSearch}, O{esoNewSearch, esoBackward}, O{esoNewSearch, esoSelectedOnly}}) {
    TKHexEditorSearchData sd = Record(options, "A");
    EXPECT_TRUE(hex.ExecuteCommand(ecSearch, &sd));
  }
}

// The command finds what a plain loop over the definition finds.
TEST(SearchCommand, MatchesTheDefinitionOnRandomBuffers) {
  std::mt19937 rng(99);
  const std::string alphabet = "aAbB@`\xC1\xE1";
  TTestHexEditor hex;
  for (int round = 0; round < 400; ++round) {
    std::string bytes(1 + rng() % 40, '\0');
    for (auto& c : bytes) c = alphabet[rng() % alphabet.size()];
    std::string find(1 + rng() % 3, '\0');
    for (auto& c : find) c = alphabet[rng() % alphabet.size()];
    const bool backward = rng() % 2, matchCase = rng() % 2;
    hex.SetBytes(bytes);
    const int32_t a = int32_t(rng() % (bytes.size() + 1)), b = int32_t(rng() % (bytes.size() + 1));
    hex.SetSelStart({a, 0});
    hex.SetSelEnd({b, 0});
    O options{esoNewSearch};
    if (backward) options.Include(esoBackward);
    if (matchCase) options.Include(esoMatchCase);
    TKHexEditorSearchData sd = Record(options, find);
    hex.ExecuteCommand(ecSearch, &sd);

    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
    auto matches = [&](int64_t p) {
      for (size_t i = 0; i < find.size(); ++i)
        if (matchCase ? bytes[size_t(p) + i] != find[i] : up(bytes[size_t(p) + i]) != up(find[i])) return false;
      return true;
    };
    const int64_t n = int64_t(bytes.size()), L = int64_t(find.size());
    int64_t expected = -1;
    if (!backward) {
      for (int64_t p = std::max(a, b); p <= n - L && expected < 0; ++p)
        if (matches(p)) expected = p;
    } else {
      for (int64_t p = std::min<int64_t>(std::min(a, b) - 1, n - L); p >= 0 && expected < 0; --p)
        if (matches(p)) expected = p;
    }
    if (expected < 0) {
      EXPECT_EQ(sd.ErrorReason, eseNotFound) << round;
      EXPECT_EQ(hex.SelStart(), (TKHexEditorSelection{a, 0})) << round;
    } else {
      EXPECT_EQ(sd.ErrorReason, eseOk) << round;
      EXPECT_EQ(hex.SelStart(), (TKHexEditorSelection{int32_t(expected), 0})) << round;
      EXPECT_EQ(hex.SelEnd(), (TKHexEditorSelection{int32_t(expected + L), 0})) << round;
    }
  }
}

struct ReplaceCase {
  const char* name;
  const char* before;
  O options;
  std::string find, replace;
  const char* after;
  TKHexEditorSearchError error;
};

class Replace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(Replace, ReplacesOccurrences) {
  const ReplaceCase& c = GetParam();
  TTestHexEditor hex;
  hex.SetState(c.before);
  TKHexEditorSearchData sd = Record(c.options, c.find, c.replace);
  EXPECT_TRUE(hex.ExecuteCommand(ecReplace, &sd));
  EXPECT_EQ(sd.ErrorReason, c.error);
  EXPECT_EQ(hex.State(), ParseMarkup(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Replace,
    ::testing::Values(
        ReplaceCase{"OneOccurrenceStandsSelected", "|61 62 61 62", O{New, All}, "ab", "X", "[58] 61 62", eseOk},
        ReplaceCase{"DeletingLeavesTheCaretInPlace", "|61 61 62 61 61", O{New, All}, "aa", "", "|62 61 61", eseOk},
        ReplaceCase{"AllInARangeFixedBeforehand", "|61 61 61 61", O{New, All, esoReplaceAll}, "a", "bb",
                    "62 62 [62 62] 61 61", eseOk},
        ReplaceCase{"AllBackward", "61 61 61 61|", O{New, esoBackward, esoReplaceAll}, "a", "bb",
                    "[62 62] 62 62 62 62 62 62", eseOk},
        ReplaceCase{"AllExaminesTheReplacement", "|61 62 62", O{New, All, esoReplaceAll}, "ab", "aab",
                    "61 [61 61 62] 62", eseOk},
        ReplaceCase{"AllFoldsCase", "|41 61 42", O{New, All, esoReplaceAll}, "a", "-", "2D [2D] 42", eseOk},
        ReplaceCase{"HexTexts", "|61 62 41 42", O{New, All, esoHexDigits, esoReplaceAll}, "6162", "ff",
                    "[FF] 41 42", eseOk},
        ReplaceCase{"HexReplaceNotDigits", "|61 62", O{New, All, esoHexDigits}, "6162", "fg", "|61 62",
                    eseReplaceNotHex},
        ReplaceCase{"HexFindNotDigits", "|61 62", O{New, All, esoHexDigits}, "ab!", "00", "|61 62", eseFindNotHex},
        ReplaceCase{"NotFound", "|61 62", O{New, All}, "c", "d", "|61 62", eseNotFound},
        ReplaceCase{"SelectedOnly", "61 [61 61] 61", O{New, esoSelectedOnly, esoReplaceAll}, "a", "b",
                    "61 62 [62] 61", eseOk}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceRecord, FailedReplaceConversionKeepsTheRecord) {
  TTestHexEditor hex;
  hex.SetState("|61 62");
  TKHexEditorSearchData sd = Record(O{esoNewSearch, esoHexDigits}, "61", "x");
  hex.ExecuteCommand(ecReplace, &sd);
  EXPECT_EQ(sd.ErrorReason, eseReplaceNotHex);
  EXPECT_EQ(sd.TextToFind, "61");
  EXPECT_EQ(sd.TextToReplace, "x");
  EXPECT_EQ(sd.Options, O{esoHexDigits});
}

TEST(ReplaceRecord, ReplaceAgainContinuesAfterTheReplacement) {
  TTestHexEditor hex;
  hex.SetState("|61 62 61 62");
  TKHexEditorSearchData sd = Record(O{esoNewSearch, esoEntireScope, esoHexDigits}, "61 62", "6162 63");
  hex.ExecuteCommand(ecReplace, &sd);
  EXPECT_EQ(hex.State(), ParseMarkup("[61 62 63] 61 62"));
  EXPECT_EQ(sd.TextToFind, "ab");
  EXPECT_EQ(sd.TextToReplace, "abc");
  EXPECT_EQ(sd.Options, (O{esoEntireScope, esoHexConverted}));
  hex.ExecuteCommand(ecReplace, &sd);
  EXPECT_EQ(hex.State(), ParseMarkup("61 62 63 [61 62 63]"));
  hex.ExecuteCommand(ecReplace, &sd);
  EXPECT_EQ(sd.ErrorReason, eseNotFound);
}

// The prompt's answers, in order, for a replace-all of "a" by "b" in
// "aaaa"; the handler also sees the occurrence selected.
TEST(ReplacePrompt, AnswersDecideEachOccurrence) {
  struct Case {
    std::vector<TKHexEditorReplaceAction> answers;
    const char* after;
    std::vector<TKHexEditorReplaceAction> incoming;
  } cases[] = {
      {{eraNo, eraYes, eraCancel}, "61 62 [61] 61", {eraYes, eraNo, eraYes}},
      {{eraYes, eraYes, eraYes, eraYes}, "62 62 62 [62]", {eraYes, eraYes, eraYes, eraYes}},
      {{eraCancel}, "[61] 61 61 61", {eraYes}},
      {{eraNo, eraNo, eraNo, eraNo}, "61 61 61 [61]", {eraYes, eraNo, eraNo, eraNo}},
  };
  for (const auto& c : cases) {
    TTestHexEditor hex;
    hex.SetState("|61 61 61 61");
    std::vector<TKHexEditorReplaceAction> incoming;
    std::vector<TKHexEditorSelection> shown;
    size_t call = 0;
    hex.OnReplaceText = [&](TKCustomHexEditor* sender, const std::string& find, const std::string& replace,
                            TKHexEditorReplaceAction& action) {
      EXPECT_EQ(sender, &hex);
      EXPECT_EQ(find, "a");
      EXPECT_EQ(replace, "b");
      incoming.push_back(action);
      shown.push_back(hex.SelStart());
      EXPECT_EQ(hex.SelEnd().Index, hex.SelStart().Index + 1);
      action = c.answers.at(call++);
    };
    TKHexEditorSearchData sd = Record(O{esoNewSearch, esoEntireScope, esoReplaceAll, esoPromptOnReplace}, "a", "b");
    hex.ExecuteCommand(ecReplace, &sd);
    EXPECT_EQ(sd.ErrorReason, eseOk);
    EXPECT_EQ(hex.State(), ParseMarkup(c.after));
    EXPECT_EQ(incoming, c.incoming);
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], (TKHexEditorSelection{int32_t(i), 0}));
  }
}

TEST(ReplacePrompt, AllTurnsOnReplaceAllAndKeepsAsking) {
  TTestHexEditor hex;
  hex.SetState("|00 61 62 61 62");
  std::vector<TKHexEditorReplaceAction> incoming;
  hex.OnReplaceText = [&](TKCustomHexEditor*, const std::string& find, const std::string& replace,
                          TKHexEditorReplaceAction& action) {
    // Digit texts reach the handler as the bytes they stand for.
    EXPECT_EQ(find, "ab");
    EXPECT_EQ(replace, std::string(1, '\0'));
    incoming.push_back(action);
    if (action == eraYes) action = eraAll;
  };
  TKHexEditorSearchData sd = Record(O{esoNewSearch, esoEntireScope, esoPromptOnReplace, esoHexDigits}, "6162", "00");
  hex.ExecuteCommand(ecReplace, &sd);
  EXPECT_EQ(incoming, (std::vector<TKHexEditorReplaceAction>{eraYes, eraAll}));
  EXPECT_TRUE(sd.Options.Contains(esoReplaceAll));
  EXPECT_EQ(hex.State(), ParseMarkup("00 00 [00]"));
}

TEST(ReplacePrompt, NoHandlerReplacesWithoutAsking) {
  TTestHexEditor hex;
  hex.SetState("|61 61");
  TKHexEditorSearchData sd = Record(O{esoNewSearch, esoEntireScope, esoPromptOnReplace, esoReplaceAll}, "a", "b");
  hex.ExecuteCommand(ecReplace, &sd);
  EXPECT_EQ(hex.Bytes(), "bb");
}

TEST(ReplaceCommand, ReadOnlyAndUndo) {
  TTestHexEditor hex;
  hex.SetState("|61 62 61 62 61");
  TKHexEditorSearchData sd = Record(O{esoNewSearch, esoEntireScope, esoReplaceAll}, "a", "xyz");
  hex.SetReadOnly(true);
  EXPECT_FALSE(hex.ExecuteCommand(ecReplace, &sd));
  EXPECT_EQ(hex.Bytes(), "ababa");
  hex.SetReadOnly(false);
  ASSERT_TRUE(hex.ExecuteCommand(ecReplace, &sd));
  // The last "a" moved past the range fixed at the start.
  EXPECT_EQ(hex.Bytes(), "xyzbxyzba");
  EXPECT_TRUE(hex.Modified());
  int undos = 0;
  while (hex.ExecuteCommand(ecUndo)) ++undos;
  EXPECT_GT(undos, 0);
  EXPECT_EQ(hex.Bytes(), "ababa");
}

// A replacement ends with a caret record that holds the replacement
// selected, so that undo and redo come back to it.
TEST(ReplaceCommand, EachReplacementEndsWithACaretRecord) {
  TTestHexEditor hex;
  hex.SetState("|00 61 62");
  TKHexEditorSearchData sd = Record(O{esoNewSearch, esoEntireScope}, "ab", "xyz");
  ASSERT_TRUE(hex.ExecuteCommand(ecReplace, &sd));
  const TKHexEditorChangeList& undo = hex.UndoList();
  ASSERT_GE(undo.Index(), 0);
  const TKHexEditorChangeItem& newest = undo.Item(undo.Index());
  EXPECT_EQ(newest.Reason, ecrCaretPos);
  EXPECT_EQ(newest.SelStart, (TKHexEditorSelection{1, 0}));
  EXPECT_EQ(newest.SelEnd, (TKHexEditorSelection{4, 0}));
}

TEST(SearchData, InitAndPackDigits) {
  TKHexEditorSearchData sd;
  sd.ErrorReason = eseNotFound;
  sd.ScopeStart = 3;
  sd.ScopeEnd = 4;
  sd.TextToFind = "x";
  sd.TextToReplace = "y";
  InitSearchData(sd);
  EXPECT_EQ(sd.ErrorReason, eseOk);
  EXPECT_EQ(sd.Options.ToBits(), 0x00A9u);
  EXPECT_EQ(sd.ScopeStart, 0);
  EXPECT_EQ(sd.ScopeEnd, 0);
  EXPECT_EQ(sd.TextToFind, "");
  EXPECT_EQ(sd.TextToReplace, "");

  struct {
    std::string digits, bytes;
  } cases[] = {{"", ""}, {"\x06", "\x06"}, {"\x06\x01", "\x61"}, {"\x06\x01\x06", std::string("\x61\x60", 2)},
               {std::string("\x0F\x00\x0A", 3), std::string("\xF0\xA0", 2)}};
  for (const auto& c : cases) EXPECT_EQ(PackDigits(c.digits), c.bytes);
}

}  // namespace
