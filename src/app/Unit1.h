#pragma once
// The main window: a tool bar of sixteen buttons, the hex editor `hex` and a
// status bar of three panels (edit mode, modified mark, file name).

#include <string>
#include <vector>

#include <QIcon>
#include <QMainWindow>

#include "editor/KHexEditor.h"
#include "editor/KHexEditorSearch.h"
#include "platform/Dialogs.h"
#include "platform/Types.h"
#include "platform/Version.h"
#include "print/KHexEditorPrint.h"

class QLabel;
class QStatusBar;
class QToolBar;
class QToolButton;
class TPrintSetupForm;

// The caption built from the version values.
QString MainCaption(const TVersionInfo& Version);
// Where a window of the given outer size goes in the work area: centred, or
// at 0 on an axis where the work area is too small.
TPoint CenteredPosition(const TRect& WorkArea, int OuterWidth, int OuterHeight);

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  TKHexEditor* hex;
  QToolBar* ToolBar1;
  QToolButton* btnnew;
  QToolButton* btnopen;
  QToolButton* btnsave;
  QToolButton* btnsaveas;
  QToolButton* btnprintpreview;
  QToolButton* btnprint;
  QToolButton* btndelete;
  QToolButton* btncut;
  QToolButton* btncopy;
  QToolButton* btnpaste;
  QToolButton* btnsearch;
  QToolButton* btnreplace;
  QToolButton* btnsearchagain;
  QToolButton* btnundo;
  QToolButton* btnredo;
  QToolButton* btneditmode;
  QStatusBar* StatusBar1;
  std::vector<QIcon> ImageList1;
  TOpenDialog od;
  TSaveDialog sd;
  TVersionInfo ver;

  // Full path of the file being edited; empty when there is none.
  QString CurrentFileName;

  // The text of status panel 0 (edit mode), 1 (modified mark) or 2 (file).
  QString PanelText(int Index) const;

  void FormCreate();
  void hexChange();
  void btnnewClick();
  void btnopenClick();
  void btnsaveClick();
  void btnsaveasClick();
  void btneditmodeClick();
  void btndeleteClick();
  void btncutClick();
  void btncopyClick();
  void btnpasteClick();
  void btnundoClick();
  void btnredoClick();
  void btnprintClick();
  void btnprintpreviewClick();

  // Loads a file as Open does once the user has chosen it.
  void OpenFile(const QString& FileName);

  // Searching (Unit1Search.cpp): the record shared by both dialogs and
  // Search Again, the command Search Again repeats, and the texts as last
  // entered, shortened for messages.
  TKHexEditorSearchData SearchData;
  TKHexEditorCommand LastSearchCommand = ecSearch;
  std::string ShortTextToFind;
  std::string ShortTextToReplace;

  void Search(TKHexEditorCommand Command);
  void btnsearchClick();
  void btnreplaceClick();
  void btnsearchagainClick();
  void HandleSearchError();
  // Milliseconds a Replace All runs before its progress shows.
  static int ProgressDelay;
  // Asks the Confirm form before each replacement.
  void hexReplaceText(const std::string& TextToFind, const std::string& TextToReplace,
                      TKHexEditorReplaceAction& Action);

  // Printing (Unit1Print.cpp): the record shared by Print and Preview, and
  // the measurement (page count, bytes per row) the print dialog asks for
  // while the user edits.
  TKHexEditorPrintData PrintData;
  TKHexEditorPrintSettings MeasureNeeded(TPrintSetupForm* Sender, TKHexEditorPrintData& Data);

 private:
  QToolButton* AddButton(const char* objectName, const QString& hint, int image, void (TForm1::*handler)());
  void AddSeparator();
  void SetPanelText(int Index, const QString& Text);
  void ShowFileName();
  // A successful save: the content now matches the file.
  void Saved();
  // Returns the search state and the print record to their first values.
  void NewSearchData();
  // Runs LastSearchCommand on SearchData and reports its outcome.
  void RunSearch();
  void NewPrintData();
  // The record's title: the file's path, or "Untitled".
  void SetPrintTitle();

  std::vector<QLabel*> FPanels;
};

extern TForm1* Form1;
