#pragma once
// The main window: a menu bar, a tool bar of sixteen buttons (the menus'
// actions), the hex editor and a status bar. It owns its dialogs. Nothing the user has is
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
#include "editor/HexView.h"
#include "editor/HexViewSearch.h"
#include "platform/Dialogs.h"
#include "platform/Types.h"
#include "platform/Version.h"
#include "print/PrintData.h"

class QAction;
class QFileSystemWatcher;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class FindDialog;
class GoToOffsetDialog;
class PrintPreviewWindow;
class PrintProgressDialog;
class PrintSetupDialog;
class ReplaceDialog;
class ReplacePrompt;

// The About box's text, built from the version values.
QString aboutText(const VersionInfo& version);
// Where a window of the given outer size goes in the work area: centred, or
// at 0 on an axis where the work area is too small.
QPoint centeredPosition(const QRect& workArea, int outerWidth, int outerHeight);

// The status-bar panels.
enum class StatusPanel : int {
  editMode = 0,    // "Edit Mode" or "Read-Only"
  modified = 1,    // "MODIFIED" while the content differs from the file
  file = 2,        // the full path of the file
  caret = 3,       // the caret's offset, hexadecimal and decimal
  selection = 4,   // where the selection starts and how long it is
  typingMode = 5,  // "Insert" or "Overwrite"
};

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Files from this size on are read where they are shown, as pieces over
  // the file; smaller ones are read whole, so they stay as they were when
  // another program changes the file.
  static constexpr int64_t piecesFromSize = int64_t(64) << 20;

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  HexView* editor() const { return m_hex; }
  // Full path of the file being edited; empty when there is none.
  const QString& fileName() const { return m_fileName; }
  QString panelText(StatusPanel panel) const;

  // The window's actions, for its menus, its tool bar and tests.
  QAction* action(const char* objectName) const;
  // The tool-bar button of an action.
  QToolButton* toolButton(const char* actionName) const;
  QToolBar* toolBar() const { return m_toolBar; }

  // The commands of the menus and the tool bar.
  void newFile();
  void open();
  void saveFile();
  void saveFileAs();
  void updateEditMode();
  void deleteSelection();
  void cut();
  void copy();
  void paste();
  void undo();
  void redo();
  void print();
  void printPreview();
  void find();
  void replace();
  void findNext();
  // Find Next toward the other end of the data.
  void findPrevious();
  void goToOffset();
  void showAbout();

  // Opens a file named from outside the Open dialog (the command line, a
  // drop, the recent files), asking first about unsaved changes.
  void openFile(const QString& fileName);

  // The search record shared by both dialogs and Find Next, and the command
  // Find Next repeats (as a dialog leaves them).
  SearchRequest& searchData() { return m_searchData; }
  void setLastSearchCommand(HexCommand command) { m_lastSearchCommand = command; }
  // The text last searched for, shortened for messages.
  const std::string& shortTextToFind() const { return m_shortTextToFind; }
  // Milliseconds a search, Replace All or save runs before its progress shows.
  static int s_progressDelay;

  // The record shared by Print and Preview.
  const PrintData& printData() const { return m_printData; }

  // The dialogs the window owns.
  FindDialog* findDialog() const { return m_findDialog; }
  ReplaceDialog* replaceDialog() const { return m_replaceDialog; }
  ReplacePrompt* replacePrompt() const { return m_replacePrompt; }
  GoToOffsetDialog* goToOffsetDialog() const { return m_goToOffset; }
  PrintSetupDialog* printSetupDialog() const { return m_printSetup; }
  PrintPreviewWindow* printPreviewWindow() const { return m_printPreview; }
  PrintProgressDialog* printProgressDialog() const { return m_printProgress; }

  // Looks at the current file on disk now (the watcher does it a moment
  // after a change) and asks when another program changed it.
  void checkFileOnDisk();
  const RecentFiles& recentFiles() const { return m_recent; }

  // A copy of unsaved content beside the file, for the last resort; its
  // path, or empty when there was nothing to keep or it failed.
  QString writeRescueCopy() const;

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QAction* addToolAction(const char* objectName, const QString& text, const QString& hint, const char* icon,
                         void (MainWindow::*handler)());
  QAction* addMenuAction(const char* objectName, const QString& text, void (MainWindow::*handler)());
  void addToolSeparator();
  void createMenus();
  void createStatusBar();
  void setPanelText(StatusPanel panel, const QString& text);
  void restoreWindow();
  void documentChanged();
  // Runs the Find or the Replace dialog, then the search.
  void search(HexCommand command);
  void reportSearchOutcome();
  // Asks the replace prompt before each replacement.
  void askReplace(ReplaceAction& action);
  // The measurement (page count, bytes per row) the print dialog asks for
  // while the user edits.
  PrintSettings measure(PrintData& data);
  void showFileName();
  void updateTitle();
  void updateCaretPanels();
  void updateTypingMode();
  // Enables every action exactly when its command can run now.
  void updateActions();
  // A successful save: the content now matches the file.
  void saved();
  // Returns the search state and the print record to their first values.
  void resetSearch();
  // Runs m_lastSearchCommand on m_searchData and reports its outcome.
  void runSearch();
  void resetPrintData();
  // The record's title: the file's path, or "Untitled".
  void setPrintTitle();

  // What to do with unsaved changes before they are replaced: true when
  // the caller may go on (saved, discarded, or nothing to save).
  bool maybeSave();
  // Saves to the current file, or asks for one; false when nothing was
  // saved (cancelled, or an error that has been shown).
  bool save();
  bool saveAs();
  // False when the user stopped it.
  bool saveTo(const QString& fileName);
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

  HexView* m_hex;
  QToolBar* m_toolBar;
  OpenDialog m_openDialog;
  SaveDialog m_saveDialog;
  VersionInfo m_version;
  QString m_fileName;
  SearchRequest m_searchData;
  HexCommand m_lastSearchCommand = HexCommand::Find;
  std::string m_shortTextToFind;
  std::string m_shortTextToReplace;
  PrintData m_printData;
  FindDialog* m_findDialog;
  ReplaceDialog* m_replaceDialog;
  ReplacePrompt* m_replacePrompt;
  GoToOffsetDialog* m_goToOffset;
  PrintProgressDialog* m_printProgress;
  PrintPreviewWindow* m_printPreview;
  PrintSetupDialog* m_printSetup;
  std::vector<QLabel*> m_panels;
  std::vector<QAction*> m_actions;
  QMenu* m_recentMenu = nullptr;
  RecentFiles m_recent;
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
