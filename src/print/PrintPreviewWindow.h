#pragma once
// The print preview window: a preview control linked to the main window's
// editor, with a tool bar for paging, zooming, printing and closing.

#include <cstdint>

#include <QComboBox>
#include <QDialog>

#include "print/PrintData.h"
#include "print/PrintPreview.h"

class QAction;
class QLabel;
class QSpinBox;
class QToolBar;
class QToolButton;
class PrintProgressDialog;

// The scale box: an editable list whose chosen item is forgotten as soon as
// the user types, and which announces the opening of its list.
class ScaleComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit ScaleComboBox(QWidget* parent);
  // The chosen item; -1 once the text was typed or the list was opened.
  int itemIndex() const { return m_itemIndex; }
  void setItemIndex(int index);
  void showPopup() override;

 signals:
  void aboutToShowPopup();

 private:
  int m_itemIndex = -1;
};

class PrintPreviewWindow : public QDialog {
  Q_OBJECT

 public:
  // Shows the pages of editor; a print from the window shows its progress
  // in progress (when given).
  PrintPreviewWindow(HexView* editor, PrintProgressDialog* progress, QWidget* parent = nullptr);
  ~PrintPreviewWindow() override;

  // Hands a print record to the preview; the caller then shows the window.
  void setData(const PrintData& data);

  // Names the printer and the pages and asks before printing.
  void print();
  // The enabled state of every action.
  void updateActions();

  PrintPreview* preview() const { return m_preview; }
  QToolBar* toolBar() const { return m_toolBar; }
  QLabel* pageLabel() const { return m_pageLabel; }
  QSpinBox* pageBox() const { return m_pageBox; }
  // "of M": the pages of the document at these settings.
  QLabel* pageCountLabel() const { return m_pageCount; }
  ScaleComboBox* scaleBox() const { return m_scaleBox; }
  QAction* firstPageAction() const { return m_firstPage; }
  QAction* previousPageAction() const { return m_previousPage; }
  QAction* nextPageAction() const { return m_nextPage; }
  QAction* lastPageAction() const { return m_lastPage; }
  QAction* printAction() const { return m_print; }
  QAction* closeAction() const { return m_close; }
  // The tool-bar button of an action.
  QToolButton* button(QAction* action) const;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool filterEvent(QObject* watched, QEvent* event);
  void pageChanged(int32_t page);
  void updateScaleText();
  void scaleListOpening();
  void scaleChosen();

  PrintProgressDialog* m_progress;
  PrintPreview* m_preview;
  QToolBar* m_toolBar;
  QLabel* m_pageLabel;
  QSpinBox* m_pageBox;
  QLabel* m_pageCount;
  ScaleComboBox* m_scaleBox;
  QAction* m_firstPage;
  QAction* m_previousPage;
  QAction* m_nextPage;
  QAction* m_lastPage;
  QAction* m_print;
  QAction* m_close;
};
