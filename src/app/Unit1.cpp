/*
 * Builds the main window around a TKHexEditor. One QAction per command serves as tool-bar button,
 * menu item and window-wide shortcut, and six status-bar panels follow the caret, selection,
 * typing mode, edit mode, modified flag and file name. Open, Save and Save As go through
 * maybeSave, loadFile and saveTo, and each change of current file records the file's disk state
 * and rewatches it. A QFileSystemWatcher and a single-shot timer compare the disk with that
 * record, then ask whether to reload, keep the window's bytes or save elsewhere; Save asks the
 * same before overwriting. Recent files and window geometry are kept in QSettings and written
 * privately.
 */
#include "app/Unit1.h"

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

#include "app/Forms.h"
#include "app/GoToOffsetDialog.h"
#include "app/PrintSettingsStore.h"
#include "app/Settings.h"
#include "app/ToolImages.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/Streams.h"

TForm1* Form1 = nullptr;

QString AboutText(const TVersionInfo& Version) {
  const auto value = [&](const char* key) { return Version.Value(QString::fromLatin1(key)); };
  return TForm1::tr("%1 %2\nA hex editor for Linux, built with Qt %3.\n\n%4\nLicence: %5\n%6")
      .arg(value("ProductName"), value("FileVersion"), QString::fromLatin1(qVersion()), value("LegalCopyright"),
           value("License"), value("Website"));
}

TPoint CenteredPosition(const TRect& WorkArea, int OuterWidth, int OuterHeight) {
  const int32_t w = WorkArea.Width();
  const int32_t h = WorkArea.Height();
  // A work area narrower or shorter than the window puts that coordinate at 0 rather than at a
  // negative offset; for example, area 0,0 1920x1040 with a 734x514 window gives 593,263.
  return {w < OuterWidth ? 0 : WorkArea.Left + (w - OuterWidth) / 2,
          h < OuterHeight ? 0 : WorkArea.Top + (h - OuterHeight) / 2};
}

namespace {

// A status-bar panel, as wide as the longest text it has shown. The file's
// panel stretches instead and shortens a long path in the middle, so that a
// long path never widens the window; its tool tip holds the whole path.
class TStatusPanel : public QLabel {
 public:
  TStatusPanel(QWidget* parent, bool stretches) : QLabel(parent), FStretches(stretches) {
    setTextFormat(Qt::PlainText);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // An Ignored width lets the layout give the file panel any width, including less than its text
    // needs; paintEvent then elides the text.
    if (stretches) setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }
  // Makes room for each text without shrinking again, so that the panels
  // beside it do not jump while the caret moves.
  void Fit(const QString& Text) {
    if (FStretches) return;
    // The 8 extra pixels cover the 3-pixel inset on each side that paintEvent draws within, with 2
    // to spare.
    const int needed = fontMetrics().horizontalAdvance(Text) + 2 * frameWidth() + 8;
    if (needed > minimumWidth()) setMinimumWidth(needed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(3, 0, -3, 0);
    // Painting replaces QLabel's own drawing so the text is elided in the middle to the panel's
    // width, keeping both ends of a long path visible.
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideMiddle, r.width()));
  }

 private:
  bool FStretches;
};

// Offsets as the address column shows them, with the decimal value.
QString OffsetText(int64_t offset) {
  // Example: offset 255 gives "0x000000FF (255)"; longer hex values are not cut, since
  // rightJustified only pads.
  return QStringLiteral("0x%1 (%2)")
      .arg(QString::number(offset, 16).toUpper().rightJustified(8, QLatin1Char('0')))
      .arg(offset);
}

QList<QKeySequence> Keys(std::initializer_list<QKeySequence> keys) {
  QList<QKeySequence> result;
  for (const QKeySequence& k : keys) {
    // Drops empty sequences, which a standard key gives where the platform has no binding for it,
    // and repeats, so a standard key equal to a fixed one appears once.
    if (!k.isEmpty() && !result.contains(k)) result << k;
  }
  return result;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("Form1"));
  setFont(DialogFont());
  resize(734, 514);

  // Filled before the buttons are made, since AddButton indexes it by image number.
  for (int i = 0; i < ToolImageCount; ++i) ImageList1.push_back(ToolImage(i));

  ToolBar1 = new QToolBar(tr("Tool Bar"), this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setIconSize(QSize(ToolImageSize, ToolImageSize));
  // The height 30 matches the fixed 31 by 30 button size, so the bar holds one row with no
  // margins.
  ToolBar1->setFixedHeight(30);
  ToolBar1->setContentsMargins(0, 0, 0, 0);
  ToolBar1->layout()->setSpacing(0);
  ToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
  setContextMenuPolicy(Qt::NoContextMenu);
  addToolBar(Qt::TopToolBarArea, ToolBar1);

  // The number is the image index, and the bar's order differs from the image order. Each button
  // is an action from addMenuAction, so it also appears in the menus and among the shortcuts.
  AddButton("New", tr("&New"), tr("New"), 0, &TForm1::btnnewClick);
  AddButton("Open", tr("&Open..."), tr("Open File for Editing"), 1, &TForm1::btnopenClick);
  AddButton("Save", tr("&Save"), tr("Save File"), 2, &TForm1::btnsaveClick);
  AddButton("SaveAs", tr("Save &As..."), tr("Save File As..."), 3, &TForm1::btnsaveasClick);
  AddButton("PrintPreview", tr("Print Pre&view..."), tr("Print Preview"), 4, &TForm1::btnprintpreviewClick);
  AddButton("Print", tr("&Print..."), tr("Print"), 5, &TForm1::btnprintClick);
  AddSeparator();
  AddButton("Delete", tr("&Delete"), tr("Delete Selected Text"), 11, &TForm1::btndeleteClick);
  AddButton("Cut", tr("Cu&t"), tr("Cut"), 7, &TForm1::btncutClick);
  AddButton("Copy", tr("&Copy"), tr("Copy"), 6, &TForm1::btncopyClick);
  AddButton("Paste", tr("&Paste"), tr("Paste"), 8, &TForm1::btnpasteClick);
  AddSeparator();
  AddButton("Search", tr("&Find..."), tr("Search"), 12, &TForm1::btnsearchClick);
  AddButton("Replace", tr("&Replace..."), tr("Search and Replace"), 14, &TForm1::btnreplaceClick);
  AddButton("SearchAgain", tr("Find &Next"), tr("Search Again"), 13, &TForm1::btnsearchagainClick);
  AddSeparator();
  AddButton("Undo", tr("&Undo"), tr("Undo"), 9, &TForm1::btnundoClick);
  AddButton("Redo", tr("&Redo"), tr("Redo"), 10, &TForm1::btnredoClick);
  AddSeparator();
  // Checkable: its checked state is what decides read-only in btneditmodeClick.
  AddButton("EditMode", tr("&Edit Mode"), tr("Toggle between Edit and View Mode"), 15, &TForm1::btneditmodeClick)
      ->setCheckable(true);

  const auto button = [this](const char* name) {
    // widgetForAction gives the QToolButton the bar made for the action; it is named btn plus the
    // lower-case action name, for example btnsaveas.
    auto* b = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(action(name)));
    b->setObjectName(QStringLiteral("btn") + QString::fromLatin1(name).toLower());
    return b;
  };
  btnnew = button("New");
  btnopen = button("Open");
  btnsave = button("Save");
  btnsaveas = button("SaveAs");
  btnprintpreview = button("PrintPreview");
  btnprint = button("Print");
  btndelete = button("Delete");
  btncut = button("Cut");
  btncopy = button("Copy");
  btnpaste = button("Paste");
  btnsearch = button("Search");
  btnreplace = button("Replace");
  btnsearchagain = button("SearchAgain");
  btnundo = button("Undo");
  btnredo = button("Redo");
  btneditmode = button("EditMode");

  // Actions with a null handler get their slot connected directly below, without the ReportErrors
  // wrapper.
  addMenuAction("Quit", tr("&Quit"), nullptr);
  connect(action("Quit"), &QAction::triggered, this, &QWidget::close);
  addMenuAction("SelectAll", tr("Select &All"), nullptr);
  connect(action("SelectAll"), &QAction::triggered, this, [this] { hex->selectAll(); });
  addMenuAction("Overwrite", tr("&Overwrite Mode"), nullptr)->setCheckable(true);
  connect(action("Overwrite"), &QAction::triggered, this,
          [this](bool on) { hex->setOverwriteMode(on); });
  addMenuAction("FindPrevious", tr("Find Pre&vious"), &TForm1::findPrevious);
  addMenuAction("GoToOffset", tr("&Go to Offset..."), &TForm1::goToOffset);
  addMenuAction("About", tr("&About Byteloom"), &TForm1::showAbout);
  addMenuAction("AboutQt", tr("About &Qt"), nullptr);
  connect(action("AboutQt"), &QAction::triggered, qApp, &QApplication::aboutQt);

  // The desktop's keys where they mean the same here; fixed keys where the
  // desktops differ (Find Next is Ctrl+G on some, which is Go to Offset).
  action("New")->setShortcuts(QKeySequence::New);
  action("Open")->setShortcuts(QKeySequence::Open);
  action("Save")->setShortcuts(QKeySequence::Save);
  action("SaveAs")->setShortcuts(Keys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}));
  action("Print")->setShortcuts(QKeySequence::Print);
  // Both the platform's Quit key and Ctrl+Q are kept, so Ctrl+Q works where the standard key
  // differs; Keys drops the pair to one if they are equal.
  action("Quit")->setShortcuts(Keys({QKeySequence(QKeySequence::Quit), QKeySequence(Qt::CTRL | Qt::Key_Q)}));
  action("Undo")->setShortcuts(Keys({QKeySequence(Qt::CTRL | Qt::Key_Z)}));
  action("Redo")->setShortcuts(Keys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
  action("Cut")->setShortcuts(QKeySequence::Cut);
  action("Copy")->setShortcuts(QKeySequence::Copy);
  action("Paste")->setShortcuts(QKeySequence::Paste);
  action("Delete")->setShortcuts(QKeySequence::Delete);
  action("SelectAll")->setShortcuts(QKeySequence::SelectAll);
  action("Overwrite")->setShortcuts(Keys({QKeySequence(Qt::Key_Insert)}));
  action("Search")->setShortcuts(Keys({QKeySequence(QKeySequence::Find), QKeySequence(Qt::CTRL | Qt::Key_F)}));
  action("Replace")->setShortcuts(Keys({QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::CTRL | Qt::Key_H)}));
  action("SearchAgain")->setShortcuts(Keys({QKeySequence(Qt::Key_F3)}));
  action("FindPrevious")->setShortcuts(Keys({QKeySequence(Qt::SHIFT | Qt::Key_F3)}));
  action("GoToOffset")->setShortcuts(Keys({QKeySequence(Qt::CTRL | Qt::Key_G)}));
  action("About")->setMenuRole(QAction::AboutRole);
  action("AboutQt")->setMenuRole(QAction::AboutQtRole);
  // The shortcuts work wherever the focus is in the window.
  addActions(QList<QAction*>(m_actions.begin(), m_actions.end()));

  hex = new TKHexEditor(this);
  hex->setObjectName(QStringLiteral("hex"));
  hex->Font().SetName(QStringLiteral("Courier"));
  hex->Font().SetPitch(fpFixed);
  hex->Font().SetStyle({fsBold});
  hex->Font().SetHeight(-15);
  // Saving keeps the undo history as the saved state; a file dropped on the
  // editor opens.
  hex->SetOptions({eoGroupUndo, eoUndoAfterSave, eoDropFiles});
  connect(hex, &TKCustomHexEditor::changed, this, [this] { hexChange(); });
  // OnReplaceText is a plain callback rather than a signal, so the destructor clears it by hand.
  hex->OnReplaceText = [this](TKCustomHexEditor*, const std::string& TextToFind, const std::string& TextToReplace,
                              TKHexEditorReplaceAction& Action) { hexReplaceText(TextToFind, TextToReplace, Action); };
  connect(hex, &TKCustomHexEditor::filesDropped, this, [this](QPoint, const QStringList& Files) {
    // Opened once the drop has ended: the question about unsaved changes
    // must not run inside the drag and drop of the desktop.
    const QString file = Files.constFirst();
    QMetaObject::invokeMethod(
        this, [this, file] { ReportErrors([&] { OpenFile(file); }); }, Qt::QueuedConnection);
  });
  connect(hex, &TKCustomHexEditor::selectionChanged, this, [this] {
    updateCaretPanels();
    updateActions();
  });
  connect(hex, &TKCustomHexEditor::overwriteChanged, this, [this] { updateTypingMode(); });
  // Paste depends on the clipboard, so the enabled states are refreshed on every clipboard change.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TForm1::updateActions);
  // Keys of the window's shortcuts never type in the editor, also while
  // their action is disabled.
  hex->installEventFilter(this);
  setCentralWidget(hex);
  // Focus given to the window goes on to the editor.
  setFocusProxy(hex);

  // Menus come after every action exists, since createMenus looks them up by name. The status bar
  // must exist before FormCreate, whose btnnewClick writes to the panels.
  createMenus();
  createStatusBar();

  m_goToOffset = new GoToOffsetDialog(this);

  // Single-shot: each watcher signal restarts the timer, so a burst of signals yields one check.
  m_diskCheck.setSingleShot(true);
  connect(&m_diskCheck, &QTimer::timeout, this, [this] { ReportErrors([&] { checkFileOnDisk(); }); });

  od.SetOptions(FileDialogOption::FileMustExist);
  // The question before replacing a file is asked here, also for tools
  // that answer the file dialog.
  sd.SetOptions({});

  QSettings settings;
  // m_recentMenu was made by createMenus above, so updateRecentMenu can fill it.
  m_recent.load(settings);
  updateRecentMenu();

  // FormCreate comes last because it uses every widget above: it restores the geometry and starts
  // an empty document.
  FormCreate();
}

TForm1::~TForm1() {
  // The editor outlives this object's members while Qt deletes the children.
  disconnect(hex, nullptr, this, nullptr);
  hex->OnReplaceText = nullptr;
  hex->removeEventFilter(this);
  disconnect(hex, nullptr, this, nullptr);
}

QAction* TForm1::addMenuAction(const char* objectName, const QString& text, void (TForm1::*handler)()) {
  auto* a = new QAction(text, this);
  a->setObjectName(QStringLiteral("action") + QString::fromLatin1(objectName));
  // An error a handler raises is shown here; it never unwinds through Qt.
  if (handler) connect(a, &QAction::triggered, this, [this, handler] { ReportErrors([&] { (this->*handler)(); }); });
  m_actions.push_back(a);
  return a;
}

QAction* TForm1::AddButton(const char* objectName, const QString& text, const QString& hint, int image,
                           void (TForm1::*handler)()) {
  QAction* a = addMenuAction(objectName, text, handler);
  a->setToolTip(hint);
  // image must be below ToolImageCount, which is the number of icons ImageList1 holds.
  a->setIcon(ImageList1[size_t(image)]);
  ToolBar1->addAction(a);
  QWidget* widget = ToolBar1->widgetForAction(a);
  widget->setAccessibleName(hint);
  widget->setFixedSize(31, 30);
  // The editor keeps the keyboard focus while the buttons are used.
  widget->setFocusPolicy(Qt::NoFocus);
  return a;
}

// Returns nullptr for a name that was never added; every caller here uses the result directly, so
// names must match those given to addMenuAction.
QAction* TForm1::action(const char* objectName) const {
  const QString name = QStringLiteral("action") + QString::fromLatin1(objectName);
  for (QAction* a : m_actions) {
    if (a->objectName() == name) return a;
  }
  return nullptr;
}

void TForm1::AddSeparator() {
  auto* line = new QFrame(ToolBar1);
  line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
  line->setFixedWidth(8);
  ToolBar1->addWidget(line);
}

void TForm1::createMenus() {
  // The actions of a menu by name; "" is a separator, "Recent" the submenu.
  const auto menu = [this](const QString& title, std::initializer_list<const char*> names) {
    QMenu* m = menuBar()->addMenu(title);
    for (const char* name : names) {
      // !*name is true for the empty string, which marks a separator.
      if (!*name) {
        m->addSeparator();
      } else if (QLatin1String(name) == QLatin1String("Recent")) {
        // The submenu is made here and filled by updateRecentMenu, so createMenus must run before
        // the first updateRecentMenu.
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
  // The bar's own toggle action keeps its check mark in step with the bar's visibility.
  QAction* toolBar = ToolBar1->toggleViewAction();
  toolBar->setText(tr("&Tool Bar"));
  view->addAction(toolBar);
  auto* statusBarShown = view->addAction(tr("&Status Bar"));
  statusBarShown->setCheckable(true);
  statusBarShown->setChecked(true);
  connect(statusBarShown, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });

  menu(tr("&Help"), {"About", "AboutQt"});
}

void TForm1::createStatusBar() {
  StatusBar1 = statusBar();
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setFixedHeight(19);
  const char* const names[] = {"EditModePanel", "ModifiedPanel", "FilePanel", "CaretPanel", "SelectionPanel",
                               "TypingModePanel"};
  for (int i = 0; i < 6; ++i) {
    // Panels are made in StatusPanel order, so FPanels can be indexed by the enum; only the file
    // panel stretches.
    auto* panel = new TStatusPanel(StatusBar1, StatusPanel(i) == StatusPanel::file);
    panel->setObjectName(QString::fromLatin1(names[i]));
    FPanels.push_back(panel);
  }
  // Room for the longer text of each pair from the start.
  const auto fit = [this](StatusPanel panel, std::initializer_list<QString> texts) {
    for (const QString& t : texts) static_cast<TStatusPanel*>(FPanels[size_t(panel)])->Fit(t);
  };
  fit(StatusPanel::editMode, {tr("Edit Mode"), tr("Read-Only")});
  fit(StatusPanel::modified, {tr("MODIFIED")});
  fit(StatusPanel::typingMode, {tr("Insert"), tr("Overwrite")});
  // Left to right: where the caret is, what is selected, how typing works,
  // the file.
  for (StatusPanel p : {StatusPanel::caret, StatusPanel::selection, StatusPanel::typingMode, StatusPanel::editMode,
                        StatusPanel::modified}) {
    // Added in display order, which differs from FPanels' order; the file panel gets stretch 1 and
    // takes the width that is left.
    StatusBar1->addWidget(FPanels[size_t(p)]);
  }
  StatusBar1->addWidget(FPanels[size_t(StatusPanel::file)], 1);
  SetPanelText(int(StatusPanel::editMode), tr("Read-Only"));
}

QString TForm1::PanelText(int Index) const { return FPanels.at(size_t(Index))->text(); }

// Fit runs on every text, so a panel only grows. Only the file panel gets a tool tip; the others
// have theirs cleared.
void TForm1::SetPanelText(int Index, const QString& Text) {
  auto* panel = static_cast<TStatusPanel*>(FPanels.at(size_t(Index)));
  panel->setText(Text);
  panel->Fit(Text);
  panel->setToolTip(StatusPanel(Index) == StatusPanel::file ? Text : QString());
}

void TForm1::ShowFileName() {
  SetPanelText(int(StatusPanel::file), CurrentFileName);
  updateTitle();
}

QString TForm1::documentName() const {
  return CurrentFileName.isEmpty() ? tr("Untitled") : QFileInfo(CurrentFileName).fileName();
}

void TForm1::updateTitle() {
  // [*] is Qt's placeholder that shows a modified mark while setWindowModified is true and
  // disappears otherwise.
  setWindowTitle(tr("%1[*] - %2").arg(documentName(), ver.Value(QStringLiteral("ProductName"))));
}

void TForm1::updateCaretPanels() {
  const TKHexEditorSelection caret = hex->SelEnd();
  // A negative caret index is shown as offset 0.
  SetPanelText(int(StatusPanel::caret), tr("Offset: %1").arg(OffsetText(std::max(caret.Index, 0))));
  const TKHexEditorSelection start = hex->SelStart();
  QString selection;
  if (start == caret || caret.Index < 0) {
    selection = tr("No selection");
  } else {
    const int32_t bytes = hex->SelLength().Index;
    // Ends that differ while the byte count is 0 are shown as half a byte; otherwise the count is
    // used, for example "16 bytes".
    const QString length = bytes == 0   ? tr("half a byte")
                           : bytes == 1 ? tr("1 byte")
                                        : tr("%1 bytes").arg(bytes);
    selection = tr("Selection: %1, %2").arg(OffsetText(hex->SelLow().Index), length);
  }
  SetPanelText(int(StatusPanel::selection), selection);
}

void TForm1::updateTypingMode() {
  const bool overwrite = hex->States().Contains(esOverwrite);
  SetPanelText(int(StatusPanel::typingMode), overwrite ? tr("Overwrite") : tr("Insert"));
  action("Overwrite")->setChecked(overwrite);
}

void TForm1::updateActions() {
  const auto enable = [this](const char* name, bool on) { action(name)->setEnabled(on); };
  enable("Undo", hex->canRun(HexCommand::Undo));
  enable("Redo", hex->canRun(HexCommand::Redo));
  enable("Cut", hex->canRun(HexCommand::Cut));
  enable("Copy", hex->canRun(HexCommand::Copy));
  enable("Paste", hex->canRun(HexCommand::Paste));
  enable("Delete", hex->canRun(HexCommand::ClearSelection));
  enable("SelectAll", hex->canRun(HexCommand::SelectAll));
  enable("Search", hex->canRun(HexCommand::Find));
  enable("Replace", hex->canRun(HexCommand::Replace));
  // Search Again and Find Previous both need an earlier search (m_canSearchAgain) and the editor's
  // consent to run the last search command.
  const bool again = m_canSearchAgain && hex->canRun(LastSearchCommand);
  enable("SearchAgain", again);
  enable("FindPrevious", again);
  enable("GoToOffset", hex->EditArea() != eaNone);
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
  if (watched == hex && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Keys that the editor claims pass through untouched.
    if (!hex->ClaimsKey(k)) {
      const QKeySequence pressed(k->keyCombination());
      for (QAction* a : m_actions) {
        // An enabled action took its key before the editor saw it.
        if (!a->isEnabled() && a->shortcuts().contains(pressed)) return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

void TForm1::FormCreate() {
  QSettings settings;
  const QByteArray geometry = settings.value(QStringLiteral("MainWindow/Geometry")).toByteArray();
  // A saved geometry that restoreGeometry rejects is treated as absent, and the window is centred
  // instead.
  if (geometry.isEmpty() || !restoreGeometry(geometry)) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
      const QRect outer = frameGeometry();
      // frameGeometry includes the window frame, so the centring allows for the title bar and
      // borders.
      const TPoint p = CenteredPosition(TRect::FromQRect(screen->availableGeometry()), outer.width(), outer.height());
      move(p.X, p.Y);
    }
  }
  // btnnewClick first asks maybeSave, which returns at once unless the editor reports changes,
  // then resets the document and all panels.
  CurrentFileName.clear();
  btnnewClick();
}

void TForm1::hexChange() {
  const bool modified = hex->Modified();
  SetPanelText(int(StatusPanel::modified), modified ? tr("MODIFIED") : QString());
  // Drives the [*] mark in the title that updateTitle sets.
  setWindowModified(modified);
  updateActions();
}

void TForm1::btnnewClick() {
  // Cancelling the save question leaves everything as it was.
  if (!maybeSave()) return;
  hex->Clear();
  SetPanelText(int(StatusPanel::modified), QString());
  CurrentFileName.clear();
  ShowFileName();
  rememberDiskState();
  watchCurrentFile();
  NewSearchData();
  NewPrintData();
  // Overwrite mode and the checked Edit Mode action are set before btneditmodeClick, so a new
  // document starts editable and the panel says so.
  hex->setOverwriteMode(true);
  action("EditMode")->setChecked(true);
  btneditmodeClick();
  hexChange();
  updateCaretPanels();
  updateTypingMode();
}

void TForm1::btneditmodeClick() {
  hex->SetReadOnly(!action("EditMode")->isChecked());
  SetPanelText(int(StatusPanel::editMode), hex->ReadOnly() ? tr("Read-Only") : tr("Edit Mode"));
  updateActions();
}

bool TForm1::maybeSave() {
  if (!hex->Modified()) return true;
  const QString text = tr("Save changes to \"%1\"?\nYour changes are lost if you don't save them.").arg(documentName());
  // The answer is the index in the list: 0 is Save and 1 is Discard; anything else, Cancel
  // included, stops the caller.
  const int answer = Choose(this, text, ver.Value(QStringLiteral("ProductName")), mtWarning,
                            {{tr("&Save"), chAccept}, {tr("&Discard"), chDestructive}, {tr("Cancel"), chReject}});
  switch (answer) {
    // Save's own result decides, so a failed or cancelled save keeps the document open.
    case 0: return save();
    case 1: return true;
    default: return false;
  }
}

void TForm1::closeEvent(QCloseEvent* e) {
  bool close = false;
  // Errors from maybeSave are reported inside; close then stays false and the window stays open.
  ReportErrors([&] { close = maybeSave(); });
  if (!close) {
    e->ignore();
    return;
  }
  // The geometry is stored only for a close that goes ahead.
  saveSettings();
  e->accept();
}

void TForm1::btnopenClick() {
  if (!maybeSave()) return;
  od.SetTitle(tr("Open File for Editing..."));
  od.SetFilter(tr("All Files (*.*)|*.*"));
  if (!od.Execute(this)) return;
  loadFile(od.FileName());
}

void TForm1::OpenFile(const QString& FileName) {
  if (!maybeSave()) return;
  loadFile(FileName);
}

void TForm1::loadFile(const QString& FileName) {
  // absoluteFileName makes the name comparable with CurrentFileName and with the watcher's paths.
  const QString name = absoluteFileName(FileName);
  bool empty = false;
  {
    // Raises when the file can't be opened: nothing has changed then.
    TFileStream probe(name);
    empty = probe.Size() == 0;
  }
  // Loading an empty file would keep the old bytes on screen, and a later
  // Save would write them into this file: show the empty file instead.
  if (empty) {
    hex->Clear();
  } else {
    hex->LoadFromFile(name);
  }
  // Only a file that was read becomes the current one.
  CurrentFileName = name;
  ShowFileName();
  rememberDiskState();
  watchCurrentFile();
  addRecentFile(name);
  hexChange();
  updateCaretPanels();
}

bool TForm1::save() {
  // An untitled document has no file to write to, so Save becomes Save As.
  if (CurrentFileName.isEmpty()) return saveAs();
  bool savedAs = false;
  // When the disk copy changed and Keep Mine was not chosen, the answer may have been Save As; its
  // result is what Save reports.
  if (!mayWriteCurrentFile(savedAs)) return savedAs;
  return ReportErrors([&] { saveTo(CurrentFileName); });
}

bool TForm1::saveAs() {
  sd.SetTitle(tr("Save File As..."));
  sd.SetFilter(tr("All Files (*.*)|*.*"));
  sd.SetFileName(QFileInfo(CurrentFileName).fileName());
  // The name alone is proposed; the dialog opens beside the current file.
  sd.SetInitialDir(CurrentFileName.isEmpty() ? QString() : QFileInfo(CurrentFileName).absolutePath());
  if (!sd.Execute(this)) return false;
  const QString name = absoluteFileName(sd.FileName());
  // Choosing the current file again goes through the disk-change question rather than the replace
  // question.
  if (name == CurrentFileName) {
    // The file being edited: the same question as Save.
    bool savedAs = false;
    if (!mayWriteCurrentFile(savedAs)) return savedAs;
  } else if (DiskFileState::of(name).exists) {
    const QString text = tr("\"%1\" already exists in \"%2\".\nDo you want to replace it?")
                             .arg(QFileInfo(name).fileName(), QFileInfo(name).absolutePath());
    if (Choose(this, text, ver.Value(QStringLiteral("ProductName")), mtWarning,
               {{tr("&Replace"), chDestructive}, {tr("Cancel"), chReject}}, 1) != 0) {
      return false;
    }
  }
  // A failed save keeps the old name, as the status bar still shows it.
  if (!ReportErrors([&] { saveTo(name); })) return false;
  CurrentFileName = name;
  ShowFileName();
  rememberDiskState();
  watchCurrentFile();
  addRecentFile(name);
  return true;
}

void TForm1::saveTo(const QString& fileName) {
  hex->SaveToFile(fileName);
  // Only a save over the current file refreshes the recorded disk state; in Save As the name
  // changes afterwards and rememberDiskState runs then.
  if (fileName == CurrentFileName) rememberDiskState();
  Saved();
}

void TForm1::btnsaveClick() { save(); }

void TForm1::btnsaveasClick() { saveAs(); }

void TForm1::Saved() {
  hex->SetModified(false);
  hexChange();
}

// ------------------------------------------------------------- file on disk

void TForm1::rememberDiskState() {
  // Recording a new state clears both the Keep Mine state and the state last asked about, so a
  // later change asks again.
  m_diskState = DiskFileState::of(CurrentFileName);
  m_keptOver.reset();
  m_askedAbout.reset();
}

void TForm1::watchCurrentFile() {
  if (!m_watcher) {
    m_watcher = new QFileSystemWatcher(this);
    // Changes come in bursts (truncate, write, close): look once they
    // settle.
    const auto later = [this] { m_diskCheck.start(200); };
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, later);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, later);
  }
  if (CurrentFileName.isEmpty()) {
    // removePaths is called only with a non-empty list, since Qt warns about an empty one.
    if (!m_watcher->files().isEmpty()) m_watcher->removePaths(m_watcher->files());
    if (!m_watcher->directories().isEmpty()) m_watcher->removePaths(m_watcher->directories());
    return;
  }
  // The folder too: a file replaced by renaming or deleted and written
  // again is a new file, which the watch on the old one never sees.
  const QString folder = QFileInfo(CurrentFileName).absolutePath();
  for (const QString& path : m_watcher->files()) {
    // Paths of an earlier current file are dropped, so only the current file and its folder stay
    // watched.
    if (path != CurrentFileName) m_watcher->removePath(path);
  }
  for (const QString& path : m_watcher->directories()) {
    if (path != folder) m_watcher->removePath(path);
  }
  // A file that does not exist can't be watched; the folder watch reports when it appears.
  if (!m_watcher->files().contains(CurrentFileName) && DiskFileState::of(CurrentFileName).exists) {
    m_watcher->addPath(CurrentFileName);
  }
  if (!m_watcher->directories().contains(folder)) m_watcher->addPath(folder);
}

bool TForm1::diskFileUnchanged(DiskFileState* now) const {
  if (CurrentFileName.isEmpty()) return true;
  const DiskFileState state = DiskFileState::of(CurrentFileName);
  if (now) *now = state;
  // Unchanged means equal to the state recorded at load or save, or to the state the user chose to
  // keep with Keep Mine.
  return state == m_diskState || (m_keptOver && state == *m_keptOver);
}

TForm1::DiskAnswer TForm1::askAboutDiskChange(const DiskFileState& now, bool saving) {
  QString text;
  QList<TChoice> choices;
  std::vector<DiskAnswer> answers;
  if (now.exists) {
    text = saving ? tr("\"%1\" was changed on disk by another program since it was opened or saved.\n"
                       "Saving now would overwrite those changes.")
                  : tr("\"%1\" was changed on disk by another program.");
    if (hex->Modified()) text += QLatin1Char('\n') + tr("Reload drops your unsaved changes.");
    choices << TChoice{tr("&Reload"), chAction};
    answers.push_back(DiskAnswer::reload);
  } else {
    text = saving ? tr("\"%1\" was deleted or moved away on disk.\nSaving now writes it again.")
                  : tr("\"%1\" was deleted or moved away on disk.");
  }
  choices << TChoice{tr("&Keep Mine"), chAccept} << TChoice{tr("Save &As..."), chAction};
  answers.push_back(DiskAnswer::keepMine);
  answers.push_back(DiskAnswer::saveAs);
  if (saving) {
    choices << TChoice{tr("Cancel"), chReject};
    answers.push_back(DiskAnswer::cancel);
  }
  // Enter keeps what is in the window: nothing is lost by it.
  const int keep = now.exists ? 1 : 0;
  const int chosen = Choose(this, text.arg(CurrentFileName), ver.Value(QStringLiteral("ProductName")), mtWarning,
                            choices, keep);
  // Closed without a choice: decided later, Save asks again.
  return chosen >= 0 && size_t(chosen) < answers.size() ? answers[size_t(chosen)] : DiskAnswer::cancel;
}

bool TForm1::followDiskAnswer(DiskAnswer answer, const DiskFileState& now, bool* savedAs) {
  switch (answer) {
    case DiskAnswer::reload:
      // Reload goes through loadFile, which records the new disk state; false is returned because
      // nothing is to be written afterwards.
      ReportErrors([&] { loadFile(CurrentFileName); });
      return false;
    case DiskAnswer::keepMine:
      // Save overwrites this state of the file without asking again.
      m_keptOver = now;
      return true;
    case DiskAnswer::saveAs: {
      const bool saved = saveAs();
      // Save As wrote the bytes itself, so false stops the caller's own write, and savedAs carries
      // whether it worked.
      if (savedAs) *savedAs = saved;
      return false;
    }
    default:
      return false;
  }
}

bool TForm1::mayWriteCurrentFile(bool& savedAs) {
  DiskFileState now;
  if (diskFileUnchanged(&now)) return true;
  return followDiskAnswer(askAboutDiskChange(now, true), now, &savedAs);
}

void TForm1::checkFileOnDisk() {
  // m_askingAboutDisk blocks a second question while the dialog in askAboutDiskChange runs its
  // event loop and the timer fires again.
  if (m_askingAboutDisk || CurrentFileName.isEmpty()) return;
  watchCurrentFile();
  DiskFileState now;
  // The folder is watched too: a change beside the file comes here as well.
  if (diskFileUnchanged(&now) || now == m_askedAbout) return;
  // Never a question on top of another one: look again once it is answered.
  if (QApplication::activeModalWidget()) {
    m_diskCheck.start(500);
    return;
  }
  m_askingAboutDisk = true;
  // m_askedAbout stops a second question about the same disk state; rememberDiskState clears it.
  m_askedAbout = now;
  const DiskAnswer answer = askAboutDiskChange(now, false);
  m_askingAboutDisk = false;
  // Called without savedAs, so the result of a Save As chosen here is not passed on.
  followDiskAnswer(answer, now);
}

// ----------------------------------------------------------- recent files

void TForm1::addRecentFile(const QString& fileName) {
  m_recent.add(fileName);
  storeRecentFiles();
}

void TForm1::storeRecentFiles() {
  QSettings settings;
  m_recent.save(settings);
  // syncPrivately writes the list at once with owner-only permissions, rather than leaving the
  // write to QSettings.
  syncPrivately(settings);
  updateRecentMenu();
}

void TForm1::updateRecentMenu() {
  // An entry may be the action that is running now: it goes later.
  for (QAction* a : m_recentMenu->actions()) {
    m_recentMenu->removeAction(a);
    a->deleteLater();
  }
  const QStringList& paths = m_recent.paths();
  for (int i = 0; i < paths.size(); ++i) {
    const QString path = paths[i];
    // &1 .. &9, then 1&0.
    const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
    QString shown = path;
    // A single & would be read as a mnemonic marker; doubling it shows it literally, so a&b
    // becomes a&&b.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* a = m_recentMenu->addAction(number + QLatin1Char(' ') + shown);
    a->setData(path);
    connect(a, &QAction::triggered, this, [this, path] {
      ReportErrors([&] { OpenFile(path); });
      // A file that is gone leaves the list.
      if (CurrentFileName != path && !DiskFileState::of(path).exists) {
        m_recent.remove(path);
        storeRecentFiles();
      }
    });
  }
  if (!paths.isEmpty()) {
    m_recentMenu->addSeparator();
    m_recentMenu->addAction(tr("&Clear List"), this, [this] {
      m_recent.clear();
      storeRecentFiles();
    });
  }
  // An empty list disables the submenu.
  m_recentMenu->setEnabled(!paths.isEmpty());
}

void TForm1::saveSettings() {
  QSettings settings;
  settings.setValue(QStringLiteral("MainWindow/Geometry"), saveGeometry());
  syncPrivately(settings);
}

// ------------------------------------------------------------ other dialogs

void TForm1::goToOffset() {
  // The dialog gets the caret position, with a negative index taken as 0, and the document size.
  m_goToOffset->setPosition(std::max(hex->SelEnd().Index, 0), hex->Size());
  if (ShowModal(m_goToOffset) != mrOk) return;
  hex->MoveCaretTo(int32_t(m_goToOffset->target()), m_goToOffset->extendSelection());
}

void TForm1::showAbout() {
  MessageBox(this, AboutText(ver), tr("About %1").arg(ver.Value(QStringLiteral("ProductName"))), mtInformation,
             {mbOK});
}

// These edit commands go straight to the editor; their enabled state comes from updateActions.
void TForm1::btndeleteClick() { hex->clearSelection(); }
void TForm1::btncutClick() { hex->cut(); }
void TForm1::btncopyClick() { hex->copy(); }
void TForm1::btnpasteClick() { hex->paste(); }
void TForm1::btnundoClick() { hex->undo(); }
void TForm1::btnredoClick() { hex->redo(); }
