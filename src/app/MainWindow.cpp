/*
 * Builds the main window of the hex editor and runs it: its actions, tool bar, menus and
 * status-bar panels, and the handlers that keep them in step with the editor. Every command is a
 * QAction made by addMenuAction and found again by name through action(). Each action is placed in
 * the menus and in the window's shortcuts, and the tool actions also in the tool bar; a handler
 * given to addMenuAction runs inside reportErrors. The editor's signals drive the status panels
 * and updateActions, which enables each action from the editor's canRun. An event filter on the
 * editor swallows the keys of disabled shortcuts. Construction builds the actions before the
 * menus, and the panels and dialogs before restoreWindow, which starts an empty document through
 * newFile.
 */
#include "app/MainWindow.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "app/FindDialog.h"
#include "app/ReplaceDialog.h"
#include "app/ReplacePrompt.h"
#include "app/Rescue.h"
#include "print/PrintPreviewWindow.h"
#include "print/PrintProgressDialog.h"
#include "print/PrintSetupDialog.h"
#include "print/ThemedIcon.h"
#include "app/GoToOffsetDialog.h"
#include "app/PrintSettingsStore.h"
#include "app/Settings.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/Streams.h"

// value reads one key of the version record; the Qt version comes from the running library, not
// from that record.
QString aboutText(const VersionInfo& version) {
  const auto value = [&](const char* key) { return version.value(QString::fromLatin1(key)); };
  return MainWindow::tr("%1 %2\nA hex editor for Linux, built with Qt %3.\n\n%4\nLicence: %5\n%6")
      .arg(value("ProductName"), value("FileVersion"), QString::fromLatin1(qVersion()), value("LegalCopyright"),
           value("License"), value("Website"));
}

// Example: a work area at left 0 and 1920 wide, with a window 734 wide, gives x = (1920 - 734) / 2
// = 593; a work area only 600 wide gives x = 0.
QPoint centeredPosition(const QRect& workArea, int outerWidth, int outerHeight) {
  const int32_t w = workArea.width();
  const int32_t h = workArea.height();
  return {w < outerWidth ? 0 : workArea.left() + (w - outerWidth) / 2,
          h < outerHeight ? 0 : workArea.top() + (h - outerHeight) / 2};
}

namespace {

// A status-bar panel, as wide as the longest text it has shown. The file's
// panel stretches instead and shortens a long path in the middle, so that a
// long path never widens the window; its tool tip holds the whole path.
class StatusPanelLabel : public QLabel {
 public:
  StatusPanelLabel(QWidget* parent, bool stretches) : QLabel(parent), m_stretches(stretches) {
    setTextFormat(Qt::PlainText);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The file panel's horizontal policy Ignored lets the layout give it whatever width is left,
    // whatever its text is; the other panels ask for their size hint.
    setSizePolicy(stretches ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  // Asks for room for each text without asking for less again, so that the
  // panels beside it do not jump while the caret moves. A window too narrow
  // for them all shortens their texts rather than laying one over another.
  void fit(const QString& text) {
    if (m_stretches) return;
    // The 8 pixels cover the 3-pixel margin that paintEvent leaves on each side, with 2 to spare.
    // m_width only grows, so a shorter text keeps the panel's width.
    const int needed = fontMetrics().horizontalAdvance(text) + 2 * frameWidth() + 8;
    if (needed <= m_width) return;
    m_width = needed;
    updateGeometry();
  }
  QSize sizeHint() const override {
    QSize size = QLabel::sizeHint();
    if (!m_stretches) size.setWidth(m_width);
    return size;
  }
  QSize minimumSizeHint() const override {
    QSize size = QLabel::minimumSizeHint();
    // The minimum is the widest text or four M widths, whichever is smaller, so the status bar may
    // squeeze the panel below its text, which paintEvent then elides.
    if (!m_stretches) size.setWidth(std::min(m_width, fontMetrics().horizontalAdvance(QStringLiteral("MMMM"))));
    return size;
  }

 protected:
  // Draws the text itself, elided in the middle to the inner width, instead of QLabel's own
  // painting, so a squeezed panel still shows both ends of its text.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(3, 0, -3, 0);
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideMiddle, r.width()));
  }

 private:
  bool m_stretches;
  // The widest width that fit has asked for so far; 0 until the first text.
  int m_width = 0;
};

// Offsets as the address column shows them, with the decimal value.
QString offsetText(int64_t offset) {
  // Pads the hexadecimal part to eight digits: 496 gives "0x000001F0 (496)".
  return QStringLiteral("0x%1 (%2)")
      .arg(QString::number(offset, 16).toUpper().rightJustified(8, QLatin1Char('0')))
      .arg(offset);
}

// Drops empty sequences and repeats, so a standard key that has no binding on this desktop, or one
// equal to the fixed key beside it, leaves each key in the list only once.
QList<QKeySequence> keySequences(std::initializer_list<QKeySequence> keys) {
  QList<QKeySequence> result;
  for (const QKeySequence& k : keys) {
    if (!k.isEmpty() && !result.contains(k)) result << k;
  }
  return result;
}

// The theme's picture for a tool, or ours. The print picture is the print
// library's, which the preview shares.
QIcon toolIcon(const char* name) {
  const QString icon = QLatin1String(name);
  // The fallback names come after the tool's own name, while the resource file's name is always
  // built from the tool's own name.
  QStringList names{icon};
  // Themes without a picture of their own for these show a near one.
  if (icon == QLatin1String("edit-find-next")) names << QStringLiteral("go-next");
  if (icon == QLatin1String("document-edit")) {
    names << QStringLiteral("accessories-text-editor") << QStringLiteral("document-properties");
  }
  const QString folder =
      icon == QLatin1String("document-print") ? QStringLiteral(":/print/") : QStringLiteral(":/icons/");
  return themedIcon(names, folder + icon + QStringLiteral(".svg"));
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("mainWindow"));
  resize(734, 514);

  m_toolBar = new QToolBar(tr("Tool Bar"), this);
  m_toolBar->setObjectName(QStringLiteral("toolBar"));
  m_toolBar->setMovable(false);
  m_toolBar->setFloatable(false);
  m_toolBar->setIconSize(QSize(24, 24));
  // With no context menu, right-clicking the tool bar cannot hide it; the View menu's Tool Bar
  // item does that instead.
  setContextMenuPolicy(Qt::NoContextMenu);
  addToolBar(Qt::TopToolBarArea, m_toolBar);

  // Each tool action is also a menu action. The order of these calls is the order of the buttons,
  // with separators between the groups.
  addToolAction("New", tr("&New"), tr("New"), "document-new", &MainWindow::newFile);
  addToolAction("Open", tr("&Open..."), tr("Open File for Editing"), "document-open", &MainWindow::open);
  addToolAction("Save", tr("&Save"), tr("Save File"), "document-save", &MainWindow::saveFile);
  addToolAction("SaveAs", tr("Save &As..."), tr("Save File As..."), "document-save-as", &MainWindow::saveFileAs);
  addToolAction("PrintPreview", tr("Print Pre&view..."), tr("Print Preview"), "document-print-preview",
                &MainWindow::printPreview);
  addToolAction("Print", tr("&Print..."), tr("Print"), "document-print", &MainWindow::print);
  addToolSeparator();
  addToolAction("Delete", tr("&Delete"), tr("Delete Selected Text"), "edit-delete", &MainWindow::deleteSelection);
  addToolAction("Cut", tr("Cu&t"), tr("Cut"), "edit-cut", &MainWindow::cut);
  addToolAction("Copy", tr("&Copy"), tr("Copy"), "edit-copy", &MainWindow::copy);
  addToolAction("Paste", tr("&Paste"), tr("Paste"), "edit-paste", &MainWindow::paste);
  addToolSeparator();
  addToolAction("Search", tr("&Find..."), tr("Search"), "edit-find", &MainWindow::find);
  addToolAction("Replace", tr("&Replace..."), tr("Search and Replace"), "edit-find-replace", &MainWindow::replace);
  addToolAction("SearchAgain", tr("Find &Next"), tr("Search Again"), "edit-find-next", &MainWindow::findNext);
  addToolSeparator();
  addToolAction("Undo", tr("&Undo"), tr("Undo"), "edit-undo", &MainWindow::undo);
  addToolAction("Redo", tr("&Redo"), tr("Redo"), "edit-redo", &MainWindow::redo);
  addToolSeparator();
  // Checkable: triggering it toggles the check before updateEditMode runs, and updateEditMode
  // reads that check to set read-only.
  addToolAction("EditMode", tr("&Edit Mode"), tr("Toggle between Edit and View Mode"), "document-edit",
                &MainWindow::updateEditMode)
      ->setCheckable(true);

  for (QAction* a : m_actions) {
    // mid(6) drops the "action" prefix that addMenuAction puts before each name, so actionNew
    // names its button NewButton.
    if (QWidget* b = m_toolBar->widgetForAction(a)) b->setObjectName(a->objectName().mid(6) + QStringLiteral("Button"));
  }

  // Actions added without a handler are connected here to their own slots; the ones given a
  // handler run it through reportErrors.
  addMenuAction("Quit", tr("&Quit"), nullptr);
  connect(action("Quit"), &QAction::triggered, this, &QWidget::close);
  addMenuAction("SelectAll", tr("Select &All"), nullptr);
  connect(action("SelectAll"), &QAction::triggered, this, [this] { m_hex->selectAll(); });
  addMenuAction("Overwrite", tr("&Overwrite Mode"), nullptr)->setCheckable(true);
  // The editor's overwriteChanged signal then calls updateTypingMode, which sets this check and
  // the panel to match.
  connect(action("Overwrite"), &QAction::triggered, this, [this](bool on) { m_hex->setOverwriteMode(on); });
  addMenuAction("FindPrevious", tr("Find Pre&vious"), &MainWindow::findPrevious);
  addMenuAction("GoToOffset", tr("&Go to Offset..."), &MainWindow::goToOffset);
  addMenuAction("About", tr("&About Byteloom"), &MainWindow::showAbout);
  addMenuAction("AboutQt", tr("About &Qt"), nullptr);
  connect(action("AboutQt"), &QAction::triggered, qApp, &QApplication::aboutQt);

  // The desktop's keys where they mean the same here; fixed keys where the
  // desktops differ (Find Next is Ctrl+G on some, which is Go to Offset).
  action("New")->setShortcuts(QKeySequence::New);
  action("Open")->setShortcuts(QKeySequence::Open);
  action("Save")->setShortcuts(QKeySequence::Save);
  action("SaveAs")->setShortcuts(keySequences({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}));
  action("Print")->setShortcuts(QKeySequence::Print);
  action("Quit")->setShortcuts(keySequences({QKeySequence(QKeySequence::Quit), QKeySequence(Qt::CTRL | Qt::Key_Q)}));
  action("Undo")->setShortcuts(keySequences({QKeySequence(Qt::CTRL | Qt::Key_Z)}));
  action("Redo")->setShortcuts(keySequences({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
  action("Cut")->setShortcuts(QKeySequence::Cut);
  action("Copy")->setShortcuts(QKeySequence::Copy);
  action("Paste")->setShortcuts(QKeySequence::Paste);
  action("Delete")->setShortcuts(QKeySequence::Delete);
  action("SelectAll")->setShortcuts(QKeySequence::SelectAll);
  action("Overwrite")->setShortcuts(keySequences({QKeySequence(Qt::Key_Insert)}));
  action("Search")->setShortcuts(keySequences({QKeySequence(QKeySequence::Find), QKeySequence(Qt::CTRL | Qt::Key_F)}));
  action("Replace")->setShortcuts(
      keySequences({QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::CTRL | Qt::Key_H)}));
  action("SearchAgain")->setShortcuts(keySequences({QKeySequence(Qt::Key_F3)}));
  action("FindPrevious")->setShortcuts(keySequences({QKeySequence(Qt::SHIFT | Qt::Key_F3)}));
  action("GoToOffset")->setShortcuts(keySequences({QKeySequence(Qt::CTRL | Qt::Key_G)}));
  action("About")->setMenuRole(QAction::AboutRole);
  action("AboutQt")->setMenuRole(QAction::AboutQtRole);
  // The shortcuts work wherever the focus is in the window.
  addActions(QList<QAction*>(m_actions.begin(), m_actions.end()));

  m_hex = new HexView(this);
  m_hex->setObjectName(QStringLiteral("hex"));
  m_hex->viewFont().setName(QStringLiteral("Courier"));
  m_hex->viewFont().setPitch(fpFixed);
  m_hex->viewFont().setStyle({fsBold});
  m_hex->viewFont().setHeight(-15);
  // Saving keeps the undo history as the saved state; a file dropped on the
  // editor opens.
  m_hex->setOptions({eoGroupUndo, eoUndoAfterSave, eoDropFiles});
  connect(m_hex, &HexView::changed, this, [this] { documentChanged(); });
  connect(m_hex, &HexView::replaceAsked, this,
          [this](const std::string&, const std::string&, ReplaceAction* action) { askReplace(*action); });
  // *proceed is true only for the first choice, Copy.
  connect(m_hex, &HexView::largeCopyAsked, this, [this](qint64 bytes, bool* proceed) {
    const QString text = tr("The selection holds %1. Copying it puts all of it on the clipboard, which takes as much "
                            "memory again here, and in the program it is pasted into.\nCopy it all the same?")
                             .arg(sizeText(uint64_t(bytes)));
    *proceed = choose(this, text, m_version.value(QStringLiteral("ProductName")), QMessageBox::Question,
                      {{tr("&Copy"), chAccept}, {tr("Cancel"), chReject}}, 1) == 0;
  });
  // Only the first of the dropped files is opened.
  connect(m_hex, &HexView::filesDropped, this, [this](QPoint, const QStringList& Files) {
    // Opened once the drop has ended: the question about unsaved changes
    // must not run inside the drag and drop of the desktop.
    const QString file = Files.constFirst();
    QMetaObject::invokeMethod(
        this, [this, file] { reportErrors([&] { openFile(file); }); }, Qt::QueuedConnection);
  });
  // A moved caret or selection changes both the offsets shown and which commands can run.
  connect(m_hex, &HexView::selectionChanged, this, [this] {
    updateCaretPanels();
    updateActions();
  });
  connect(m_hex, &HexView::overwriteChanged, this, [this] { updateTypingMode(); });
  // A change of the clipboard can enable or disable Paste.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &MainWindow::updateActions);
  // Keys of the window's shortcuts never type in the editor, also while
  // their action is disabled.
  m_hex->installEventFilter(this);
  setCentralWidget(m_hex);
  setFocusProxy(m_hex);

  createMenus();
  createStatusBar();

  m_findDialog = new FindDialog(this);
  m_replaceDialog = new ReplaceDialog(this);
  m_replacePrompt = new ReplacePrompt(this);
  m_goToOffset = new GoToOffsetDialog(this);
  m_printProgress = new PrintProgressDialog(this);
  m_printPreview = new PrintPreviewWindow(m_hex, m_printProgress, this);
  m_printSetup = new PrintSetupDialog(this);
  m_printSetup->setPreviewWindow(m_printPreview);
  m_printSetup->setMeasure([this](PrintData& data) { return measure(data); });

  // Single shot: the check runs once for each start of the timer, and an error it raises is shown
  // by reportErrors instead of unwinding through the timer.
  m_diskCheck.setSingleShot(true);
  connect(&m_diskCheck, &QTimer::timeout, this, [this] { reportErrors([&] { checkFileOnDisk(); }); });

  m_openDialog.setOptions(FileDialogOption::FileMustExist);
  // The question before replacing a file is asked here (no
  // overwritePrompt), also for tools that answer the file dialog.

  QSettings settings;
  // The recent list is loaded before updateRecentMenu, which fills the submenu that createMenus
  // made.
  m_recent.load(settings);
  updateRecentMenu();

  // Last, because restoreWindow calls newFile, which uses the panels, the actions and the editor
  // set up above.
  restoreWindow();
}

MainWindow::~MainWindow() {
  // The editor outlives this object's members while Qt deletes the children.
  disconnect(m_hex, nullptr, this, nullptr);
  m_hex->removeEventFilter(this);
}

QAction* MainWindow::addMenuAction(const char* objectName, const QString& text, void (MainWindow::*handler)()) {
  auto* a = new QAction(text, this);
  // The "action" prefix is what action() and the tool buttons' names rely on.
  a->setObjectName(QStringLiteral("action") + QString::fromLatin1(objectName));
  // An error a handler raises is shown here; it never unwinds through Qt.
  if (handler) connect(a, &QAction::triggered, this, [this, handler] { reportErrors([&] { (this->*handler)(); }); });
  m_actions.push_back(a);
  return a;
}

QAction* MainWindow::addToolAction(const char* objectName, const QString& text, const QString& hint, const char* icon,
                                   void (MainWindow::*handler)()) {
  QAction* a = addMenuAction(objectName, text, handler);
  a->setToolTip(hint);
  a->setIcon(toolIcon(icon));
  m_toolBar->addAction(a);
  // The action was just added, so the tool bar has a widget for it.
  QWidget* widget = m_toolBar->widgetForAction(a);
  widget->setAccessibleName(hint);
  // The editor keeps the keyboard focus while the buttons are used.
  widget->setFocusPolicy(Qt::NoFocus);
  return a;
}

// A linear search by object name over every action made; it returns nullptr for a name never
// added.
QAction* MainWindow::action(const char* objectName) const {
  const QString name = QStringLiteral("action") + QString::fromLatin1(objectName);
  for (QAction* a : m_actions) {
    if (a->objectName() == name) return a;
  }
  return nullptr;
}

QToolButton* MainWindow::toolButton(const char* actionName) const {
  // nullptr when the action has no tool-bar button.
  return qobject_cast<QToolButton*>(m_toolBar->widgetForAction(action(actionName)));
}

void MainWindow::addToolSeparator() { m_toolBar->addSeparator(); }

void MainWindow::createMenus() {
  // The actions of a menu by name; "" is a separator, "Recent" the submenu.
  const auto menu = [this](const QString& title, std::initializer_list<const char*> names) {
    QMenu* m = menuBar()->addMenu(title);
    for (const char* name : names) {
      if (!*name) {
        m->addSeparator();
      } else if (QLatin1String(name) == QLatin1String("Recent")) {
        // m_recentMenu keeps the last "Recent" submenu made, so only one menu may name it.
        m_recentMenu = m->addMenu(tr("Open &Recent"));
        m_recentMenu->setObjectName(QStringLiteral("recentMenu"));
      } else {
        m->addAction(action(name));
      }
    }
    return m;
  };
  menu(tr("&File"), {"New", "Open", "Recent", "", "Save", "SaveAs", "", "PrintPreview", "Print", "", "Quit"});
  menu(tr("&Edit"),
       {"Undo", "Redo", "", "Cut", "Copy", "Paste", "Delete", "", "SelectAll", "", "Overwrite", "EditMode"});
  menu(tr("&Search"), {"Search", "Replace", "SearchAgain", "FindPrevious", "", "GoToOffset"});

  QMenu* view = menuBar()->addMenu(tr("&View"));
  // The tool bar's own toggle action shows and hides it and stays checked in step with it.
  QAction* toolBar = m_toolBar->toggleViewAction();
  toolBar->setText(tr("&Tool Bar"));
  view->addAction(toolBar);
  auto* statusBarShown = view->addAction(tr("&Status Bar"));
  statusBarShown->setCheckable(true);
  statusBarShown->setChecked(true);
  // The status bar starts out shown, matching the item's first check.
  connect(statusBarShown, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });

  menu(tr("&Help"), {"About", "AboutQt"});
}

void MainWindow::createStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("statusBar"));
  // The names are in StatusPanel's order, 0 to 5, so m_panels[i] is the panel whose enum value is
  // i.
  const char* const names[] = {"EditModePanel", "ModifiedPanel",  "FilePanel",
                               "CaretPanel",    "SelectionPanel", "TypingModePanel"};
  for (int i = 0; i < 6; ++i) {
    // Only the file panel stretches.
    auto* panel = new StatusPanelLabel(bar, StatusPanel(i) == StatusPanel::file);
    panel->setObjectName(QString::fromLatin1(names[i]));
    m_panels.push_back(panel);
  }
  // Room for the longer text of each pair from the start.
  const auto fit = [this](StatusPanel panel, std::initializer_list<QString> texts) {
    // fit only ever widens a panel, so calling it with each text leaves room for the widest one.
    for (const QString& t : texts) static_cast<StatusPanelLabel*>(m_panels[size_t(panel)])->fit(t);
  };
  fit(StatusPanel::editMode, {tr("Edit Mode"), tr("Read-Only")});
  fit(StatusPanel::modified, {tr("MODIFIED")});
  fit(StatusPanel::typingMode, {tr("Insert"), tr("Overwrite")});
  // Left to right: where the caret is, what is selected, how typing works,
  // the file.
  for (StatusPanel p : {StatusPanel::caret, StatusPanel::selection, StatusPanel::typingMode, StatusPanel::editMode,
                        StatusPanel::modified}) {
    bar->addWidget(m_panels[size_t(p)]);
  }
  // The file panel is added last, with stretch 1, so it takes whatever width the fixed panels
  // leave.
  bar->addWidget(m_panels[size_t(StatusPanel::file)], 1);
  // A first text until newFile sets the mode from the Edit Mode action.
  setPanelText(StatusPanel::editMode, tr("Read-Only"));
}

QString MainWindow::panelText(StatusPanel panel) const { return m_panels.at(size_t(panel))->text(); }

void MainWindow::setPanelText(StatusPanel which, const QString& text) {
  auto* panel = static_cast<StatusPanelLabel*>(m_panels.at(size_t(which)));
  panel->setText(text);
  panel->fit(text);
  // Only the file panel has a tool tip, holding the path that its painting may shorten; the other
  // panels clear theirs.
  panel->setToolTip(which == StatusPanel::file ? text : QString());
}

void MainWindow::showFileName() {
  setPanelText(StatusPanel::file, m_fileName);
  updateTitle();
}

QString MainWindow::documentName() const {
  // Only the last part of the path is used: /home/a/data.bin gives data.bin.
  return m_fileName.isEmpty() ? tr("Untitled") : QFileInfo(m_fileName).fileName();
}

void MainWindow::updateTitle() {
  // [*] is Qt's placeholder that setWindowModified turns into the modified mark, so
  // documentChanged marks the title without building it again.
  setWindowTitle(tr("%1[*] - %2").arg(documentName(), m_version.value(QStringLiteral("ProductName"))));
}

void MainWindow::updateCaretPanels() {
  // The caret is the selection's end; a negative index is shown as offset 0 and counts as no
  // selection.
  const HexPosition caret = m_hex->selEnd();
  setPanelText(StatusPanel::caret, tr("Offset: %1").arg(offsetText(std::max<int64_t>(caret.index, 0))));
  const HexPosition start = m_hex->selStart();
  QString selection;
  if (start == caret || caret.index < 0) {
    selection = tr("No selection");
  } else {
    const int64_t bytes = m_hex->selLength().index;
    // A length of 0 bytes while start and caret are apart is a selection within one byte, hence
    // half a byte. For example, 5 bytes from offset 16 read "Selection: 0x00000010 (16), 5 bytes".
    const QString length = bytes == 0 ? tr("half a byte") : bytes == 1 ? tr("1 byte") : tr("%1 bytes").arg(bytes);
    selection = tr("Selection: %1, %2").arg(offsetText(m_hex->selLow().index), length);
  }
  setPanelText(StatusPanel::selection, selection);
}

void MainWindow::updateTypingMode() {
  const bool overwrite = m_hex->states().testFlag(esOverwrite);
  setPanelText(StatusPanel::typingMode, overwrite ? tr("Overwrite") : tr("Insert"));
  action("Overwrite")->setChecked(overwrite);
}

void MainWindow::updateActions() {
  const auto enable = [this](const char* name, bool on) { action(name)->setEnabled(on); };
  enable("Undo", m_hex->canRun(HexCommand::Undo));
  enable("Redo", m_hex->canRun(HexCommand::Redo));
  enable("Cut", m_hex->canRun(HexCommand::Cut));
  enable("Copy", m_hex->canRun(HexCommand::Copy));
  enable("Paste", m_hex->canRun(HexCommand::Paste));
  enable("Delete", m_hex->canRun(HexCommand::ClearSelection));
  enable("SelectAll", m_hex->canRun(HexCommand::SelectAll));
  enable("Search", m_hex->canRun(HexCommand::Find));
  enable("Replace", m_hex->canRun(HexCommand::Replace));
  // Find Next and Find Previous repeat the last search, so both need a search to have run and its
  // command to be runnable now.
  const bool again = m_canSearchAgain && m_hex->canRun(m_lastSearchCommand);
  enable("SearchAgain", again);
  enable("FindPrevious", again);
  enable("GoToOffset", m_hex->editArea() != eaNone);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == m_hex && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // A key the editor claims for itself goes to it, even when a disabled action has the same
    // shortcut.
    if (!m_hex->claimsKey(k)) {
      // Example: with Undo disabled, Ctrl+Z reaches this filter and is swallowed here instead of
      // reaching the editor.
      const QKeySequence pressed(k->keyCombination());
      for (QAction* a : m_actions) {
        // An enabled action took its key before the editor saw it.
        if (!a->isEnabled() && a->shortcuts().contains(pressed)) return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

void MainWindow::restoreWindow() {
  QSettings settings;
  const QByteArray geometry = settings.value(QStringLiteral("MainWindow/Geometry")).toByteArray();
  // Saved geometry that is missing or rejected by restoreGeometry leaves the default 734 by 514
  // size, centred in the primary screen's available area.
  if (geometry.isEmpty() || !restoreGeometry(geometry)) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
      const QRect outer = frameGeometry();
      move(centeredPosition(screen->availableGeometry(), outer.width(), outer.height()));
    }
  }
  m_fileName.clear();
  // newFile runs as for the New command, giving the empty document its panels, modes and title.
  newFile();
}

void MainWindow::documentChanged() {
  // Called on every editor change; the modified panel and the title's [*] follow the editor's
  // modified flag.
  const bool modified = m_hex->modified();
  setPanelText(StatusPanel::modified, modified ? tr("MODIFIED") : QString());
  setWindowModified(modified);
  updateActions();
}

void MainWindow::newFile() {
  // When maybeSave says not to go on, the current document stays untouched.
  if (!maybeSave()) return;
  m_hex->clear();
  setPanelText(StatusPanel::modified, QString());
  m_fileName.clear();
  showFileName();
  rememberDiskState();
  watchCurrentFile();
  resetSearch();
  resetPrintData();
  // A new document starts in overwrite mode and in edit mode.
  m_hex->setOverwriteMode(true);
  // setChecked does not emit triggered, so updateEditMode is called directly to apply the check.
  action("EditMode")->setChecked(true);
  updateEditMode();
  documentChanged();
  updateCaretPanels();
  updateTypingMode();
}

void MainWindow::updateEditMode() {
  m_hex->setReadOnly(!action("EditMode")->isChecked());
  setPanelText(StatusPanel::editMode, m_hex->readOnly() ? tr("Read-Only") : tr("Edit Mode"));
  updateActions();
}

void MainWindow::closeEvent(QCloseEvent* e) {
  bool close = false;
  // If maybeSave raises an error, reportErrors shows it and close stays false, so the window stays
  // open.
  reportErrors([&] { close = maybeSave(); });
  if (!close) {
    e->ignore();
    return;
  }
  // Settings are saved only once the close goes ahead.
  saveSettings();
  e->accept();
}

void MainWindow::saveSettings() {
  QSettings settings;
  settings.setValue(QStringLiteral("MainWindow/Geometry"), saveGeometry());
  syncPrivately(settings);
}

// ------------------------------------------------------------ other dialogs

void MainWindow::goToOffset() {
  // The caret is clamped to 0, as in the status panel, since the editor's index can be negative.
  m_goToOffset->setPosition(std::max<int64_t>(m_hex->selEnd().index, 0), m_hex->dataSize());
  // On Cancel nothing moves; on Go the caret moves to the target, extending the selection when the
  // dialog says so.
  if (showModal(m_goToOffset) != QDialog::Accepted) return;
  m_hex->moveCaretTo(m_goToOffset->target(), m_goToOffset->extendSelection());
}

void MainWindow::showAbout() {
  messageBox(this, aboutText(m_version), tr("About %1").arg(m_version.value(QStringLiteral("ProductName"))),
             QMessageBox::Information, QMessageBox::Ok);
}

// The editing commands forward to the editor; updateActions keeps their actions enabled only while
// the editor can run them.
void MainWindow::deleteSelection() { m_hex->clearSelection(); }
void MainWindow::cut() { m_hex->cut(); }
void MainWindow::copy() { m_hex->copy(); }
void MainWindow::paste() { m_hex->paste(); }
void MainWindow::undo() { m_hex->undo(); }
void MainWindow::redo() { m_hex->redo(); }
