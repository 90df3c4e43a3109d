#pragma once
// A scrollable view of one printed page of a hex-editor control: a sheet of
// paper with a border and a drop shadow on a background, at a fixed scale,
// as wide as the window or whole. It keeps its own copy of the print record
// and of its measurement and paints the page through the editor's print
// job, one logical unit being one printer pixel.

#include <array>
#include <cstdint>
#include <functional>

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QMetaObject>

#include "platform/Color.h"
#include "platform/Types.h"
#include "print/KHexEditorPrint.h"
#include "print/PrintJob.h"
#include "platform/Input.h"

class TKHexEditorPrintPreview;

enum TKPreviewScaleMode : uint8_t {
  smScale,      // the page at Scale percent
  smPageWidth,  // the page as wide as the window allows
  smWholePage,  // the whole page fits the window; one page per scroll step
};

// Indexes of the preview's colours.
enum TKPreviewColorIndex : uint8_t { pciPaper, pciBkGnd, pciBorder, pciSelBorder };

using TKPreviewPageChangedEvent = std::function<void(TKHexEditorPrintPreview* Sender, int32_t Page)>;
using TKPreviewNotifyEvent = std::function<void(TKHexEditorPrintPreview* Sender)>;

class TKHexEditorPrintPreview : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Room around the sheet: 30 pixels before it, 33 after it (the shadow
  // included).
  static constexpr int32_t SheetMarginBefore = 30;
  static constexpr int32_t SheetMarginsTotal = 63;
  static constexpr int32_t ShadowSize = 3;

  explicit TKHexEditorPrintPreview(QWidget* parent = nullptr);
  ~TKHexEditorPrintPreview() override;

  // ------------------------------------------------------------- properties
  HexView* HexEditor() const { return FHexEditor; }
  void SetHexEditor(HexView* Value);
  int32_t Page() const { return FPage; }
  // Clamps into StartPage..EndPage.
  void SetPage(int32_t Value);
  int32_t Scale() const { return FScale; }
  void SetScale(int32_t Value);
  TKPreviewScaleMode ScaleMode() const { return FScaleMode; }
  void SetScaleMode(TKPreviewScaleMode Value);
  ColorSetting Colors(TKPreviewColorIndex Index) const { return FColors[Index]; }
  void SetColors(TKPreviewColorIndex Index, const ColorSetting& Value);
  ColorSetting ColorPaper() const { return FColors[pciPaper]; }
  void SetColorPaper(const ColorSetting& Value) { SetColors(pciPaper, Value); }
  ColorSetting ColorBkGnd() const { return FColors[pciBkGnd]; }
  void SetColorBkGnd(const ColorSetting& Value) { SetColors(pciBkGnd, Value); }
  ColorSetting ColorBorder() const { return FColors[pciBorder]; }
  void SetColorBorder(const ColorSetting& Value) { SetColors(pciBorder, Value); }
  ColorSetting ColorBorderSel() const { return FColors[pciSelBorder]; }
  void SetColorBorderSel(const ColorSetting& Value) { SetColors(pciSelBorder, Value); }
  // A sunken frame around the control.
  bool HasFrame() const { return FHasFrame; }
  void SetFrame(bool Value);
  // Whether Tab reaches the control (a click and the code can focus it anyway).
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);

  // ----------------------------------------------------------------- events
  TKPreviewPageChangedEvent OnPageChanged;
  // After the client area changed its size and the layout followed.
  TKPreviewNotifyEvent OnResize;

  // ------------------------------------------------------------- operations
  // Copies the record (with an editor linked), measures it and lays out.
  void UpdatePrintData(const TKHexEditorPrintData& PrintData);
  int32_t StartPage() const { return FPrintData.StartPage; }
  int32_t EndPage() const { return FPrintData.EndPage; }
  void FirstPage() { SetPage(StartPage()); }
  void LastPage() { SetPage(EndPage()); }
  void NextPage() { SetPage(FPage + 1); }
  void PreviousPage() { SetPage(FPage - 1); }
  // The zoom shown, in percent of the page's size on this screen.
  int32_t CurrentScale() const;
  bool CanPrint();
  // Prints the own record on the printer, measured anew for it.
  bool PrintOut();

  // ------------------------------------------------- state, for hosts and tests
  const TKHexEditorPrintData& PrintData() const { return FPrintData; }
  const TKHexEditorPrintSettings& Settings() const { return FSettings; }
  int32_t PageExtentX() const { return FPageExtentX; }
  int32_t PageExtentY() const { return FPageExtentY; }
  int32_t CanvasWidth() const { return FCanvasWidth; }
  int32_t CanvasHeight() const { return FCanvasHeight; }
  int32_t PageOffsetX() const { return FPageOffsetX; }
  int32_t PageOffsetY() const { return FPageOffsetY; }
  int32_t ScrollPosX() const { return FScrollPosX; }
  int32_t ScrollPosY() const { return FScrollPosY; }
  int32_t MaxScrollX() const { return FMaxScrollX; }
  int32_t MaxScrollY() const { return FMaxScrollY; }
  int32_t MouseWheelRemainder() const { return FMouseWheelRemainder; }
  bool Dragging() const { return FDragging; }
  int32_t ClientWidth() const;
  int32_t ClientHeight() const;
  // The sheet on screen (client coordinates).
  TRect GetPageRect() const;
  // The cursor shown over a client point: an open hand over a sheet that can
  // be dragged, a closed one while it is.
  Qt::CursorShape CursorAt(QPoint Point) const;

  // ------------------------------------------------------- steps of the view
  void UpdateLayout();
  void ScrollBy(Qt::Orientation Bar, QAbstractSlider::SliderAction Action, int32_t Delta);
  void SavePosition();
  void UpdatePosition();
  bool DoMouseWheel(Qt::KeyboardModifiers Modifiers, int WheelDelta);
  // Pages or scrolls for a navigation key; false for a key left alone.
  bool KeyDown(int Key, Qt::KeyboardModifiers Modifiers);
  void MouseDown(Qt::MouseButton Button, QPoint Point);
  void MouseMove(QPoint Point);
  void MouseUp(QPoint Point);

 protected:
  // The control's boundaries: errors are shown there (after the paint, for
  // one raised while painting) and go no further.
  bool event(QEvent* e) override;
  bool viewportEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

  void DoPageChanged();
  void FocusPreview();

 private:
  // A scroll bar's information: inclusive maximum and page as the scroll
  // steps use them.
  struct TBarInfo {
    int32_t Min = 0;
    int32_t Max = 0;
    int32_t Page = 0;
  };
  void SetBar(Qt::Orientation Bar, int32_t Min, int32_t Max, int32_t Page, int32_t Pos);
  void ScrollBarAction(Qt::Orientation Bar, int Action);
  void UpdateCursor(QPoint Point);
  void EditorDestroyed();

  HexView* FHexEditor = nullptr;
  QMetaObject::Connection FEditorConnection;
  TKHexEditorPrintData FPrintData;
  TKHexEditorPrintSettings FSettings;
  int32_t FPage = 1;
  int32_t FScale = 100;
  TKPreviewScaleMode FScaleMode = smPageWidth;
  std::array<ColorSetting, 4> FColors{Qt::white, QPalette::Dark, Qt::black, QColor(0x00, 0x00, 0x80)};
  bool FHasFrame = true;
  bool FTabStop = false;

  int32_t FPageExtentX = 0;
  int32_t FPageExtentY = 0;
  int32_t FCanvasWidth = 0;
  int32_t FCanvasHeight = 0;
  int32_t FPageOffsetX = 0;
  int32_t FPageOffsetY = 0;
  int32_t FScrollPosX = 0;
  int32_t FScrollPosY = 0;
  int32_t FMaxScrollX = 0;
  int32_t FMaxScrollY = 0;
  int32_t FOldPage = 0;
  int32_t FOldScrollPosX = 0;
  int32_t FOldScrollPosY = 0;
  int32_t FDragX = 0;
  int32_t FDragY = 0;
  int32_t FMouseWheelRemainder = 0;
  bool FDragging = false;
  bool FUpdating = false;
  // Keeps the bars' signals from feeding back while the code sets them.
  bool FUpdatingBars = false;
  TBarInfo FHorzBar;
  TBarInfo FVertBar;
};
