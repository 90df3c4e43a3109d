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
class RecordingEditor : public TestHexEditor {
 public:
  using TestHexEditor::TestHexEditor;
  // One logged call: the command run and the typed value, which is -1 for commands reached through
  // runCommand.
  struct Call {
    HexCommand command;
    int32_t value;
  };
  // Tests clear this just before the key they check, so whatever setting up the state logged does
  // not count.
  std::vector<Call> calls;

  // Logs before forwarding, so a bound key is recorded even when its command cannot run;
  // BoundKeyIsConsumedEvenWhenItsCommandIsDisabled relies on that.
  bool runCommand(HexCommand command) override {
    calls.push_back({command, -1});
    return TestHexEditor::runCommand(command);
  }
  bool insertChar(int value) override {
    calls.push_back({HexCommand::InsertChar, value});
    return TestHexEditor::insertChar(value);
  }
  // The commands run since the last call.
  std::vector<HexCommand> take() {
    // Keeps typing entries too, in call order, so a key that ran its command and also typed shows
    // as two entries; the log is then emptied for the next call.
    std::vector<HexCommand> r;
    for (const Call& c : calls) r.push_back(c.command);
    calls.clear();
    return r;
  }
  // The values typed since the last call.
  std::vector<int32_t> typed() {
    std::vector<int32_t> r;
    for (const Call& c : calls) {
      // Only typing carries a value; command entries are skipped here yet still cleared below.
      if (c.command == HexCommand::InsertChar) r.push_back(c.value);
    }
    calls.clear();
    return r;
  }
};

using Cmds = std::vector<HexCommand>;

constexpr auto none = Qt::NoModifier;
constexpr auto shift = Qt::ShiftModifier;
constexpr auto ctrl = Qt::ControlModifier;
constexpr auto alt = Qt::AltModifier;

struct Binding {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  HexCommand command;
};

// The default key map as a grid of key and modifiers.
const std::vector<Binding>& expectedBindings() {
  // Built once and returned by reference. A command may sit on several keys, such as Copy on
  // Ctrl+C and Ctrl+Insert or SwitchArea on Tab and Shift+Tab.
  static const std::vector<Binding> b = {
      {Qt::Key_Left, none, HexCommand::Left},
      {Qt::Key_Left, shift, HexCommand::SelLeft},
      {Qt::Key_Left, ctrl, HexCommand::ScrollLeft},
      {Qt::Key_Left, alt | ctrl, HexCommand::PageLeft},
      {Qt::Key_Left, shift | alt | ctrl, HexCommand::SelPageLeft},
      {Qt::Key_Right, none, HexCommand::Right},
      {Qt::Key_Right, shift, HexCommand::SelRight},
      {Qt::Key_Right, ctrl, HexCommand::ScrollRight},
      {Qt::Key_Right, alt | ctrl, HexCommand::PageRight},
      {Qt::Key_Right, shift | alt | ctrl, HexCommand::SelPageRight},
      {Qt::Key_Up, none, HexCommand::Up},
      {Qt::Key_Up, shift, HexCommand::SelUp},
      {Qt::Key_Up, ctrl, HexCommand::ScrollUp},
      {Qt::Key_Down, none, HexCommand::Down},
      {Qt::Key_Down, shift, HexCommand::SelDown},
      {Qt::Key_Down, ctrl, HexCommand::ScrollDown},
      {Qt::Key_Home, none, HexCommand::LineStart},
      {Qt::Key_Home, shift, HexCommand::SelLineStart},
      {Qt::Key_Home, ctrl, HexCommand::EditorTop},
      {Qt::Key_Home, shift | ctrl, HexCommand::SelEditorTop},
      {Qt::Key_End, none, HexCommand::LineEnd},
      {Qt::Key_End, shift, HexCommand::SelLineEnd},
      {Qt::Key_End, ctrl, HexCommand::EditorBottom},
      {Qt::Key_End, shift | ctrl, HexCommand::SelEditorBottom},
      {Qt::Key_PageUp, none, HexCommand::PageUp},
      {Qt::Key_PageUp, shift, HexCommand::SelPageUp},
      {Qt::Key_PageUp, ctrl, HexCommand::PageTop},
      {Qt::Key_PageUp, shift | ctrl, HexCommand::SelPageTop},
      {Qt::Key_PageDown, none, HexCommand::PageDown},
      {Qt::Key_PageDown, shift, HexCommand::SelPageDown},
      {Qt::Key_PageDown, ctrl, HexCommand::PageBottom},
      {Qt::Key_PageDown, shift | ctrl, HexCommand::SelPageBottom},
      {Qt::Key_Return, none, HexCommand::Right},
      {Qt::Key_Return, ctrl, HexCommand::ScrollCenter},
      {Qt::Key_Backspace, none, HexCommand::DeleteLastChar},
      {Qt::Key_Backspace, shift, HexCommand::DeleteLastChar},
      {Qt::Key_Backspace, alt, HexCommand::Undo},
      {Qt::Key_Backspace, shift | alt, HexCommand::Redo},
      {Qt::Key_Insert, none, HexCommand::ToggleMode},
      {Qt::Key_Insert, shift, HexCommand::Paste},
      {Qt::Key_Insert, ctrl, HexCommand::Copy},
      {Qt::Key_Delete, none, HexCommand::DeleteChar},
      {Qt::Key_Delete, shift, HexCommand::Cut},
      {Qt::Key_A, ctrl, HexCommand::SelectAll},
      {Qt::Key_C, ctrl, HexCommand::Copy},
      {Qt::Key_V, ctrl, HexCommand::Paste},
      {Qt::Key_X, ctrl, HexCommand::Cut},
      {Qt::Key_Y, ctrl, HexCommand::DeleteLine},
      {Qt::Key_Y, shift | ctrl, HexCommand::DeleteToLineEnd},
      {Qt::Key_Z, ctrl, HexCommand::Undo},
      {Qt::Key_Z, shift | ctrl, HexCommand::Redo},
      {Qt::Key_Tab, none, HexCommand::SwitchArea},
      {Qt::Key_Tab, shift, HexCommand::SwitchArea},
  };
  return b;
}

// The map must hold 53 single-key bindings with no key and modifier pair twice, and a new editor
// must start with it; the next test checks what each row runs.
TEST(KeyMap, DefaultMapHas53DistinctBindings) {
  const KeyMapping& map = defaultKeyMapping();
  EXPECT_EQ(map.size(), 53u);
  EXPECT_EQ(expectedBindings().size(), 53u);
  std::set<int> seen;
  for (const KeyBinding& b : map) {
    // ASSERT ends the test before b.keys[0] is read for a binding that holds no key or a chord of
    // several.
    ASSERT_EQ(b.keys.count(), 1) << b.keys.toString().toStdString();
    // toCombined packs key and modifiers into one int, so a repeated combination makes insert
    // report false.
    EXPECT_TRUE(seen.insert(b.keys[0].toCombined()).second) << b.keys.toString().toStdString() << " bound twice";
  }
  TestHexEditor hex;
  EXPECT_EQ(hex.keyMapping(), map);
}

// Each row is pressed in the digit and in the text column and must log its command alone, so no
// character followed the bound key.
TEST(KeyMap, EveryBindingReachesItsCommandAndTypesNothing) {
  RecordingEditor hex;
  ASSERT_TRUE(giveFocus(&hex));
  for (const EditArea area : {eaDigits, eaText}) {
    for (const Binding& b : expectedBindings()) {
      // Reset on every row, since rows such as Cut, Undo or SwitchArea change the bytes, the
      // selection or the column.
      hex.setState("00 11 |22 33");
      hex.setEditArea(area);
      hex.calls.clear();
      QTest::keyClick(&hex, b.key, b.modifiers);
      EXPECT_EQ(hex.take(), Cmds{b.command}) << "key " << std::hex << b.key << " modifiers " << b.modifiers.toInt();
    }
  }
}

// The table binds only Key_Return and never the keypad flag, so these expectations need keypad
// Enter treated as Return and keypad keys matched without KeypadModifier.
TEST(KeyMap, KeypadKeysActAsTheMainOnes) {
  RecordingEditor hex;
  ASSERT_TRUE(giveFocus(&hex));
  hex.setState("00 11 |22 33");
  hex.calls.clear();
  QTest::keyClick(&hex, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(&hex, Qt::Key_Left, Qt::KeypadModifier);
  QTest::keyClick(&hex, Qt::Key_Enter, ctrl | Qt::KeypadModifier);
  QTest::keyClick(&hex, Qt::Key_Home, shift | Qt::KeypadModifier);
  EXPECT_EQ(hex.take(),
            (Cmds{HexCommand::Right, HexCommand::Left, HexCommand::ScrollCenter, HexCommand::SelLineStart}));
}

// Ctrl+Z in the text column still goes to Undo and is swallowed though Undo cannot run: one entry,
// no control code typed, bytes and selection unchanged.
TEST(KeyMap, BoundKeyIsConsumedEvenWhenItsCommandIsDisabled) {
  RecordingEditor hex;
  ASSERT_TRUE(giveFocus(&hex));
  hex.setEditArea(eaText);
  hex.setState("00 11 |22");
  ASSERT_FALSE(hex.canRun(HexCommand::Undo));
  QTest::keyClick(&hex, 'z', ctrl);
  // A second entry would be the InsertChar of the character sent along with the key.
  ASSERT_EQ(hex.calls.size(), 1u);
  EXPECT_EQ(hex.calls[0].command, HexCommand::Undo);
  EXPECT_EQ(hex.state(), parseMarkup("00 11 |22"));
  // Left set, the flag would also eat the next character the user types.
  EXPECT_FALSE(hex.states().testFlag(esIgnoreKeyPress)) << "the swallowed character cleared the flag";
}

// The new map replaces the default one: of the two F2 bindings the first, EditorBottom, runs, and
// Left, now unbound and without a character, does nothing.
TEST(KeyMap, CustomMapFirstBindingWins) {
  RecordingEditor hex;
  ASSERT_TRUE(giveFocus(&hex));
  hex.setKeyMapping({{QKeySequence(Qt::Key_F2), HexCommand::EditorBottom},
                     {QKeySequence(Qt::Key_F2), HexCommand::EditorTop},
                     {QKeySequence(QKeyCombination(ctrl | shift, Qt::Key_Q)), HexCommand::SelectAll}});
  hex.setState("00 |11 22");
  QTest::keyClick(&hex, Qt::Key_F2);
  QTest::keyClick(&hex, Qt::Key_Q, ctrl | shift);
  QTest::keyClick(&hex, Qt::Key_Left);  // no longer bound
  EXPECT_EQ(hex.take(), (Cmds{HexCommand::EditorBottom, HexCommand::SelectAll}));
  // Writing the map stored a copy; the default map is untouched.
  EXPECT_EQ(defaultKeyMapping().size(), 53u);
}

// ----------------------------------------------------------------- typing

TEST(Typing, CharactersByArea) {
  // One scenario: the column, the keys pressed in order and the values expected at insertChar.
  struct Case {
    const char* name;
    EditArea area;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;  // a char or a Qt::Key
    std::vector<int32_t> typed;
  };
  // Digits type only hex digits, as their value ('F' gives 15). Text types a character's code;
  // Ctrl+letter gives the letter's place in the alphabet (b 2, w 23) and Ctrl+[ 27, while Ctrl+5
  // and Alt+letter give nothing. Shift+Return and Ctrl+Backspace are unbound, so they type 13 and
  // 127.
  const Case cases[] = {
      {"hex digits", eaDigits, {{'0', none}, {'9', none}, {'a', none}, {'F', shift}, {'f', none}}, {0, 9, 10, 15, 15}},
      {"not a hex digit", eaDigits, {{'g', none}, {'G', shift}, {' ', none}, {'-', none}}, {}},
      {"Ctrl+B in the digits", eaDigits, {{'b', ctrl}}, {}},
      {"characters", eaText, {{'g', none}, {'G', shift}, {' ', none}, {'~', shift}}, {'g', 'G', ' ', '~'}},
      {"Ctrl+letter gives its control code", eaText, {{'b', ctrl}, {'w', ctrl | shift}}, {2, 23}},
      {"Ctrl+[ and Ctrl+digit", eaText, {{'[', ctrl}, {'5', ctrl}}, {27}},
      {"Alt+letter types nothing", eaText, {{'b', alt}}, {}},
      {"unbound Enter and Backspace type their codes",
       eaText,
       {{Qt::Key_Return, shift}, {Qt::Key_Backspace, ctrl}},
       {13, 127}},
      {"Escape types nothing", eaText, {{Qt::Key_Escape, none}, {Qt::Key_Escape, shift}}, {}},
      {"keys without a character", eaText, {{Qt::Key_Delete, ctrl}, {Qt::Key_F5, none}, {Qt::Key_Home, alt}}, {}},
      {"nothing in the address column", eaAddress, {{'a', none}, {'b', ctrl}}, {}},
  };
  for (const Case& c : cases) {
    RecordingEditor hex;
    ASSERT_TRUE(giveFocus(&hex));
    hex.setState("00 |11 22");
    // The address column is entered by a click: the PointToSelClicks cases place x 105 in it and x
    // 110 in the digits.
    if (c.area == eaAddress) {
      QPoint p{50, 5};
      ASSERT_TRUE(hex.gotoPoint(p));
    } else {
      hex.setEditArea(c.area);
    }
    hex.calls.clear();
    for (const auto& [key, modifiers] : c.keys) {
      // Values below 0x100 are clicked as char so QTest also sends their text; Qt::Key codes such
      // as Return or F5 lie above that range.
      if (key < 0x100) {
        QTest::keyClick(&hex, char(key), modifiers);
      } else {
        QTest::keyClick(&hex, Qt::Key(key), modifiers);
      }
    }
    EXPECT_EQ(hex.typed(), c.typed) << c.name;
  }
}

// The Latin-1 character types its code 0xE9; the one above 0xFF types nothing.
TEST(Typing, Latin1AndBeyond) {
  RecordingEditor hex;
  ASSERT_TRUE(giveFocus(&hex));
  hex.setEditArea(eaText);
  QTest::sendKeyEvent(QTest::Click, &hex, Qt::Key(0xE9), QStringLiteral("\u00E9"), none);
  QTest::sendKeyEvent(QTest::Click, &hex, Qt::Key_unknown, QStringLiteral("\u20AC"), none);
  EXPECT_EQ(hex.typed(), (std::vector<int32_t>{0xE9}));
}

// Drives the two steps of a key without focus or Qt events: keyDown tells whether the key was
// consumed, keyPress brings its character. After the consumed Right only the second 'x' is typed.
TEST(Typing, KeyPressStepSwallowsOneCharacterAfterABoundKey) {
  RecordingEditor hex;
  hex.setEditArea(eaText);
  hex.setState("00 |11 22");
  EXPECT_TRUE(hex.keyDown(Qt::Key_Right)) << "a bound key is consumed";
  char c = 'x';
  hex.keyPress(c);
  hex.keyPress(c);
  EXPECT_EQ(hex.typed(), (std::vector<int32_t>{'x'}));

  // After an unbound Escape the next character press is expected to type nothing as well.
  EXPECT_FALSE(hex.keyDown(Qt::Key_Escape)) << "an unbound Escape is not consumed";
  hex.keyPress(c);
  EXPECT_TRUE(hex.typed().empty());

  // Every key-down clears the flag, also one that types nothing.
  hex.keyDown(Qt::Key_Right);
  // The Shift key's own key-down types nothing yet clears the flag left by Right, so the following
  // press types.
  hex.keyDown(QKeyCombination(shift, Qt::Key_Shift));
  hex.keyPress(c);
  EXPECT_EQ(hex.typed(), (std::vector<int32_t>{'x'}));
}

// ------------------------------------------------------ within a window

TEST(KeyRouting, BoundKeysWinOverTheWindowsShortcuts) {
  // The layout reparents the editor into window and the actions have window as parent, so all are
  // freed with window at the end of the test.
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* hex = new RecordingEditor(800, 400);
  layout->addWidget(hex);
  int undoShortcut = 0, boldShortcut = 0;
  auto* undo = new QAction(&window);
  // Ctrl+Z is also an editor binding (Undo); Ctrl+B is not bound there; E is a plain letter the
  // text column types.
  undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  QObject::connect(undo, &QAction::triggered, [&] { ++undoShortcut; });
  auto* bold = new QAction(&window);
  bold->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  QObject::connect(bold, &QAction::triggered, [&] { ++boldShortcut; });
  auto* letter = new QAction(&window);
  letter->setShortcut(QKeySequence(Qt::Key_E));
  // With QAction's default window shortcut context these shortcuts apply anywhere in window, the
  // editor included.
  window.addActions({undo, bold, letter});
  window.show();
  ASSERT_TRUE(giveFocus(hex));
  hex->setEditArea(eaText);
  hex->calls.clear();

  // Ctrl+Z reaches the editor's Undo instead of the window's action, E is typed rather than taken
  // by the letter action, and Ctrl+B, unbound, goes to the window and is never typed.
  QTest::keyClick(hex, Qt::Key_Z, ctrl);
  QTest::keyClick(hex, Qt::Key_E);
  QTest::keyClick(hex, Qt::Key_B, ctrl);
  EXPECT_EQ(undoShortcut, 0);
  EXPECT_EQ(boldShortcut, 1) << "an unbound Ctrl+letter is left to the window";
  ASSERT_EQ(hex->calls.size(), 2u);
  EXPECT_EQ(hex->calls[0].command, HexCommand::Undo);
  EXPECT_EQ(hex->calls[1].command, HexCommand::InsertChar);
  EXPECT_EQ(hex->calls[1].value, 'e') << "plain typing reaches the control";
}

TEST(KeyRouting, TabSwitchesTheColumnCtrlTabMovesTheFocusEscapeGoesToTheWindow) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* hex = new RecordingEditor(800, 400);
  auto* next = new QLineEdit(&window);
  layout->addWidget(hex);
  layout->addWidget(next);
  window.show();
  ASSERT_TRUE(giveFocus(hex));
  hex->setEditArea(eaText);
  hex->calls.clear();

  // sendEvent is used so the same event object can be checked afterwards: Escape is left
  // unaccepted for the window, the bound Right is accepted.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
  QApplication::sendEvent(hex, &escape);
  EXPECT_FALSE(escape.isAccepted());
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(hex, &right);
  EXPECT_TRUE(right.isAccepted());

  // Shift+Tab arrives from X11 as Backtab.
  QTest::keyClick(hex, Qt::Key_Tab);
  // Tab from the text column switches to the digits, Backtab switches back, and the focus stays in
  // the editor.
  EXPECT_EQ(hex->editArea(), eaDigits);
  QTest::keyClick(hex, Qt::Key_Backtab, shift);
  EXPECT_EQ(hex->editArea(), eaText);
  EXPECT_TRUE(hex->hasFocus());
  // Right from the event above, then one SwitchArea for each Tab.
  EXPECT_EQ(hex->take(), (Cmds{HexCommand::Right, HexCommand::SwitchArea, HexCommand::SwitchArea}))
      << "Tab types nothing";

  // Ctrl+Tab is no binding: the focus moves to the line edit, the editor logs nothing and, having
  // lost the focus, is expected to hold no caret.
  QTest::keyClick(hex, Qt::Key_Tab, ctrl);
  EXPECT_TRUE(next->hasFocus());
  EXPECT_TRUE(hex->take().empty());
  EXPECT_FALSE(hex->states().testFlag(esCaretCreated));
}

// 30 cells of 10 pixels leave the text column, cells 53 to 68, out of view at leftChar 0; the
// caret starts on byte 5's low digit.
TEST(SwitchArea, KeepsTheCaretsByteAndBringsItIntoView) {
  TestHexEditor hex(300, 400);  // 30 cells across: the text column lies right of the view
  hex.setBytes(std::string(100, 'x'));
  hex.setRawSelection({5, 1}, {5, 1});
  ASSERT_TRUE(hex.switchArea());
  EXPECT_EQ(hex.editArea(), eaText);
  EXPECT_EQ(hex.selEnd(), (HexPosition{5, 0})) << "a lone caret starts on the high digit";
  EXPECT_TRUE(hex.caretInView());
  EXPECT_GT(hex.leftChar(), 0);
  ASSERT_TRUE(hex.switchArea());
  EXPECT_EQ(hex.editArea(), eaDigits);
  EXPECT_TRUE(hex.caretInView());

  // A selection stays as it was, digits included.
  hex.setRawSelection({2, 1}, {7, 0});
  ASSERT_TRUE(hex.switchArea());
  EXPECT_EQ(hex.selStart(), (HexPosition{2, 1}));
  EXPECT_EQ(hex.selEnd(), (HexPosition{7, 0}));

  // From the address column the caret goes to the digits.
  hex.setLeftChar(0);
  QPoint address{5, 5};
  ASSERT_TRUE(hex.gotoPoint(address));
  ASSERT_EQ(hex.editArea(), eaAddress);
  ASSERT_TRUE(hex.switchArea());
  EXPECT_EQ(hex.editArea(), eaDigits);
}

// Overwrite mode gives a caret one character cell wide, insert mode a thinner one; the first click
// starts from insert mode.
TEST(KeyRouting, InsertTogglesTheCaretShape) {
  TestHexEditor hex;
  ASSERT_TRUE(giveFocus(&hex));
  const int32_t thin = hex.caret().rect().width();
  QTest::keyClick(&hex, Qt::Key_Insert);
  EXPECT_TRUE(hex.states().testFlag(esOverwrite));
  EXPECT_EQ(hex.caret().rect().width(), hex.charWidth());
  QTest::keyClick(&hex, Qt::Key_Insert);
  EXPECT_FALSE(hex.states().testFlag(esOverwrite));
  EXPECT_EQ(hex.caret().rect().width(), thin);
  EXPECT_LT(thin, hex.charWidth());
}

}  // namespace
