#pragma once
// The print preview window: a preview control linked to the main window's
// editor, with a tool bar for paging, zooming, printing and closing.

#include <cstdint>

#include <QComboBox>
#include <QDialog>
#include <QWidget>

#include "print/KHexEditorPrint.h"
#include "print/KHexEditorPrintPreview.h"

class QAction;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;

// An up-down pair of arrows attached to an edit: a step reads the number in
// the edit, moves it within Min..Max and writes it back.
class TUpDown : public QWidget {
  Q_OBJECT

 public:
  TUpDown(QLineEdit* Associate, QWidget* parent);
  int32_t Min() const { return FMin; }
  int32_t Max() const { return FMax; }
  int32_t Position() const { return FPosition; }
  void SetMin(int32_t Value);
  void SetMax(int32_t Value);
  void SetPosition(int32_t Value);
  // One step up (+1) or down (-1), as a click on an arrow.
  void Step(int Direction);
  QToolButton* UpButton;
  QToolButton* DownButton;
  // After a step changed the edit.
  std::function<void()> OnClick;

 private:
  QLineEdit* FAssociate;
  int32_t FMin = 1;
  int32_t FMax = 1;
  int32_t FPosition = 1;
};

// The scale box: an editable list whose chosen item is forgotten as soon as
// the user types, and which announces the opening of its list.
class TScaleComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TScaleComboBox(QWidget* parent);
  // The chosen item; -1 once the text was typed or the list was opened.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Index);
  std::function<void()> OnDropDown;
  void showPopup() override;

 private:
  int FItemIndex = -1;
};

class TPreviewForm : public QDialog {
  Q_OBJECT

 public:
  explicit TPreviewForm(QWidget* parent = nullptr, TKCustomHexEditor* HexEditor = nullptr);
  ~TPreviewForm() override;

  QToolBar* ToBMain;
  QToolButton* TBPageFirst;
  QToolButton* TBPagePrevious;
  QToolButton* TBPageNext;
  QToolButton* TBPageLast;
  QWidget* PNPage;
  QLabel* LBPage;
  QLineEdit* EDPage;
  TUpDown* UDPage;
  // "of M": the pages of the document at these settings.
  QLabel* LBPageCount;
  QWidget* PNScale;
  TScaleComboBox* CoBScale;
  QToolButton* TBPrint;
  QToolButton* TBClose;
  TKHexEditorPrintPreview* Preview;

  QAction* ACPageFirst;
  QAction* ACPagePrevious;
  QAction* ACPageNext;
  QAction* ACPageLast;
  QAction* ACPrint;
  QAction* ACClose;

  // Hands a print record to the preview; the caller then shows the window.
  void SetData(const TKHexEditorPrintData& PrintData);

  void FormShow();
  void PreviewPageChanged(int32_t Page);
  void PreviewResize();
  // Names the printer and the pages and asks before printing.
  void ACPrintExecute();
  // The enabled state of every action.
  void UpdateActions();
  void EDPageExit();
  void UDPageClick();
  void UpdateScaleText();
  void CoBScaleDropDown();
  void CoBScaleClick();

  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FilterEvent(QObject* watched, QEvent* event);
};

extern TPreviewForm* PreviewForm;
