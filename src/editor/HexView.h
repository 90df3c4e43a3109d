#pragma once
// The hex view: a document's bytes shown as rows of address, hexadecimal
// digits and characters, with a caret and a selection, and the commands
// that edit, search, replace and move bytes through the clipboard.
//
// The class is declared here once; its implementation is split by concern
// into the HexView*.cpp files. Printing is the print library's
// (print/PrintJob.h).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QByteArrayView>
#include <QtCore/qxpfunctional.h>
#include <QStringList>

#include "editor/HexViewColors.h"
#include "editor/HexViewTypes.h"
#include "document/HexDocument.h"
#include "editor/RowGeometry.h"
#include "platform/Canvas.h"
#include "platform/Types.h"

class QKeyEvent;
class QTimer;
class ClipboardChange;
class Stream;
class Caret;

// Search record (editor/HexViewSearch.h).
struct SearchRequest;
class SearchPattern;

// What the row painter is asked to paint and where.
struct RowPaintData {
  Canvas* canvas = nullptr;
  Rect paintRect;
  int64_t topLine = 0;
  int64_t bottomLine = 0;
  int32_t leftChar = 0;
  int32_t charWidth = 0;
  int32_t lineHeight = 0;
  int32_t charExtra = 0;
  // Bytes per painted row; 0 for the editor's own lineSize. A printed page
  // may hold shorter rows than the screen.
  int32_t lineSize = 0;
  bool printing = false;
  bool printUnselected = false;
  bool printColors = false;
};

class HexView;

// A point in 64 bits, for positions far below the view in a large buffer.
struct Point64 {
  int64_t x = 0;
  int64_t y = 0;
};

// A view of a HexDocument: layout, caret, selection, painting and input.
// It makes a document of its own; setDocument shows another one, which any
// number of views can show at once.
class HexView : public QAbstractScrollArea, private HexCursorSource {
  Q_OBJECT

 public:
  // A copy larger than this asks first (largeCopyAsked).
  static constexpr qint64 largeCopySize = qint64(256) << 20;

  explicit HexView(QWidget* parent = nullptr);
  ~HexView() override;

  HexDocument* document() const { return m_document; }
  // Shows document (not owned; null for the view's own). The caret goes to
  // the start. A document deleted while shown gives way to the view's own.
  void setDocument(HexDocument* document);

  // ------------------------------------------------------------- properties
  Qt::CursorShape addressCursor() const { return m_addressCursor; }
  void setAddressCursor(Qt::CursorShape value);
  HexAddressMode addressMode() const { return m_addressMode; }
  void setAddressMode(HexAddressMode value);
  const std::string& addressPrefix() const { return m_addressPrefix; }
  void setAddressPrefix(const std::string& value);
  int32_t addressSize() const { return m_addressSize; }
  // The digits addresses are shown with: addressSize, or more where the
  // document's offsets need them.
  int32_t addressDigits() const;
  void setAddressSize(int32_t value);
  // A sunken frame around the control.
  bool hasFrame() const { return m_hasFrame; }
  void setFrame(bool value);
  int32_t charSpacing() const { return m_charSpacing; }
  void setCharSpacing(int32_t value);
  HexColors& colors() { return *m_colors; }
  void setColors(const HexColors& value);
  int32_t digitGrouping() const { return m_digitGrouping; }
  void setDigitGrouping(int32_t value);
  DisabledDrawStyle disabledDrawStyle() const { return m_disabledDrawStyle; }
  void setDisabledDrawStyle(DisabledDrawStyle value);
  DrawStyles drawStyles() const { return m_drawStyles; }
  void setDrawStyles(DrawStyles value);
  EditArea editArea() const { return m_editArea; }
  void setEditArea(EditArea value);
  int32_t lineHeightPercent() const { return m_lineHeightPercent; }
  void setLineHeightPercent(int32_t value);
  int32_t lineSize() const { return m_lineSize; }
  void setLineSize(int32_t value);
  HexOptions options() const { return m_options; }
  void setOptions(HexOptions value);
  bool readOnly() const { return m_states.testFlag(esReadOnly); }
  void setReadOnly(bool value);
  uint32_t scrollSpeed() const { return m_scrollSpeed; }
  void setScrollSpeed(uint32_t value);
  int32_t undoLimit() const { return m_document->undoLimit(); }
  void setUndoLimit(int32_t value) { m_document->setUndoLimit(value); }

  // The control's font; every change runs fontChange.
  Font& viewFont() { return m_font; }

  HexBuffer data() const { return {buffer(), dataSize()}; }
  void setData(const HexBuffer& value);
  const CharMapping& charMapping() const { return m_charMapping; }
  void setCharMapping(const CharMapping& value);
  const KeyMapping& keyMapping() const { return *m_keyMapping; }
  void setKeyMapping(const KeyMapping& value);
  HexPosition selStart() const { return m_selStart; }
  void setSelStart(HexPosition value);
  HexPosition selEnd() const { return m_selEnd; }
  void setSelEnd(HexPosition value);
  HexPosition selLength() const;
  HexPosition selLow() const;
  HexPosition selHigh() const;
  bool selAvail() const { return selLength().index > 0; }
  bool modified() const { return m_document->isModified(); }
  void setModified(bool value) { m_document->setModified(value); }

  // Read-only views of the state, for hosts and tests.
  const uint8_t* buffer() const { return m_document->data(); }
  uint8_t byteAt(int64_t index) const { return m_document->byteAt(index); }
  int64_t dataSize() const { return m_document->size(); }
  bool empty() const { return m_document->isEmpty(); }
  int64_t lineCount() const;
  int64_t topLine() const { return m_topLine; }
  int32_t leftChar() const { return m_leftChar; }
  int32_t charWidth() const { return m_charWidth; }
  int32_t lineHeight() const { return m_lineHeight; }
  int32_t charExtra() const { return m_charExtra; }
  int32_t separatorWidth() const { return m_separatorWidth; }
  HexStates states() const { return m_states; }
  UndoList& undoList() { return m_document->undoList(); }
  UndoList& redoList() { return m_document->redoList(); }
  QTimer* scrollTimer() const { return m_scrollTimer; }
  int32_t scrollDeltaX() const { return m_scrollDeltaX; }
  int64_t scrollDeltaY() const { return m_scrollDeltaY; }
  int32_t mouseWheelRemainder() const { return m_mouseWheelRemainder; }
  Caret& caret() { return *m_caret; }
  int32_t clientWidth() const;
  int32_t clientHeight() const;
  // The control's own visibility flag (true unless hidden explicitly).
  bool visibleFlag() const;

  // ------------------------------------------------------------- operations
  void assign(const HexView& source);
  void clear();
  void loadFromFile(const QString& fileName) { m_document->loadFromFile(fileName); }
  void openFile(const QString& fileName) { m_document->openFile(fileName); }
  void loadFromStream(Stream& stream) { m_document->loadFromStream(stream); }
  bool saveToFile(const QString& fileName, const WriteControl& control = {}) {
    return m_document->saveToFile(fileName, control);
  }
  void saveToStream(Stream& stream) { m_document->saveToStream(stream); }
  bool caretInView();
  // Puts the caret on the byte at index (clamped into the buffer) and
  // brings it into view; extend keeps the anchor, so that the selection
  // reaches from it to index.
  void moveCaretTo(int64_t index, bool extend);
  // Repaints the whole client area.
  void invalidate();

  virtual bool canScroll(HexCommand command);
  virtual void updateEditArea();
  virtual void fontChange();
  virtual int32_t pageWidthBytes();
  virtual void stepLeft();
  virtual void stepRight();
  virtual void paintLines(const RowPaintData& paintData);
  virtual void scrollTo(QPoint point, bool timed, bool forceHorz);
  virtual void updateCaret(bool recreate);
  virtual void updateCharMetrics();
  virtual void updateMouseCursor();
  // The same for a point the caller has already (a mouse move's position):
  // asking the window system where the pointer is costs a round trip.
  void updateMouseCursorAt(QPoint p);
  virtual void updateScrollRange();
  virtual void setSelEndFromPoint(QPoint point, bool clampToView);
  // The geometry of the editor's rows.
  virtual RowGeometry getLayout();
  // The geometry of a row of lineSize bytes (getLayout's for the editor's own).
  RowGeometry rowLayout(int32_t lineSize);
  // Rows of the layout: 0 when no column is shown.
  int64_t totalLines();
  virtual int32_t visibleLines();
  virtual int32_t visibleChars();
  virtual Rect getEditRect();
  virtual int32_t getMaxLeftChar(int32_t width);
  virtual int64_t getMaxTopLine(int64_t lines);
  virtual void pointToSel(QPoint point, bool outOfArea, HexPosition& sel, EditArea& area);
  virtual bool selValid(HexPosition sel, EditArea area);
  virtual QPoint selToPoint(HexPosition sel, EditArea area);
  virtual void clampSelection(HexPosition& sel, EditArea area);

  // selToPoint without the 32-bit limit; selToPoint clamps this.
  Point64 selToPoint64(HexPosition sel, EditArea area);

  // --------------------------------------------------------------- commands
  // Each runs whole or not at all (one that fails part way takes back what
  // it changed) and returns false when it is disabled or could not act.
  // extend keeps the anchor, so that the selection reaches to the caret.
  bool moveLeft(bool extend = false);
  bool moveRight(bool extend = false);
  bool moveUp(bool extend = false);
  bool moveDown(bool extend = false);
  bool moveToLineStart(bool extend = false);
  bool moveToLineEnd(bool extend = false);
  bool movePageUp(bool extend = false);
  bool movePageDown(bool extend = false);
  bool movePageLeft(bool extend = false);
  bool movePageRight(bool extend = false);
  bool moveToPageTop(bool extend = false);
  bool moveToPageBottom(bool extend = false);
  bool moveToStart(bool extend = false);
  bool moveToEnd(bool extend = false);
  // To the position under a client point; false off every column.
  bool gotoPoint(QPoint point, bool extend = false);
  bool scrollUp();
  bool scrollDown();
  bool scrollLeft();
  bool scrollRight();
  // Scrolls the caret to the middle of the view.
  bool scrollCenter();
  bool undo();
  bool redo();
  bool copy();
  bool cut();
  bool paste();
  // Types one value at the caret: a digit value (0..15) in the digit
  // column, a byte in the text column.
  virtual bool insertChar(int value);
  // Hexadecimal digits (blanks between them allowed) at the caret.
  bool insertDigits(QByteArrayView digits);
  bool insertBytes(QByteArrayView bytes);
  bool deleteLastChar();
  bool deleteChar();
  bool deleteToLineStart();
  bool deleteToLineEnd();
  bool deleteLine();
  bool selectAll();
  bool clearAll();
  // Deletes the selected bytes whole; clearSelection honours a selection
  // that starts or ends between a byte's digits.
  bool clearIndexSelection();
  bool clearSelection();
  // Searches (or replaces) as the record says and reports in it; calling
  // again with the same record searches on.
  bool find(SearchRequest& request);
  bool replace(SearchRequest& request);
  bool setOverwriteMode(bool overwrite);
  bool toggleOverwriteMode();
  bool switchArea();
  // Runs a command named by a table (a key binding); commands that take an
  // argument are not run this way and return false. Keys reach the editor
  // through this and insertChar.
  virtual bool runCommand(HexCommand command);
  bool canRun(HexCommand command);

  // ------------------------------------------------ view and editing steps
  void updateSelection(bool collapse, bool scrollIn);
  void scrollBy(int32_t deltaX, int64_t deltaY, bool refresh);
  // Scrolls by delta, or (with delta 0) as a bar's action asks.
  void modifyScrollBar(Qt::Orientation bar, QAbstractSlider::SliderAction Action, int64_t delta, bool refresh);
  void safeSetFocus();
  void scrollTimerTick();
  bool doMouseWheel(Qt::KeyboardModifiers modifiers, int wheelDelta);
  void insertBytes(int64_t at, const std::string& s, int64_t count);
  void insertByte(int64_t at, uint8_t B);
  void deleteBytes(int64_t at, int64_t count);
  void deleteByte(int64_t at);
  void overwriteByte(int64_t at, uint8_t B) { m_document->overwrite(at, QByteArrayView(&B, 1)); }
  // Runs the command bound to Key; true when one is (the key is consumed,
  // and the character it may type after it is swallowed).
  bool keyDown(QKeyCombination key);
  void keyPress(char& key);
  // Whether a key goes to the control before the window's shortcuts: the
  // keys the key map binds, and plain typing.
  bool claimsKey(const QKeyEvent* e) const;

 protected:
  // Qt event handlers; they translate into the steps above.
  bool event(QEvent* e) override;
  bool viewportEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

  // Where a command started: a command that fails goes back there.
  struct CommandStart {
    HexPosition selStart, selEnd;
    EditArea editArea;
    int64_t topLine;
    int32_t leftChar;
  };
  // The frame every command runs in: the enabled check, the undo records
  // held until the body has run (taken back when it throws), the caret
  // record of movements, one selectionChanged, the repaint decision. The
  // body gets the selected byte count from before it ran.
  bool runFramed(HexCommand command, qxp::function_ref<bool(int64_t sel)> body);
  // The part of the frame inside the undo hold.
  bool runInsideHold(HexCommand command, qxp::function_ref<bool(int64_t sel)> body);
  // Takes back from the buffer what a failed command changed (its records
  // wait in the undo list) and returns to where it started.
  void takeBackCommand(const CommandStart& start);
  // Selection, area and scroll position as they were at Start.
  void returnTo(const CommandStart& start);
  // A movement typed by its plain command; point is gotoPoint's.
  bool runMove(HexCommand plain, bool extend, QPoint point = {});
  // Bodies of the commands. sel is the byte part of the selection extent
  // taken before the body ran.
  bool cmdMove(HexCommand plain, bool collapse, QPoint point);
  void cmdScroll(HexCommand command);
  void cmdUndo();
  void cmdRedo();
  // An undo (or redo) step of the document: all its records, or none when
  // one fails.
  void runStep(bool redo);
  void cmdCopy(int64_t sel);
  // Fills Change with what a copy puts on the clipboard; false when there
  // is nothing to copy.
  bool prepareCopy(ClipboardChange& change, int64_t sel);
  // The bytes a copy of the selection names, and whether the user lets it go on.
  uint64_t copySize(int64_t sel) const;
  bool mayCopy(int64_t sel);
  void cmdCut(int64_t sel);
  void cmdPaste(int64_t sel);
  // What paste does with the bytes it read (Text: they came as text).
  void pasteText(int64_t sel, std::string& s, bool text);
  void cmdInsertChar(int64_t sel, int value);
  // Large texts come from the clipboard: they are read in place, never
  // copied or converted whole.
  bool cmdInsertDigits(int64_t sel, std::string_view T);
  // Take, when given, holds the bytes of S and becomes their undo record
  // instead of a copy (paste hands over what it read).
  bool cmdInsertString(int64_t sel, std::string_view s, std::string* take);
  void cmdDelete(HexCommand command, int64_t sel);
  void cmdSelectAll();
  void cmdClearAll();
  void cmdClearIndexSelection(int64_t sel);
  void cmdClearSelection(int64_t sel);
  bool cmdSearch(SearchRequest& data);
  bool cmdReplace(SearchRequest& data);
  // The engine under both: Replace selects replacing.
  bool searchAndReplace(SearchRequest& data, bool Replace);
  // The replacing part of a replace over the occurrences that start at
  // first .. last (backward: first down to last).
  // The first occurrence starting from..limit (backward: from down to
  // limit), or -1. Through a long range it goes a stretch at a time and
  // reports progress; cancelled tells whether it was stopped there.
  int64_t findReporting(const SearchPattern& pattern, int64_t from, int64_t limit, bool backward, bool& cancelled);
  void replaceOccurrences(SearchRequest& data, const std::string& Find, const SearchPattern& pattern,
                          const std::string& replacement, int64_t first, int64_t last);
  // Adds the one undo record of a run of Replace, holding the selection
  // from before it.
  void addReplaceRecord(HexPosition selStart, HexPosition selEnd);
  void cmdMode(HexCommand command);
  // The focus commands: the caret follows the focus.
  bool gotFocus();
  bool lostFocus();
  void cmdFocus();
  void cmdSwitchArea();
  // Emits selectionChanged when an end moved since it was last emitted.
  void notifySelection();

  // Where the selection is, for the records the document takes.
  HexCursor currentCursor() const override { return {m_selStart, m_selEnd, m_editArea}; }
  // The document's bytes changed: another view's edit moves the selection
  // with the bytes; the scroll range follows.
  void documentChanged(qint64 offset, qint64 removed, qint64 inserted);
  // The document's content was replaced.
  void documentReset();
  // The document shown was deleted.
  void documentDestroyed();
  // Shows Document, connected.
  void attach(HexDocument* document);
  // The frame from hasFrame, and what depends on the viewport's size.
  void applyFrameStyle();
  // Pushes the control's drop-target state to Qt.
  void updateDropTarget();
  // Keeps both selection ends valid for the edit area after it changed.
  void clampSelectionToArea();
  // Scroll toward a point given in 64 bits (see selToPoint64).
  void scrollToPoint64(Point64 point, bool timed, bool forceHorz);
  // A scroll-bar action of Qt as the scroll code of modifyScrollBar.
  void modifyScrollBarAction(Qt::Orientation bar, int Action);

  // ---------------------------------------------------------------- state
  HexDocument* m_document = nullptr;
  // The document the view made, until it shows another one.
  HexDocument* m_ownDocument = nullptr;
  HexPosition m_selStart;
  HexPosition m_selEnd;
  HexStates m_states;
  int64_t m_topLine = 0;
  int32_t m_leftChar = 0;
  int32_t m_charWidth = 6;
  int32_t m_lineHeight = 8;
  int32_t m_charExtra = 0;
  int32_t m_separatorWidth = 1;
  CharMapping m_charMapping;
  std::shared_ptr<const KeyMapping> m_keyMapping;
  std::unique_ptr<HexColors> m_colors;
  QTimer* m_scrollTimer = nullptr;
  int32_t m_scrollDeltaX = 0;
  int64_t m_scrollDeltaY = 0;
  int32_t m_mouseWheelRemainder = 0;
  std::unique_ptr<Caret> m_caret;
  Font m_font;

  Qt::CursorShape m_addressCursor = Qt::PointingHandCursor;
  HexAddressMode m_addressMode = eamHex;
  std::string m_addressPrefix = "0x";
  int32_t m_addressSize = 8;
  bool m_hasFrame = true;
  int32_t m_charSpacing = 0;
  int32_t m_digitGrouping = 2;
  DisabledDrawStyle m_disabledDrawStyle = eddFaded;
  DrawStyles m_drawStyles{edAddress, edDigits, edText, edInactiveCaret, edSeparators};
  EditArea m_editArea = eaDigits;
  int32_t m_lineHeightPercent = 130;
  int32_t m_lineSize = 16;
  HexOptions m_options{eoGroupUndo};
  uint32_t m_scrollSpeed = 100;
  // Keeps scroll-bar signals from feeding back while the range is set.
  bool m_updatingScrollBars = false;
  // Commands running (nested ones count); selectionChanged waits for the
  // outermost to end.
  int m_commandDepth = 0;
  // The ends selectionChanged last reported.
  HexPosition m_notifiedSelStart;
  HexPosition m_notifiedSelEnd;
  // While a failed command's changes are taken back, the buffer primitives
  // leave the view alone.
  bool m_takingBack = false;
  // The file under the content could not be read while painting, and the
  // user was told.
  bool m_readFailureShown = false;

 signals:
  // The bytes changed (editing, undo, loading; not a caret record).
  void changed();
  // Files were dropped at a client point (with eoDropFiles set).
  void filesDropped(QPoint pos, const QStringList& files);
  // The caret or the anchor moved (commands, the mouse, loading, editing).
  void selectionChanged();
  // The typing mode switched between insert and overwrite.
  void overwriteChanged(bool overwrite);
  // A replace with prompting (esoPromptOnReplace) asks, with the occurrence
  // selected, what to do with it: the connected slot sets *action (a
  // direct connection). Without a connection nothing is asked.
  void replaceAsked(const std::string& find, const std::string& replacement, ReplaceAction* action);
  // Before a copy or cut that puts more than largeCopySize bytes on the
  // clipboard (named by the bytes selected); clearing *proceed stops it
  // with nothing changed.
  void largeCopyAsked(qint64 bytes, bool* proceed);
  // How far a long search or Replace All is (done of total), often enough
  // to keep a window painted; setting *cancel stops it (a Replace All with
  // the data as it was before it).
  void progress(qint64 done, qint64 total, bool* cancel);
};
