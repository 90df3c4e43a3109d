// The key map and keyboard routing, driven by Qt key events.

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "platform/Caret.h"
#include "support/TestEditor.h"

namespace {

// Records every command that the routing runs (bound keys through
// runCommand, typing through insertChar), with the value typed; commands
// that a command's body runs in turn are not its business.
class TRecordingEditor : public TTestHexEditor {
 public:
  using TTestHexEditor::TTestHexEditor;
  struct Call {
    HexCommand Command;
    int32_t Value;
  };
  std::vector<Call> Calls;

  bool runCommand(HexCommand Command) override {
    Calls.push_back({Command, -1});
    return TTestHexEditor::runCommand(Command);
  }
  bool insertChar(int Value) override {
    Calls.push_back({HexCommand::InsertChar, Value});
    return TTestHexEditor::insertChar(Value);
  }
  // The commands run since the last call.
  std::vector<HexCommand> Take() {
    std::vector<HexCommand> r;
    for (const Call& c : Calls) r.push_back(c.Command);
    Calls.clear();
    return r;
  }
  // The values typed since the last call.
  std::vector<int32_t> Typed() {
    std::vector<int32_t> r;
    for (const Call& c : Calls) {
      if (c.Command == HexCommand::InsertChar) r.push_back(c.Value);
    }
    Calls.clear();
    return r;
  }
};

using Cmds = std::vector<HexCommand>;

constexpr auto None = Qt::NoModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Alt = Qt::AltModifier;

struct Binding {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  HexCommand command;
};

// The default key map as a grid of key and modifiers.
const std::vector<Binding>& ExpectedBindings() {
  static const std::vector<Binding> b = {
      {Qt::Key_Left, None, HexCommand::Left}, {Qt::Key_Left, Shift, HexCommand::SelLeft}, {Qt::Key_Left, Ctrl, HexCommand::ScrollLeft},
      {Qt::Key_Left, Alt | Ctrl, HexCommand::PageLeft}, {Qt::Key_Left, Shift | Alt | Ctrl, HexCommand::SelPageLeft},
      {Qt::Key_Right, None, HexCommand::Right}, {Qt::Key_Right, Shift, HexCommand::SelRight}, {Qt::Key_Right, Ctrl, HexCommand::ScrollRight},
      {Qt::Key_Right, Alt | Ctrl, HexCommand::PageRight}, {Qt::Key_Right, Shift | Alt | Ctrl, HexCommand::SelPageRight},
      {Qt::Key_Up, None, HexCommand::Up}, {Qt::Key_Up, Shift, HexCommand::SelUp}, {Qt::Key_Up, Ctrl, HexCommand::ScrollUp},
      {Qt::Key_Down, None, HexCommand::Down}, {Qt::Key_Down, Shift, HexCommand::SelDown}, {Qt::Key_Down, Ctrl, HexCommand::ScrollDown},
      {Qt::Key_Home, None, HexCommand::LineStart}, {Qt::Key_Home, Shift, HexCommand::SelLineStart},
      {Qt::Key_Home, Ctrl, HexCommand::EditorTop}, {Qt::Key_Home, Shift | Ctrl, HexCommand::SelEditorTop},
      {Qt::Key_End, None, HexCommand::LineEnd}, {Qt::Key_End, Shift, HexCommand::SelLineEnd},
      {Qt::Key_End, Ctrl, HexCommand::EditorBottom}, {Qt::Key_End, Shift | Ctrl, HexCommand::SelEditorBottom},
      {Qt::Key_PageUp, None, HexCommand::PageUp}, {Qt::Key_PageUp, Shift, HexCommand::SelPageUp},
      {Qt::Key_PageUp, Ctrl, HexCommand::PageTop}, {Qt::Key_PageUp, Shift | Ctrl, HexCommand::SelPageTop},
      {Qt::Key_PageDown, None, HexCommand::PageDown}, {Qt::Key_PageDown, Shift, HexCommand::SelPageDown},
      {Qt::Key_PageDown, Ctrl, HexCommand::PageBottom}, {Qt::Key_PageDown, Shift | Ctrl, HexCommand::SelPageBottom},
      {Qt::Key_Return, None, HexCommand::Right}, {Qt::Key_Return, Ctrl, HexCommand::ScrollCenter},
      {Qt::Key_Backspace, None, HexCommand::DeleteLastChar}, {Qt::Key_Backspace, Shift, HexCommand::DeleteLastChar},
      {Qt::Key_Backspace, Alt, HexCommand::Undo}, {Qt::Key_Backspace, Shift | Alt, HexCommand::Redo},
      {Qt::Key_Insert, None, HexCommand::ToggleMode}, {Qt::Key_Insert, Shift, HexCommand::Paste}, {Qt::Key_Insert, Ctrl, HexCommand::Copy},
      {Qt::Key_Delete, None, HexCommand::DeleteChar}, {Qt::Key_Delete, Shift, HexCommand::Cut},
      {Qt::Key_A, Ctrl, HexCommand::SelectAll}, {Qt::Key_C, Ctrl, HexCommand::Copy}, {Qt::Key_V, Ctrl, HexCommand::Paste},
      {Qt::Key_X, Ctrl, HexCommand::Cut}, {Qt::Key_Y, Ctrl, HexCommand::DeleteLine}, {Qt::Key_Y, Shift | Ctrl, HexCommand::DeleteToLineEnd},
      {Qt::Key_Z, Ctrl, HexCommand::Undo}, {Qt::Key_Z, Shift | Ctrl, HexCommand::Redo},
      {Qt::Key_Tab, None, HexCommand::SwitchArea}, {Qt::Key_Tab, Shift, HexCommand::SwitchArea},
  };
  return b;
}

TEST(KeyMap, DefaultMapHas53DistinctBindings) {
  const TKHexEditorKeyMapping& map = DefaultKeyMapping();
  EXPECT_EQ(map.size(), 53u);
  EXPECT_EQ(ExpectedBindings().size(), 53u);
  std::set<int> seen;
  for (const TKHexEditorKeyBinding& b : map) {
    ASSERT_EQ(b.Keys.count(), 1) << b.Keys.toString().toStdString();
    EXPECT_TRUE(seen.insert(b.Keys[0].toCombined()).second) << b.Keys.toString().toStdString() << " bound twice";
  }
  TTestHexEditor hex;
  EXPECT_EQ(hex.KeyMapping(), map);
}

TEST(KeyMap, EveryBindingReachesItsCommandAndTypesNothing) {
  TRecordingEditor hex;
  ASSERT_TRUE(GiveFocus(&hex));
  for (const TKHexEditorArea area : {eaDigits, eaText}) {
    for (const Binding& b : ExpectedBindings()) {
      hex.SetState("00 11 |22 33");
      hex.SetEditArea(area);
      hex.Calls.clear();
      QTest::keyClick(&hex, b.key, b.modifiers);
      EXPECT_EQ(hex.Take(), Cmds{b.command}) << "key " << std::hex << b.key << " modifiers " << b.modifiers.toInt();
    }
  }
}

TEST(KeyMap, KeypadKeysActAsTheMainOnes) {
  TRecordingEditor hex;
  ASSERT_TRUE(GiveFocus(&hex));
  hex.SetState("00 11 |22 33");
  hex.Calls.clear();
  QTest::keyClick(&hex, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(&hex, Qt::Key_Left, Qt::KeypadModifier);
  QTest::keyClick(&hex, Qt::Key_Enter, Ctrl | Qt::KeypadModifier);
  QTest::keyClick(&hex, Qt::Key_Home, Shift | Qt::KeypadModifier);
  EXPECT_EQ(hex.Take(), (Cmds{HexCommand::Right, HexCommand::Left, HexCommand::ScrollCenter, HexCommand::SelLineStart}));
}

TEST(KeyMap, BoundKeyIsConsumedEvenWhenItsCommandIsDisabled) {
  TRecordingEditor hex;
  ASSERT_TRUE(GiveFocus(&hex));
  hex.SetEditArea(eaText);
  hex.SetState("00 11 |22");
  ASSERT_FALSE(hex.canRun(HexCommand::Undo));
  QTest::keyClick(&hex, 'z', Ctrl);
  ASSERT_EQ(hex.Calls.size(), 1u);
  EXPECT_EQ(hex.Calls[0].Command, HexCommand::Undo);
  EXPECT_EQ(hex.State(), ParseMarkup("00 11 |22"));
  EXPECT_FALSE(hex.States().testFlag(esIgnoreKeyPress)) << "the swallowed character cleared the flag";
}

TEST(KeyMap, CustomMapFirstBindingWins) {
  TRecordingEditor hex;
  ASSERT_TRUE(GiveFocus(&hex));
  hex.SetKeyMapping({{QKeySequence(Qt::Key_F2), HexCommand::EditorBottom},
                     {QKeySequence(Qt::Key_F2), HexCommand::EditorTop},
                     {QKeySequence(QKeyCombination(Ctrl | Shift, Qt::Key_Q)), HexCommand::SelectAll}});
  hex.SetState("00 |11 22");
  QTest::keyClick(&hex, Qt::Key_F2);
  QTest::keyClick(&hex, Qt::Key_Q, Ctrl | Shift);
  QTest::keyClick(&hex, Qt::Key_Left);  // no longer bound
  EXPECT_EQ(hex.Take(), (Cmds{HexCommand::EditorBottom, HexCommand::SelectAll}));
  // Writing the map stored a copy; the default map is untouched.
  EXPECT_EQ(DefaultKeyMapping().size(), 53u);
}

// ----------------------------------------------------------------- typing

TEST(Typing, CharactersByArea) {
  struct Case {
    const char* name;
    TKHexEditorArea area;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;  // a char or a Qt::Key
    std::vector<int32_t> typed;
  };
  const Case cases[] = {
      {"hex digits", eaDigits, {{'0', None}, {'9', None}, {'a', None}, {'F', Shift}, {'f', None}}, {0, 9, 10, 15, 15}},
      {"not a hex digit", eaDigits, {{'g', None}, {'G', Shift}, {' ', None}, {'-', None}}, {}},
      {"Ctrl+B in the digits", eaDigits, {{'b', Ctrl}}, {}},
      {"characters", eaText, {{'g', None}, {'G', Shift}, {' ', None}, {'~', Shift}}, {'g', 'G', ' ', '~'}},
      {"Ctrl+letter gives its control code", eaText, {{'b', Ctrl}, {'w', Ctrl | Shift}}, {2, 23}},
      {"Ctrl+[ and Ctrl+digit", eaText, {{'[', Ctrl}, {'5', Ctrl}}, {27}},
      {"Alt+letter types nothing", eaText, {{'b', Alt}}, {}},
      {"unbound Enter and Backspace type their codes", eaText, {{Qt::Key_Return, Shift}, {Qt::Key_Backspace, Ctrl}}, {13, 127}},
      {"Escape types nothing", eaText, {{Qt::Key_Escape, None}, {Qt::Key_Escape, Shift}}, {}},
      {"keys without a character", eaText, {{Qt::Key_Delete, Ctrl}, {Qt::Key_F5, None}, {Qt::Key_Home, Alt}}, {}},
      {"nothing in the address column", eaAddress, {{'a', None}, {'b', Ctrl}}, {}},
  };
  for (const Case& c : cases) {
    TRecordingEditor hex;
    ASSERT_TRUE(GiveFocus(&hex));
    hex.SetState("00 |11 22");
    if (c.area == eaAddress) {
      QPoint p{50, 5};
      ASSERT_TRUE(hex.gotoPoint(p));
    } else {
      hex.SetEditArea(c.area);
    }
    hex.Calls.clear();
    for (const auto& [key, modifiers] : c.keys) {
      if (key < 0x100) {
        QTest::keyClick(&hex, char(key), modifiers);
      } else {
        QTest::keyClick(&hex, Qt::Key(key), modifiers);
      }
    }
    EXPECT_EQ(hex.Typed(), c.typed) << c.name;
  }
}

TEST(Typing, Latin1AndBeyond) {
  TRecordingEditor hex;
  ASSERT_TRUE(GiveFocus(&hex));
  hex.SetEditArea(eaText);
  QTest::sendKeyEvent(QTest::Click, &hex, Qt::Key(0xE9), QStringLiteral("\u00E9"), None);
  QTest::sendKeyEvent(QTest::Click, &hex, Qt::Key_unknown, QStringLiteral("\u20AC"), None);
  EXPECT_EQ(hex.Typed(), (std::vector<int32_t>{0xE9}));
}

TEST(Typing, KeyPressStepSwallowsOneCharacterAfterABoundKey) {
  TRecordingEditor hex;
  hex.SetEditArea(eaText);
  hex.SetState("00 |11 22");
  EXPECT_TRUE(hex.KeyDown(Qt::Key_Right)) << "a bound key is consumed";
  char c = 'x';
  hex.KeyPress(c);
  hex.KeyPress(c);
  EXPECT_EQ(hex.Typed(), (std::vector<int32_t>{'x'}));

  EXPECT_FALSE(hex.KeyDown(Qt::Key_Escape)) << "an unbound Escape is not consumed";
  hex.KeyPress(c);
  EXPECT_TRUE(hex.Typed().empty());

  // Every key-down clears the flag, also one that types nothing.
  hex.KeyDown(Qt::Key_Right);
  hex.KeyDown(QKeyCombination(Shift, Qt::Key_Shift));
  hex.KeyPress(c);
  EXPECT_EQ(hex.Typed(), (std::vector<int32_t>{'x'}));
}

// ------------------------------------------------------ within a window

TEST(KeyRouting, BoundKeysWinOverTheWindowsShortcuts) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* hex = new TRecordingEditor(800, 400);
  layout->addWidget(hex);
  int undoShortcut = 0, boldShortcut = 0;
  auto* undo = new QAction(&window);
  undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  QObject::connect(undo, &QAction::triggered, [&] { ++undoShortcut; });
  auto* bold = new QAction(&window);
  bold->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  QObject::connect(bold, &QAction::triggered, [&] { ++boldShortcut; });
  auto* letter = new QAction(&window);
  letter->setShortcut(QKeySequence(Qt::Key_E));
  window.addActions({undo, bold, letter});
  window.show();
  ASSERT_TRUE(GiveFocus(hex));
  hex->SetEditArea(eaText);
  hex->Calls.clear();

  QTest::keyClick(hex, Qt::Key_Z, Ctrl);
  QTest::keyClick(hex, Qt::Key_E);
  QTest::keyClick(hex, Qt::Key_B, Ctrl);
  EXPECT_EQ(undoShortcut, 0);
  EXPECT_EQ(boldShortcut, 1) << "an unbound Ctrl+letter is left to the window";
  ASSERT_EQ(hex->Calls.size(), 2u);
  EXPECT_EQ(hex->Calls[0].Command, HexCommand::Undo);
  EXPECT_EQ(hex->Calls[1].Command, HexCommand::InsertChar);
  EXPECT_EQ(hex->Calls[1].Value, 'e') << "plain typing reaches the control";
}

TEST(KeyRouting, TabSwitchesTheColumnCtrlTabMovesTheFocusEscapeGoesToTheWindow) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* hex = new TRecordingEditor(800, 400);
  auto* next = new QLineEdit(&window);
  layout->addWidget(hex);
  layout->addWidget(next);
  window.show();
  ASSERT_TRUE(GiveFocus(hex));
  hex->SetEditArea(eaText);
  hex->Calls.clear();

  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
  QApplication::sendEvent(hex, &escape);
  EXPECT_FALSE(escape.isAccepted());
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(hex, &right);
  EXPECT_TRUE(right.isAccepted());

  // Shift+Tab arrives from X11 as Backtab.
  QTest::keyClick(hex, Qt::Key_Tab);
  EXPECT_EQ(hex->EditArea(), eaDigits);
  QTest::keyClick(hex, Qt::Key_Backtab, Shift);
  EXPECT_EQ(hex->EditArea(), eaText);
  EXPECT_TRUE(hex->hasFocus());
  EXPECT_EQ(hex->Take(), (Cmds{HexCommand::Right, HexCommand::SwitchArea, HexCommand::SwitchArea})) << "Tab types nothing";

  QTest::keyClick(hex, Qt::Key_Tab, Ctrl);
  EXPECT_TRUE(next->hasFocus());
  EXPECT_TRUE(hex->Take().empty());
  EXPECT_FALSE(hex->States().testFlag(esCaretCreated));
}

TEST(SwitchArea, KeepsTheCaretsByteAndBringsItIntoView) {
  TTestHexEditor hex(300, 400);  // 30 cells across: the text column lies right of the view
  hex.SetBytes(std::string(100, 'x'));
  hex.SetRawSelection({5, 1}, {5, 1});
  ASSERT_TRUE(hex.switchArea());
  EXPECT_EQ(hex.EditArea(), eaText);
  EXPECT_EQ(hex.SelEnd(), (TKHexEditorSelection{5, 0})) << "a lone caret starts on the high digit";
  EXPECT_TRUE(hex.CaretInView());
  EXPECT_GT(hex.LeftChar(), 0);
  ASSERT_TRUE(hex.switchArea());
  EXPECT_EQ(hex.EditArea(), eaDigits);
  EXPECT_TRUE(hex.CaretInView());

  // A selection stays as it was, digits included.
  hex.SetRawSelection({2, 1}, {7, 0});
  ASSERT_TRUE(hex.switchArea());
  EXPECT_EQ(hex.SelStart(), (TKHexEditorSelection{2, 1}));
  EXPECT_EQ(hex.SelEnd(), (TKHexEditorSelection{7, 0}));

  // From the address column the caret goes to the digits.
  hex.SetLeftChar(0);
  QPoint address{5, 5};
  ASSERT_TRUE(hex.gotoPoint(address));
  ASSERT_EQ(hex.EditArea(), eaAddress);
  ASSERT_TRUE(hex.switchArea());
  EXPECT_EQ(hex.EditArea(), eaDigits);
}

TEST(KeyRouting, InsertTogglesTheCaretShape) {
  TTestHexEditor hex;
  ASSERT_TRUE(GiveFocus(&hex));
  const int32_t thin = hex.Caret().Rect().Width();
  QTest::keyClick(&hex, Qt::Key_Insert);
  EXPECT_TRUE(hex.States().testFlag(esOverwrite));
  EXPECT_EQ(hex.Caret().Rect().Width(), hex.CharWidth());
  QTest::keyClick(&hex, Qt::Key_Insert);
  EXPECT_FALSE(hex.States().testFlag(esOverwrite));
  EXPECT_EQ(hex.Caret().Rect().Width(), thin);
  EXPECT_LT(thin, hex.CharWidth());
}

}  // namespace
