#include "app/Unit1.h"

#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "app/Forms.h"
#include "app/ToolImages.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/Streams.h"

TForm1* Form1 = nullptr;

QString MainCaption(const TVersionInfo& Version) {
  return Version.Value(QStringLiteral("ProductName")) + QStringLiteral(" V") +
         Version.Value(QStringLiteral("FileVersion")) + QStringLiteral(", ") +
         Version.Value(QStringLiteral("LegalCopyright")) + QStringLiteral(" - ") +
         Version.Value(QStringLiteral("Website"));
}

TPoint CenteredPosition(const TRect& WorkArea, int OuterWidth, int OuterHeight) {
  const int32_t w = WorkArea.Width();
  const int32_t h = WorkArea.Height();
  return {w < OuterWidth ? 0 : WorkArea.Left + (w - OuterWidth) / 2,
          h < OuterHeight ? 0 : WorkArea.Top + (h - OuterHeight) / 2};
}

namespace {

// A status-bar panel. A text wider than the panel is shortened in the
// middle, so a long path never widens the window.
class TStatusPanel : public QLabel {
 public:
  explicit TStatusPanel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(2, 0, -2, 0);
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideMiddle, r.width()));
  }
};

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("Form1"));
  setFont(DialogFont());
  resize(734, 514);

  for (int i = 0; i < ToolImageCount; ++i) ImageList1.push_back(ToolImage(i));

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->toggleViewAction()->setVisible(false);
  ToolBar1->setIconSize(QSize(ToolImageSize, ToolImageSize));
  ToolBar1->setFixedHeight(30);
  ToolBar1->setContentsMargins(0, 0, 0, 0);
  ToolBar1->layout()->setSpacing(0);
  ToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
  setContextMenuPolicy(Qt::NoContextMenu);
  addToolBar(Qt::TopToolBarArea, ToolBar1);

  btnnew = AddButton("btnnew", QStringLiteral("New"), 0, &TForm1::btnnewClick);
  btnopen = AddButton("btnopen", QStringLiteral("Open File for Editing"), 1, &TForm1::btnopenClick);
  btnsave = AddButton("btnsave", QStringLiteral("Save File"), 2, &TForm1::btnsaveClick);
  btnsaveas = AddButton("btnsaveas", QStringLiteral("Save File As..."), 3, &TForm1::btnsaveasClick);
  btnprintpreview =
      AddButton("btnprintpreview", QStringLiteral("Print Preview"), 4, &TForm1::btnprintpreviewClick);
  btnprint = AddButton("btnprint", QStringLiteral("Print"), 5, &TForm1::btnprintClick);
  AddSeparator();
  btndelete = AddButton("btndelete", QStringLiteral("Delete Selected Text"), 11, &TForm1::btndeleteClick);
  btncut = AddButton("btncut", QStringLiteral("Cut"), 7, &TForm1::btncutClick);
  btncopy = AddButton("btncopy", QStringLiteral("Copy"), 6, &TForm1::btncopyClick);
  btnpaste = AddButton("btnpaste", QStringLiteral("Paste"), 8, &TForm1::btnpasteClick);
  AddSeparator();
  btnsearch = AddButton("btnsearch", QStringLiteral("Search"), 12, &TForm1::btnsearchClick);
  btnreplace = AddButton("btnreplace", QStringLiteral("Search and Replace"), 14, &TForm1::btnreplaceClick);
  btnsearchagain = AddButton("btnsearchagain", QStringLiteral("Search Again"), 13, &TForm1::btnsearchagainClick);
  AddSeparator();
  btnundo = AddButton("btnundo", QStringLiteral("Undo"), 9, &TForm1::btnundoClick);
  btnredo = AddButton("btnredo", QStringLiteral("Redo"), 10, &TForm1::btnredoClick);
  AddSeparator();
  btneditmode =
      AddButton("btneditmode", QStringLiteral("Toggle between Edit and View Mode"), 15, &TForm1::btneditmodeClick);
  btneditmode->setCheckable(true);

  hex = new TKHexEditor(this);
  hex->setObjectName(QStringLiteral("hex"));
  hex->Font().SetName(QStringLiteral("Courier"));
  hex->Font().SetPitch(fpFixed);
  hex->Font().SetStyle({fsBold});
  hex->Font().SetHeight(-15);
  // Saving keeps the undo history as the saved state.
  hex->SetOptions({eoGroupUndo, eoUndoAfterSave});
  hex->OnChange = [this](TKCustomHexEditor*) { hexChange(); };
  hex->OnReplaceText = [this](TKCustomHexEditor*, const std::string& TextToFind, const std::string& TextToReplace,
                              TKHexEditorReplaceAction& Action) { hexReplaceText(TextToFind, TextToReplace, Action); };
  setCentralWidget(hex);
  setFocusProxy(hex);

  StatusBar1 = statusBar();
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setFixedHeight(19);
  const int widths[] = {64, 60, 50};
  for (int i = 0; i < 3; ++i) {
    auto* panel = new TStatusPanel(StatusBar1);
    panel->setObjectName(QStringLiteral("Panel%1").arg(i));
    if (i < 2) {
      panel->setFixedWidth(widths[i]);
    } else {
      panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      panel->setMinimumWidth(widths[i]);
    }
    // The last panel reaches to the right edge.
    StatusBar1->addWidget(panel, i == 2 ? 1 : 0);
    FPanels.push_back(panel);
  }
  SetPanelText(0, QStringLiteral("Read-Only"));

  od.SetOptions({ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing});
  sd.SetOptions({ofHideReadOnly, ofPathMustExist, ofEnableSizing});

  FormCreate();
}

TForm1::~TForm1() {
  // The editor outlives this object's members while Qt deletes the children.
  hex->OnChange = nullptr;
  hex->OnReplaceText = nullptr;
}

QToolButton* TForm1::AddButton(const char* objectName, const QString& hint, int image,
                               void (TForm1::*handler)()) {
  auto* button = new QToolButton(ToolBar1);
  button->setObjectName(QString::fromLatin1(objectName));
  button->setToolTip(hint);
  button->setAccessibleName(hint);
  button->setIcon(ImageList1[size_t(image)]);
  button->setIconSize(QSize(ToolImageSize, ToolImageSize));
  button->setFixedSize(31, 30);
  button->setAutoRaise(true);
  // The editor keeps the keyboard focus while the buttons are used.
  button->setFocusPolicy(Qt::NoFocus);
  // An error a handler raises is shown here; it never unwinds through Qt.
  connect(button, &QToolButton::clicked, this, Reporting([this, handler] { (this->*handler)(); }));
  ToolBar1->addWidget(button);
  return button;
}

void TForm1::AddSeparator() {
  auto* line = new QFrame(ToolBar1);
  line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
  line->setFixedWidth(8);
  ToolBar1->addWidget(line);
}

QString TForm1::PanelText(int Index) const { return FPanels.at(size_t(Index))->text(); }

void TForm1::SetPanelText(int Index, const QString& Text) {
  QLabel* panel = FPanels.at(size_t(Index));
  panel->setText(Text);
  panel->setToolTip(Index == 2 ? Text : QString());
}

void TForm1::ShowFileName() { SetPanelText(2, CurrentFileName); }

void TForm1::FormCreate() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect outer = frameGeometry();
    const TPoint p = CenteredPosition(TRect::FromQRect(screen->availableGeometry()), outer.width(), outer.height());
    move(p.X, p.Y);
  }
  setWindowTitle(MainCaption(ver));
  CurrentFileName.clear();
  btnnewClick();
}

void TForm1::hexChange() { SetPanelText(1, hex->Modified() ? QStringLiteral("MODIFIED") : QString()); }

void TForm1::btnnewClick() {
  hex->Clear();
  SetPanelText(1, QString());
  CurrentFileName.clear();
  ShowFileName();
  NewSearchData();
  NewPrintData();
  hex->ExecuteCommand(ecOverwriteMode);
  btneditmode->setChecked(true);
  btneditmodeClick();
}

void TForm1::btneditmodeClick() {
  hex->SetReadOnly(!btneditmode->isChecked());
  SetPanelText(0, hex->ReadOnly() ? QStringLiteral("Read-Only") : QStringLiteral("Edit Mode"));
}

void TForm1::btnopenClick() {
  od.SetTitle(QStringLiteral("Open File for Editing..."));
  od.SetFilter(QStringLiteral("All Files (*.*)|*.*"));
  if (!od.Execute(this)) return;
  OpenFile(od.FileName());
}

void TForm1::OpenFile(const QString& FileName) {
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
}

void TForm1::btnsaveClick() {
  if (CurrentFileName.isEmpty()) {
    btnsaveasClick();
    return;
  }
  hex->SaveToFile(CurrentFileName);
  Saved();
}

void TForm1::btnsaveasClick() {
  sd.SetTitle(QStringLiteral("Save File As..."));
  sd.SetFilter(QStringLiteral("All Files (*.*)|*.*"));
  sd.SetFileName(QFileInfo(CurrentFileName).fileName());
  // The name alone is proposed; the dialog opens beside the current file.
  sd.SetInitialDir(CurrentFileName.isEmpty() ? QString() : QFileInfo(CurrentFileName).absolutePath());
  if (!sd.Execute(this)) return;
  const QString name = absoluteFileName(sd.FileName());
  hex->SaveToFile(name);
  // A failed save keeps the old name, as the status bar still shows it.
  CurrentFileName = name;
  Saved();
  ShowFileName();
}

void TForm1::Saved() {
  hex->SetModified(false);
  hexChange();
}

void TForm1::btndeleteClick() { hex->ExecuteCommand(ecClearSelection); }
void TForm1::btncutClick() { hex->ExecuteCommand(ecCut); }
void TForm1::btncopyClick() { hex->ExecuteCommand(ecCopy); }
void TForm1::btnpasteClick() { hex->ExecuteCommand(ecPaste); }
void TForm1::btnundoClick() { hex->ExecuteCommand(ecUndo); }
void TForm1::btnredoClick() { hex->ExecuteCommand(ecRedo); }
