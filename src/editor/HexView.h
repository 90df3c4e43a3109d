#pragma once
// The hex view: a document's bytes shown as rows of address, hexadecimal
// digits and characters, with a caret and a selection, and the commands
// that edit, search, replace and move bytes through the clipboard.
//
// The class is declared here once; its implementation is split by concern
// into the HexView*.cpp files. Printing is the print library's
// (print/PrintJob.h).

#include <cstdint>
#include <functional>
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
class TClipboardChange;
class TStream;
class TCaret;

// Search record (editor/HexViewSearch.h).
struct TKHexEditorSearchData;
class TKHexEditorPattern;

// What the row painter is asked to paint and where.
struct TKHexEditorPaintData {
  TCanvas* Canvas = nullptr;
  TRect PaintRect;
  int32_t TopLine = 0;
  int32_t BottomLine = 0;
  int32_t LeftChar = 0;
  int32_t CharWidth = 0;
  int32_t LineHeight = 0;
  int32_t CharExtra = 0;
  // Bytes per painted row; 0 for the editor's own LineSize. A printed page
  // may hold shorter rows than the screen.
  int32_t LineSize = 0;
  bool Printing = false;
  bool PrintUnselected = false;
  bool PrintColors = false;
};

class HexView;


// A point in 64 bits, for positions far below the view in a large buffer.
struct TPoint64 {
  int64_t X = 0;
  int64_t Y = 0;
};

// A view of a HexDocument: layout, caret, selection, painting and input.
// It makes a document of its own; setDocument shows another one, which any
// number of views can show at once.
class HexView : public QAbstractScrollArea, private HexCursorSource {
  Q_OBJECT

 public:
  explicit HexView(QWidget* parent = nullptr);
  ~HexView() override;

  HexDocument* document() const { return m_document; }
  // Shows document (not owned; it must outlive the view or be set apart
  // first). The caret goes to the start.
  void setDocument(HexDocument* document);

  // ------------------------------------------------------------- properties
  Qt::CursorShape AddressCursor() const { return FAddressCursor; }
  void SetAddressCursor(Qt::CursorShape Value);
  TKHexEditorAddressMode AddressMode() const { return FAddressMode; }
  void SetAddressMode(TKHexEditorAddressMode Value);
  const std::string& AddressPrefix() const { return FAddressPrefix; }
  void SetAddressPrefix(const std::string& Value);
  int32_t AddressSize() const { return FAddressSize; }
  void SetAddressSize(int32_t Value);
  // A sunken frame around the control.
  bool HasFrame() const { return FHasFrame; }
  void SetFrame(bool Value);
  int32_t CharSpacing() const { return FCharSpacing; }
  void SetCharSpacing(int32_t Value);
  TKHexEditorColors& Colors() { return *FColors; }
  void SetColors(const TKHexEditorColors& Value);
  int32_t DigitGrouping() const { return FDigitGrouping; }
  void SetDigitGrouping(int32_t Value);
  TKHexEditorDisabledDrawStyle DisabledDrawStyle() const { return FDisabledDrawStyle; }
  void SetDisabledDrawStyle(TKHexEditorDisabledDrawStyle Value);
  TKHexEditorDrawStyles DrawStyles() const { return FDrawStyles; }
  void SetDrawStyles(TKHexEditorDrawStyles Value);
  TKHexEditorArea EditArea() const { return FEditArea; }
  void SetEditArea(TKHexEditorArea Value);
  int32_t LineHeightPercent() const { return FLineHeightPercent; }
  void SetLineHeightPercent(int32_t Value);
  int32_t LineSize() const { return FLineSize; }
  void SetLineSize(int32_t Value);
  TKHexEditorOptions Options() const { return FOptions; }
  void SetOptions(TKHexEditorOptions Value);
  bool ReadOnly() const { return FStates.testFlag(esReadOnly); }
  void SetReadOnly(bool Value);
  uint32_t ScrollSpeed() const { return FScrollSpeed; }
  void SetScrollSpeed(uint32_t Value);
  int32_t UndoLimit() const { return m_document->undoLimit(); }
  void SetUndoLimit(int32_t Value) { m_document->setUndoLimit(Value); }

  // The control's font; every change runs FontChange.
  TFont& Font() { return FFont; }

  TKHexEditorBuffer Data() const { return {Buffer(), Size()}; }
  void SetData(const TKHexEditorBuffer& Value);
  const TKHexEditorCharMapping& CharMapping() const { return FCharMapping; }
  void SetCharMapping(const TKHexEditorCharMapping& Value);
  const TKHexEditorKeyMapping& KeyMapping() const { return *FKeyMapping; }
  void SetKeyMapping(const TKHexEditorKeyMapping& Value);
  TKHexEditorSelection SelStart() const { return FSelStart; }
  void SetSelStart(TKHexEditorSelection Value);
  TKHexEditorSelection SelEnd() const { return FSelEnd; }
  void SetSelEnd(TKHexEditorSelection Value);
  TKHexEditorSelection SelLength() const;
  TKHexEditorSelection SelLow() const;
  TKHexEditorSelection SelHigh() const;
  bool SelAvail() const { return SelLength().Index > 0; }
  bool Modified() const { return m_document->isModified(); }
  void SetModified(bool Value) { m_document->setModified(Value); }

  // Read-only views of the state, for hosts and tests.
  const uint8_t* Buffer() const { return m_document->data(); }
  int32_t Size() const { return int32_t(m_document->size()); }
  bool Empty() const { return m_document->isEmpty(); }
  int32_t LineCount() const;
  int32_t TopLine() const { return FTopLine; }
  int32_t LeftChar() const { return FLeftChar; }
  int32_t CharWidth() const { return FCharWidth; }
  int32_t LineHeight() const { return FLineHeight; }
  int32_t CharExtra() const { return FCharExtra; }
  int32_t SeparatorWidth() const { return FSeparatorWidth; }
  TKHexEditorStates States() const { return FStates; }
  TKHexEditorChangeList& UndoList() { return m_document->undoList(); }
  TKHexEditorChangeList& RedoList() { return m_document->redoList(); }
  QTimer* ScrollTimer() const { return FScrollTimer; }
  int32_t ScrollDeltaX() const { return FScrollDeltaX; }
  int32_t ScrollDeltaY() const { return FScrollDeltaY; }
  int32_t MouseWheelRemainder() const { return FMouseWheelRemainder; }
  TCaret& Caret() { return *FCaret; }
  int32_t ClientWidth() const;
  int32_t ClientHeight() const;
  // The control's own visibility flag (true unless hidden explicitly).
  bool VisibleFlag() const;

  // ------------------------------------------------------------- operations
  void Assign(const HexView& Source);
  void Clear();
  void LoadFromFile(const QString& FileName) { m_document->loadFromFile(FileName); }
  void LoadFromStream(TStream& Stream) { m_document->loadFromStream(Stream); }
  void SaveToFile(const QString& FileName) { m_document->saveToFile(FileName); }
  void SaveToStream(TStream& Stream) { m_document->saveToStream(Stream); }
  bool CaretInView();
  // Puts the caret on the byte at Index (clamped into the buffer) and
  // brings it into view; Extend keeps the anchor, so that the selection
  // reaches from it to Index.
  void MoveCaretTo(int32_t Index, bool Extend);
  // Repaints the whole client area.
  void Invalidate();

  virtual bool CanScroll(HexCommand Command);
  virtual void UpdateEditArea();
  virtual void FontChange();
  virtual int32_t PageWidthBytes();
  virtual void MoveLeft();
  virtual void MoveRight();
  virtual void PaintLines(const TKHexEditorPaintData& PaintData);
  virtual void ScrollTo(QPoint Point, bool Timed, bool ForceHorz);
  virtual void UpdateCaret(bool Recreate);
  virtual void UpdateCharMetrics();
  virtual void UpdateMouseCursor();
  // The same for a point the caller has already (a mouse move's position):
  // asking the window system where the pointer is costs a round trip.
  void UpdateMouseCursorAt(QPoint P);
  virtual void UpdateScrollRange();
  virtual void SetSelEndFromPoint(QPoint Point, bool ClampToView);
  // The geometry of the editor's rows.
  virtual RowGeometry GetLayout();
  // The geometry of a row of LineSize bytes (GetLayout's for the editor's own).
  RowGeometry RowLayout(int32_t LineSize);
  // Rows of the layout: 0 when no column is shown.
  int32_t TotalLines();
  virtual int32_t VisibleLines();
  virtual int32_t VisibleChars();
  virtual TRect GetEditRect();
  virtual int32_t GetMaxLeftChar(int32_t Width);
  virtual int32_t GetMaxTopLine(int32_t Lines);
  virtual void PointToSel(QPoint Point, bool OutOfArea, TKHexEditorSelection& Sel, TKHexEditorArea& Area);
  virtual bool SelValid(TKHexEditorSelection Sel, TKHexEditorArea Area);
  virtual QPoint SelToPoint(TKHexEditorSelection Sel, TKHexEditorArea Area);
  virtual void ClampSelection(TKHexEditorSelection& Sel, TKHexEditorArea Area);

  // SelToPoint without the 32-bit limit; SelToPoint clamps this.
  TPoint64 SelToPoint64(TKHexEditorSelection Sel, TKHexEditorArea Area);

  // --------------------------------------------------------------- commands
  // Each runs whole or not at all (one that fails part way takes back what
  // it changed) and returns false when it is disabled or could not act.
  // Extend keeps the anchor, so that the selection reaches to the caret.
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
  bool find(TKHexEditorSearchData& request);
  bool replace(TKHexEditorSearchData& request);
  bool setOverwriteMode(bool overwrite);
  bool toggleOverwriteMode();
  bool switchArea();
  // Runs a command named by a table (a key binding); commands that take an
  // argument are not run this way and return false. Keys reach the editor
  // through this and insertChar.
  virtual bool runCommand(HexCommand command);
  bool canRun(HexCommand command);

  // ------------------------------------------------ view and editing steps
  void UpdateSelection(bool Collapse, bool ScrollIn);
  void ScrollBy(int32_t DeltaX, int32_t DeltaY, bool Refresh);
  // Scrolls by Delta, or (with Delta 0) as a bar's action asks.
  void ModifyScrollBar(Qt::Orientation Bar, QAbstractSlider::SliderAction Action, int32_t Delta, bool Refresh);
  void SafeSetFocus();
  void ScrollTimerTick();
  bool DoMouseWheel(Qt::KeyboardModifiers Modifiers, int WheelDelta);
  void InsertBytes(int32_t At, const std::string& S, int32_t Count);
  void InsertByte(int32_t At, uint8_t B);
  void DeleteBytes(int32_t At, int32_t Count);
  void DeleteByte(int32_t At);
  void OverwriteByte(int32_t At, uint8_t B) { m_document->overwrite(At, QByteArrayView(&B, 1)); }
  // Runs the command bound to Key; true when one is (the key is consumed,
  // and the character it may type after it is swallowed).
  bool KeyDown(QKeyCombination Key);
  void KeyPress(char& Key);
  // Whether a key goes to the control before the window's shortcuts: the
  // keys the key map binds, and plain typing.
  bool ClaimsKey(const QKeyEvent* e) const;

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
  struct TCommandStart {
    TKHexEditorSelection SelStart, SelEnd;
    TKHexEditorArea EditArea;
    int32_t TopLine, LeftChar;
  };
  // The frame every command runs in: the enabled check, the undo records
  // held until the body has run (taken back when it throws), the caret
  // record of movements, one selectionChanged, the repaint decision. The
  // body gets the selected byte count from before it ran.
  bool runFramed(HexCommand Command, qxp::function_ref<bool(int32_t Sel)> Body);
  // The part of the frame inside the undo hold.
  bool RunCommand(HexCommand Command, qxp::function_ref<bool(int32_t Sel)> Body);
  // Takes back from the buffer what a failed command changed (its records
  // wait in the undo list) and returns to where it started.
  void TakeBackCommand(const TCommandStart& Start);
  // Selection, area and scroll position as they were at Start.
  void ReturnTo(const TCommandStart& Start);
  // A movement typed by its plain command; Point is GotoPoint's.
  bool RunMove(HexCommand Plain, bool Extend, QPoint Point = {});
  // Bodies of the commands. Sel is the byte part of the selection extent
  // taken before the body ran.
  bool CmdMove(HexCommand Plain, bool Collapse, QPoint Point);
  void CmdScroll(HexCommand Command);
  void CmdUndo();
  void CmdRedo();
  // An undo (or redo) step of the document: all its records, or none when
  // one fails.
  void RunStep(bool Redo);
  void CmdCopy(int32_t Sel);
  // Fills Change with what a copy puts on the clipboard; false when there
  // is nothing to copy.
  bool PrepareCopy(TClipboardChange& Change, int32_t Sel);
  void CmdCut(int32_t Sel);
  void CmdPaste(int32_t Sel);
  // What paste does with the bytes it read (Text: they came as text).
  void PasteText(int32_t Sel, std::string& S, bool Text);
  void CmdInsertChar(int32_t Sel, int Value);
  // Large texts come from the clipboard: they are read in place, never
  // copied or converted whole.
  bool CmdInsertDigits(int32_t Sel, std::string_view T);
  // Take, when given, holds the bytes of S and becomes their undo record
  // instead of a copy (paste hands over what it read).
  bool CmdInsertString(int32_t Sel, std::string_view S, std::string* Take);
  void CmdDelete(HexCommand Command, int32_t Sel);
  void CmdSelectAll();
  void CmdClearAll();
  void CmdClearIndexSelection(int32_t Sel);
  void CmdClearSelection(int32_t Sel);
  bool CmdSearch(TKHexEditorSearchData& Data);
  bool CmdReplace(TKHexEditorSearchData& Data);
  // The engine under both: Replace selects replacing.
  bool SearchAndReplace(TKHexEditorSearchData& Data, bool Replace);
  // The replacing part of a replace over the occurrences that start at
  // First .. Last (backward: First down to Last).
  void ReplaceOccurrences(TKHexEditorSearchData& Data, const std::string& Find, const TKHexEditorPattern& Pattern,
                          const std::string& Replacement, int64_t First, int64_t Last);
  // Adds the one undo record of a run of Replace, holding the selection
  // from before it.
  void AddReplaceRecord(TKHexEditorSelection SelStart, TKHexEditorSelection SelEnd);
  void CmdMode(HexCommand Command);
  // The focus commands: the caret follows the focus.
  bool gotFocus();
  bool lostFocus();
  void CmdFocus();
  void CmdSwitchArea();
  // Emits selectionChanged when an end moved since it was last emitted.
  void NotifySelection();

  // Where the selection is, for the records the document takes.
  HexCursor cursor() const override { return {FSelStart, FSelEnd, FEditArea}; }
  // The document's bytes changed: another view's edit moves the selection
  // with the bytes; the scroll range follows.
  void documentChanged(qint64 Offset, qint64 Removed, qint64 Inserted);
  // The document's content was replaced.
  void documentReset();
  // Shows Document, connected.
  void attach(HexDocument* Document);
  // The frame from HasFrame, and what depends on the viewport's size.
  void ApplyFrameStyle();
  // Pushes the control's drop-target state to Qt.
  void UpdateDropTarget();
  // Keeps both selection ends valid for the edit area after it changed.
  void ClampSelectionToArea();
  // Scroll toward a point given in 64 bits (see SelToPoint64).
  void ScrollToPoint64(TPoint64 Point, bool Timed, bool ForceHorz);
  // A scroll-bar action of Qt as the scroll code of ModifyScrollBar.
  void ModifyScrollBarAction(Qt::Orientation Bar, int Action);

  // ---------------------------------------------------------------- state
  HexDocument* m_document = nullptr;
  // The document the view made, until it shows another one.
  HexDocument* m_ownDocument = nullptr;
  TKHexEditorSelection FSelStart;
  TKHexEditorSelection FSelEnd;
  TKHexEditorStates FStates;
  int32_t FTopLine = 0;
  int32_t FLeftChar = 0;
  int32_t FCharWidth = 6;
  int32_t FLineHeight = 8;
  int32_t FCharExtra = 0;
  int32_t FSeparatorWidth = 1;
  TKHexEditorCharMapping FCharMapping;
  std::shared_ptr<const TKHexEditorKeyMapping> FKeyMapping;
  std::unique_ptr<TKHexEditorColors> FColors;
  QTimer* FScrollTimer = nullptr;
  int32_t FScrollDeltaX = 0;
  int32_t FScrollDeltaY = 0;
  int32_t FMouseWheelRemainder = 0;
  std::unique_ptr<TCaret> FCaret;
  TFont FFont;

  Qt::CursorShape FAddressCursor = Qt::PointingHandCursor;
  TKHexEditorAddressMode FAddressMode = eamHex;
  std::string FAddressPrefix = "0x";
  int32_t FAddressSize = 8;
  bool FHasFrame = true;
  int32_t FCharSpacing = 0;
  int32_t FDigitGrouping = 2;
  TKHexEditorDisabledDrawStyle FDisabledDrawStyle = eddFaded;
  TKHexEditorDrawStyles FDrawStyles{edAddress, edDigits, edText, edInactiveCaret, edSeparators};
  TKHexEditorArea FEditArea = eaDigits;
  int32_t FLineHeightPercent = 130;
  int32_t FLineSize = 16;
  TKHexEditorOptions FOptions{eoGroupUndo};
  uint32_t FScrollSpeed = 100;
  // Keeps scroll-bar signals from feeding back while the range is set.
  bool FUpdatingScrollBars = false;
  // Commands running (nested ones count); selectionChanged waits for the
  // outermost to end.
  int FCommandDepth = 0;
  // The ends selectionChanged last reported.
  TKHexEditorSelection FNotifiedSelStart;
  TKHexEditorSelection FNotifiedSelEnd;
  // While a failed command's changes are taken back, the buffer primitives
  // leave the view alone.
  bool FTakingBack = false;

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
  void replaceAsked(const std::string& find, const std::string& replacement, TKHexEditorReplaceAction* action);
  // How far a Replace All is (done of total), often enough to keep a window
  // painted; setting *cancel stops it with the data as it was before it.
  void progress(qint64 done, qint64 total, bool* cancel);
};
