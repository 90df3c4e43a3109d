#pragma once
// The main window: a menu bar, a tool bar of sixteen buttons (the menus'
// actions), the hex editor `hex` and a status bar. Nothing the user has is
// dropped without a question: unsaved changes, a file changed on disk, an
// existing file under Save As.

#include <optional>
#include <string>
#include <vector>

#include <QIcon>
#include <QMainWindow>
#include <QTimer>

#include "app/DiskFileState.h"
#include "app/RecentFiles.h"
#include "editor/KHexEditor.h"
#include "editor/KHexEditorSearch.h"
#include "platform/Dialogs.h"
#include "platform/Types.h"
#include "platform/Version.h"
#include "print/KHexEditorPrint.h"

class QAction;
class QFileSystemWatcher;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class GoToOffsetDialog;
class TPrintSetupForm;

// The About box's text, built from the version values.
QString AboutText(const TVersionInfo& Version);
// Where a window of the given outer size goes in the work area: centred, or
// at 0 on an axis where the work area is too small.
TPoint CenteredPosition(const TRect& WorkArea, int OuterWidth, int OuterHeight);

// The status-bar panels, by the index PanelText takes.
enum class StatusPanel : int {
  editMode = 0,    // "Edit Mode" or "Read-Only"
  modified = 1,    // "MODIFIED" while the content differs from the file
  file = 2,        // the full path of the file
  caret = 3,       // the caret's offset, hexadecimal and decimal
  selection = 4,   // where the selection starts and how long it is
  typingMode = 5,  // "Insert" or "Overwrite"
};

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

  // The text of a status panel (StatusPanel gives the indices).
  QString PanelText(int Index) const;
  QString panelText(StatusPanel panel) const { return PanelText(int(panel)); }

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

  // Opens a file named from outside the Open dialog (the command line, a
  // drop, the recent files), asking first about unsaved changes.
  void OpenFile(const QString& FileName);

  // The window's actions, for its menus, its tool bar and tests.
  QAction* action(const char* objectName) const;

  // Searching (Unit1Search.cpp): the record shared by both dialogs and
  // Search Again, the command Search Again repeats, and the texts as last
  // entered, shortened for messages.
  TKHexEditorSearchData SearchData;
  HexCommand LastSearchCommand = HexCommand::Find;
  std::string ShortTextToFind;
  std::string ShortTextToReplace;

  void Search(HexCommand Command);
  void btnsearchClick();
  void btnreplaceClick();
  void btnsearchagainClick();
  // Search Again toward the other end of the data.
  void findPrevious();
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

  // Go to Offset, from the Search menu.
  void goToOffset();
  GoToOffsetDialog* goToOffsetDialog() const { return m_goToOffset; }
  void showAbout();

  // Looks at the current file on disk now (the watcher does it a moment
  // after a change) and asks when another program changed it.
  void checkFileOnDisk();
  const RecentFiles& recentFiles() const { return m_recent; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QAction* AddButton(const char* objectName, const QString& text, const QString& hint, int image,
                     void (TForm1::*handler)());
  QAction* addMenuAction(const char* objectName, const QString& text, void (TForm1::*handler)());
  void AddSeparator();
  void createMenus();
  void createStatusBar();
  void SetPanelText(int Index, const QString& Text);
  void ShowFileName();
  void updateTitle();
  void updateCaretPanels();
  void updateTypingMode();
  // Enables every action exactly when its command can run now.
  void updateActions();
  // A successful save: the content now matches the file.
  void Saved();
  // Returns the search state and the print record to their first values.
  void NewSearchData();
  // Runs LastSearchCommand on SearchData and reports its outcome.
  void RunSearch();
  void NewPrintData();
  // The record's title: the file's path, or "Untitled".
  void SetPrintTitle();

  // What to do with unsaved changes before they are replaced: true when
  // the caller may go on (saved, discarded, or nothing to save).
  bool maybeSave();
  // Saves to the current file, or asks for one; false when nothing was
  // saved (cancelled, or an error that has been shown).
  bool save();
  bool saveAs();
  void saveTo(const QString& fileName);
  // Reads a file into the editor; it becomes the current file.
  void loadFile(const QString& fileName);
  // The file's name for titles and questions ("Untitled" without one).
  QString documentName() const;

  // Watching the current file: what it was when last read or written, and
  // what the user agreed to overwrite.
  enum class DiskAnswer { reload, keepMine, saveAs, cancel };
  void rememberDiskState();
  void watchCurrentFile();
  // Whether the file on disk is still what was read or written (or what
  // the user agreed to keep their content over).
  bool diskFileUnchanged(DiskFileState* now = nullptr) const;
  DiskAnswer askAboutDiskChange(const DiskFileState& now, bool saving);
  // Runs the answer; false when the caller should not go on with a save.
  // After Save As, savedAs tells whether it saved.
  bool followDiskAnswer(DiskAnswer answer, const DiskFileState& now, bool* savedAs = nullptr);
  // Before writing over the current file: asks when another program
  // changed it; whether to write.
  bool mayWriteCurrentFile(bool& savedAs);

  void addRecentFile(const QString& fileName);
  void storeRecentFiles();
  void updateRecentMenu();
  void saveSettings();

  std::vector<QLabel*> FPanels;
  std::vector<QAction*> m_actions;
  QMenu* m_recentMenu = nullptr;
  RecentFiles m_recent;
  GoToOffsetDialog* m_goToOffset = nullptr;
  bool m_canSearchAgain = false;
  QFileSystemWatcher* m_watcher = nullptr;
  QTimer m_diskCheck;
  DiskFileState m_diskState;
  std::optional<DiskFileState> m_keptOver;
  // The change the watcher last asked about: not asked again until the
  // file changes once more (Save still asks).
  std::optional<DiskFileState> m_askedAbout;
  bool m_askingAboutDisk = false;
};

extern TForm1* Form1;
