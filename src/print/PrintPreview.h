#pragma once
// A scrollable view of one printed page of a hex-editor control: a sheet of
// paper with a border and a drop shadow on a background, at a fixed scale,
// as wide as the window or whole. It keeps its own copy of the print record
// and of its measurement and paints the page through the editor's print
// job, one logical unit being one printer pixel.

#include <array>
#include <cstdint>

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QMetaObject>

#include "platform/Color.h"
#include "platform/Types.h"
#include "print/PrintData.h"
#include "print/PrintJob.h"
#include "platform/Input.h"

class PrintPreview;

enum PreviewScaleMode : uint8_t {
  smScale,      // the page at Scale percent
  smPageWidth,  // the page as wide as the window allows
  smWholePage,  // the whole page fits the window; one page per scroll step
};

// Indexes of the preview's colours.
enum PreviewColorIndex : uint8_t { pciPaper, pciBackground, pciBorder, pciSelBorder };

class PrintPreview : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Room around the sheet: 30 pixels before it, 33 after it (the shadow
  // included).
  static constexpr int32_t sheetMarginBefore = 30;
  static constexpr int32_t sheetMarginsTotal = 63;
  static constexpr int32_t shadowSize = 3;

  explicit PrintPreview(QWidget* parent = nullptr);
  ~PrintPreview() override;

  // ------------------------------------------------------------- properties
  HexView* hexEditor() const { return m_hexEditor; }
  void setHexEditor(HexView* value);
  int32_t page() const { return m_page; }
  // Clamps into startPage..endPage.
  void setPage(int32_t value);
  int32_t scale() const { return m_scale; }
  void setScale(int32_t value);
  PreviewScaleMode scaleMode() const { return m_scaleMode; }
  void setScaleMode(PreviewScaleMode value);
  ColorSetting colors(PreviewColorIndex index) const { return m_colors[index]; }
  void setColors(PreviewColorIndex index, const ColorSetting& value);
  ColorSetting colorPaper() const { return m_colors[pciPaper]; }
  void setColorPaper(const ColorSetting& value) { setColors(pciPaper, value); }
  ColorSetting colorBackground() const { return m_colors[pciBackground]; }
  void setColorBackground(const ColorSetting& value) { setColors(pciBackground, value); }
  ColorSetting colorBorder() const { return m_colors[pciBorder]; }
  void setColorBorder(const ColorSetting& value) { setColors(pciBorder, value); }
  ColorSetting colorBorderSel() const { return m_colors[pciSelBorder]; }
  void setColorBorderSel(const ColorSetting& value) { setColors(pciSelBorder, value); }
  // A sunken frame around the control.
  bool hasFrame() const { return m_hasFrame; }
  void setFrame(bool value);
  // Whether Tab reaches the control (a click and the code can focus it anyway).
  bool tabStop() const { return m_tabStop; }
  void setTabStop(bool value);

  // ------------------------------------------------------------- operations
  // Copies the record (with an editor linked), measures it and lays out.
  void updatePrintData(const PrintData& printData);
  int32_t startPage() const { return m_printData.startPage; }
  int32_t endPage() const { return m_printData.endPage; }
  void firstPage() { setPage(startPage()); }
  void lastPage() { setPage(endPage()); }
  void nextPage() { setPage(m_page + 1); }
  void previousPage() { setPage(m_page - 1); }
  // The zoom shown, in percent of the page's size on this screen.
  int32_t currentScale() const;
  bool canPrint();
  // Prints the own record on the printer, measured anew for it.
  bool printOut();

  // ------------------------------------------------- state, for hosts and tests
  const PrintData& printData() const { return m_printData; }
  const PrintSettings& settings() const { return m_settings; }
  int32_t pageExtentX() const { return m_pageExtentX; }
  int32_t pageExtentY() const { return m_pageExtentY; }
  int32_t canvasWidth() const { return m_canvasWidth; }
  int32_t canvasHeight() const { return m_canvasHeight; }
  int32_t pageOffsetX() const { return m_pageOffsetX; }
  int32_t pageOffsetY() const { return m_pageOffsetY; }
  int32_t scrollPosX() const { return m_scrollPosX; }
  int32_t scrollPosY() const { return m_scrollPosY; }
  int32_t maxScrollX() const { return m_maxScrollX; }
  int32_t maxScrollY() const { return m_maxScrollY; }
  int32_t mouseWheelRemainder() const { return m_mouseWheelRemainder; }
  bool dragging() const { return m_dragging; }
  int32_t clientWidth() const;
  int32_t clientHeight() const;
  // The sheet on screen (client coordinates).
  Rect getPageRect() const;
  // The cursor shown over a client point: an open hand over a sheet that can
  // be dragged, a closed one while it is.
  Qt::CursorShape cursorAt(QPoint point) const;

  // ------------------------------------------------------- steps of the view
  void updateLayout();
  void scrollBy(Qt::Orientation bar, QAbstractSlider::SliderAction Action, int32_t delta);
  void savePosition();
  void updatePosition();
  bool doMouseWheel(Qt::KeyboardModifiers modifiers, int wheelDelta);
  // Pages or scrolls for a navigation key; false for a key left alone.
  bool keyDown(int key, Qt::KeyboardModifiers modifiers);
  void mouseDown(Qt::MouseButton button, QPoint point);
  void mouseMove(QPoint point);
  void mouseUp(QPoint point);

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

  void doPageChanged();
  void focusPreview();

 private:
  // A scroll bar's information: inclusive maximum and page as the scroll
  // steps use them.
  struct BarInfo {
    int32_t min = 0;
    int32_t max = 0;
    int32_t page = 0;
  };
  void setBar(Qt::Orientation bar, int32_t min, int32_t max, int32_t page, int32_t pos);
  void scrollBarAction(Qt::Orientation bar, int Action);
  void updateCursor(QPoint point);
  void editorDestroyed();

  HexView* m_hexEditor = nullptr;
  QMetaObject::Connection m_editorConnection;
  PrintData m_printData;
  PrintSettings m_settings;
  int32_t m_page = 1;
  int32_t m_scale = 100;
  PreviewScaleMode m_scaleMode = smPageWidth;
  std::array<ColorSetting, 4> m_colors{Qt::white, QPalette::Dark, Qt::black, QColor(0x00, 0x00, 0x80)};
  bool m_hasFrame = true;
  bool m_tabStop = false;

  int32_t m_pageExtentX = 0;
  int32_t m_pageExtentY = 0;
  int32_t m_canvasWidth = 0;
  int32_t m_canvasHeight = 0;
  int32_t m_pageOffsetX = 0;
  int32_t m_pageOffsetY = 0;
  int32_t m_scrollPosX = 0;
  int32_t m_scrollPosY = 0;
  int32_t m_maxScrollX = 0;
  int32_t m_maxScrollY = 0;
  int32_t m_oldPage = 0;
  int32_t m_oldScrollPosX = 0;
  int32_t m_oldScrollPosY = 0;
  int32_t m_dragX = 0;
  int32_t m_dragY = 0;
  int32_t m_mouseWheelRemainder = 0;
  bool m_dragging = false;
  bool m_updating = false;
  // Keeps the bars' signals from feeding back while the code sets them.
  bool m_updatingBars = false;
  BarInfo m_horzBar;
  BarInfo m_vertBar;

 signals:
  // The page shown changed.
  void pageChanged(int page);
  // The client area changed its size and the layout followed.
  void resized();
};
