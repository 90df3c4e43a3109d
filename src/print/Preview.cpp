/*
 * Builds the print preview window: a tool bar with page buttons, a page edit with up/down buttons,
 * a zoom box, and print and close buttons, placed above a TKHexEditorPrintPreview. SetData hands
 * the record to the preview. On show, FormShow copies the record's page range, page count and zoom
 * into the controls, so SetData must come before the window is shown. The preview's OnPageChanged
 * and OnResize callbacks keep the edit, the zoom text and the enabled actions current. While the
 * window is shown, an application-wide event filter lets Escape close it and lets Enter or leaving
 * a field commit the page or the zoom.
 */
#include "print/Preview.h"

#include <iterator>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Printer.h"
#include "print/PrintForms.h"
#include "print/PrintJob.h"
#include "print/PrintStatus.h"

TPreviewForm* PreviewForm = nullptr;

namespace {


// Percentages of the first eight items of the scale box.
constexpr int32_t ScaleItems[] = {25, 50, 75, 100, 125, 150, 200, 500};
// Items 8 and 9 are the two entries added after the eight percentages; their text is a percentage,
// or their name while the list is dropped down.
constexpr int WholePageItem = 8;
constexpr int PageWidthItem = 9;

// For example 75 gives "75 %"; UpdateScaleText compares this exact form with the box's text.
QString PercentText(int32_t Value) { return QStringLiteral("%1 %").arg(Value); }

// The tool bar's pictures: first, previous, next, last, print, close.
QIcon ActionImage(int Index) {
  // Matches the tool bar's 24 by 24 icon size.
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0x20, 0x40, 0x80);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  // The tip is at height 12 and the base runs from 5 to 19, so a tip left of the base points left:
  // (7, 17) is "previous" and (17, 7) is "next".
  auto triangle = [&](qreal tipX, qreal baseX) {
    QPainterPath path;
    path.moveTo(tipX, 12);
    path.lineTo(baseX, 5);
    path.lineTo(baseX, 19);
    path.closeSubpath();
    p.drawPath(path);
  };
  // Index 0 puts a bar before a left triangle, 3 puts a right triangle before a bar, 4 draws a
  // printer, and 5 or any other index draws a red cross.
  switch (Index) {
    case 0:
      p.drawRect(QRectF(5, 5, 2.5, 14));
      triangle(8, 18);
      break;
    case 1: triangle(7, 17); break;
    case 2: triangle(17, 7); break;
    case 3:
      triangle(16, 6);
      p.drawRect(QRectF(16.5, 5, 2.5, 14));
      break;
    case 4:
      p.setBrush(Qt::white);
      p.setPen(QPen(ink, 1.2));
      p.drawRect(QRectF(7, 3, 10, 7));
      p.setBrush(ink);
      p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(7, 14, 10, 7));
      break;
    default:
      p.setPen(QPen(QColor(0xA0, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(7, 7), QPointF(17, 17));
      p.drawLine(QPointF(17, 7), QPointF(7, 17));
      break;
  }
  return QIcon(pm);
}

}  // namespace

// ---------------------------------------------------------------- TUpDown

TUpDown::TUpDown(QLineEdit* Associate, QWidget* parent) : QWidget(parent), FAssociate(Associate) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  UpButton = new QToolButton(this);
  UpButton->setArrowType(Qt::UpArrow);
  DownButton = new QToolButton(this);
  DownButton->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {UpButton, DownButton}) {
    // Auto-repeat steps again while a button is held; NoFocus leaves the focus in the edit.
    b->setFixedSize(16, 11);
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(b);
  }
  // The number in the edit is the position, as long as it is a number.
  connect(FAssociate, &QLineEdit::textChanged, this, [this](const QString& text) {
    ReportErrors([&] {
      // Text that is not a number leaves the position as it was; a number is clamped, so "9" with
      // a range of 1..5 gives 5, while the edit keeps showing "9".
      if (const auto v = TextToInt(text)) FPosition = ClampValue(*v, FMin, FMax);
    });
  });
  connect(UpButton, &QToolButton::clicked, this, Reporting([this] { Step(1); }));
  connect(DownButton, &QToolButton::clicked, this, Reporting([this] { Step(-1); }));
}

void TUpDown::SetMin(int32_t Value) {
  FMin = Value;
  // The position follows a narrowed range, for example position 7 becomes 5 when the maximum drops
  // to 5.
  FPosition = ClampValue(FPosition, FMin, FMax);
}

void TUpDown::SetMax(int32_t Value) {
  FMax = Value;
  FPosition = ClampValue(FPosition, FMin, FMax);
}

void TUpDown::SetPosition(int32_t Value) {
  FPosition = ClampValue(Value, FMin, FMax);
  // Writing the text fires textChanged, which sets the position again to the same clamped value.
  FAssociate->setText(QString::number(FPosition));
}

void TUpDown::Step(int Direction) {
  // The sum is taken in 64 bits so that stepping up from the largest int32 value cannot overflow
  // before the clamp. OnClick runs after the edit already shows the new number.
  SetPosition(int32_t(ClampValue<int64_t>(int64_t(FPosition) + Direction, FMin, FMax)));
  if (OnClick) OnClick();
}

// --------------------------------------------------------- TScaleComboBox

TScaleComboBox::TScaleComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // Typed zooms are read as they stand, not completed into an item.
  setCompleter(nullptr);
  // ItemIndex is -1 once the user types and the chosen index once an item is picked, so
  // CoBScaleClick can tell a typed zoom from a chosen one.
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { FItemIndex = -1; });
  connect(this, &QComboBox::activated, this, [this](int index) { FItemIndex = index; });
}

void TScaleComboBox::SetItemIndex(int Index) {
  setCurrentIndex(Index);
  // An index of -1 or one past the last item is recorded as -1, which means typed text.
  FItemIndex = Index < count() ? Index : -1;
}

void TScaleComboBox::showPopup() {
  // Runs before the list opens so that items 8 and 9 show their names in the list.
  if (OnDropDown) OnDropDown();
  QComboBox::showPopup();
}

// ------------------------------------------------------------ TPreviewForm

TPreviewForm::TPreviewForm(QWidget* parent, TKCustomHexEditor* HexEditor)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("PreviewForm"));
  setWindowTitle(QStringLiteral("Print Preview"));
  setFont(DialogFont());
  resize(565, 506);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto action = [this](const char* name, const QString& caption, const QString& hint, int image) {
    auto* a = new QAction(ActionImage(image), caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    return a;
  };
  // This action has no caption, only a tooltip; the bar shows icons only.
  ACPageFirst = action("ACPageFirst", QString(), QStringLiteral("First page"), 0);
  ACPagePrevious = action("ACPagePrevious", QStringLiteral("Previous page"), QStringLiteral("Previous page"), 1);
  ACPageNext = action("ACPageNext", QStringLiteral("Next page"), QStringLiteral("Next page"), 2);
  ACPageLast = action("ACPageLast", QStringLiteral("Last page"), QStringLiteral("Last page"), 3);
  ACPrint = action("ACPrint", QStringLiteral("Print"), QStringLiteral("Print"), 4);
  ACClose = action("ACClose", QStringLiteral("Close"), QStringLiteral("Close preview"), 5);

  ToBMain = new QToolBar(this);
  ToBMain->setObjectName(QStringLiteral("ToBMain"));
  ToBMain->setIconSize(QSize(24, 24));
  ToBMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Adds the action, then fetches the tool button the bar made for it and gives that button a
  // fixed size.
  auto button = [this](QAction* a, const char* name) {
    ToBMain->addAction(a);
    auto* b = qobject_cast<QToolButton*>(ToBMain->widgetForAction(a));
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(31, 30);
    return b;
  };
  TBPageFirst = button(ACPageFirst, "TBPageFirst");
  TBPagePrevious = button(ACPagePrevious, "TBPagePrevious");
  TBPageNext = button(ACPageNext, "TBPageNext");
  TBPageLast = button(ACPageLast, "TBPageLast");
  ToBMain->addSeparator();

  PNPage = new QWidget(ToBMain);
  PNPage->setObjectName(QStringLiteral("PNPage"));
  // As wide as its contents: the labels would take the spare width of the bar.
  PNPage->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* pageLayout = new QHBoxLayout(PNPage);
  pageLayout->setContentsMargins(4, 0, 4, 0);
  pageLayout->setSpacing(1);
  LBPage = new QLabel(QStringLiteral("Page "), PNPage);
  LBPage->setObjectName(QStringLiteral("LBPage"));
  EDPage = new QLineEdit(QStringLiteral("1"), PNPage);
  EDPage->setObjectName(QStringLiteral("EDPage"));
  EDPage->setFixedWidth(44);
  LBPage->setBuddy(EDPage);
  // The up/down control reads and writes EDPage's text, which carries its position.
  UDPage = new TUpDown(EDPage, PNPage);
  UDPage->setObjectName(QStringLiteral("UDPage"));
  LBPageCount = new QLabel(PNPage);
  LBPageCount->setObjectName(QStringLiteral("LBPageCount"));
  pageLayout->addWidget(LBPage);
  pageLayout->addWidget(EDPage);
  pageLayout->addWidget(UDPage);
  pageLayout->addWidget(LBPageCount);
  ToBMain->addWidget(PNPage);
  ToBMain->addSeparator();

  PNScale = new QWidget(ToBMain);
  PNScale->setObjectName(QStringLiteral("PNScale"));
  auto* scaleLayout = new QHBoxLayout(PNScale);
  scaleLayout->setContentsMargins(4, 0, 4, 0);
  CoBScale = new TScaleComboBox(PNScale);
  CoBScale->setObjectName(QStringLiteral("CoBScale"));
  CoBScale->setMaxVisibleItems(16);
  CoBScale->setMinimumWidth(100);
  for (int32_t v : ScaleItems) CoBScale->addItem(PercentText(v));
  // Two placeholder items, later renamed by UpdateScaleText or CoBScaleDropDown.
  CoBScale->addItem(QStringLiteral(" "));
  CoBScale->addItem(QStringLiteral(" "));
  scaleLayout->addWidget(CoBScale);
  ToBMain->addWidget(PNScale);
  ToBMain->addSeparator();

  TBPrint = button(ACPrint, "TBPrint");
  ToBMain->addSeparator();
  TBClose = button(ACClose, "TBClose");
  layout->addWidget(ToBMain);

  Preview = new TKHexEditorPrintPreview(this);
  Preview->setObjectName(QStringLiteral("Preview"));
  Preview->SetTabStop(true);
  layout->addWidget(Preview, 1);
  Preview->SetHexEditor(HexEditor);
  Preview->OnPageChanged = [this](TKHexEditorPrintPreview*, int32_t Page) { PreviewPageChanged(Page); };
  Preview->OnResize = [this](TKHexEditorPrintPreview*) { PreviewResize(); };

  connect(ACPageFirst, &QAction::triggered, this, Reporting([this] { Preview->FirstPage(); }));
  connect(ACPagePrevious, &QAction::triggered, this, Reporting([this] { Preview->PreviousPage(); }));
  connect(ACPageNext, &QAction::triggered, this, Reporting([this] { Preview->NextPage(); }));
  connect(ACPageLast, &QAction::triggered, this, Reporting([this] { Preview->LastPage(); }));
  connect(ACPrint, &QAction::triggered, this, Reporting([this] { ACPrintExecute(); }));
  connect(ACClose, &QAction::triggered, this, Reporting([this] { done(mrCancel); }));
  // EDPageExit then reads the number Step has just written into the edit.
  UDPage->OnClick = [this] { UDPageClick(); };
  CoBScale->OnDropDown = [this] { CoBScaleDropDown(); };
  connect(CoBScale, &QComboBox::activated, this, Reporting([this] { CoBScaleClick(); }));
  // These filters route Enter and focus loss in the page edit and the zoom box to FilterEvent.
  EDPage->installEventFilter(this);
  CoBScale->installEventFilter(this);
  CoBScale->lineEdit()->installEventFilter(this);

  // Page width, as the preview starts.
  CoBScale->SetItemIndex(PageWidthItem);
  // Maximised; restored, it stands in the middle of the screen.
  CenterOnScreen(this);
  setWindowState(Qt::WindowMaximized);
  UpdateActions();
}

// Removes the application-wide filter in case no hide event came first.
TPreviewForm::~TPreviewForm() { qApp->removeEventFilter(this); }

void TPreviewForm::SetData(const TKHexEditorPrintData& PrintData) { Preview->UpdatePrintData(PrintData); }

void TPreviewForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Every key of the window comes here first (Escape closes it).
  qApp->installEventFilter(this);
  ReportErrors([this] { FormShow(); });
}

void TPreviewForm::hideEvent(QHideEvent* e) {
  qApp->removeEventFilter(this);
  QDialog::hideEvent(e);
}

void TPreviewForm::FormShow() {
  // Pulls the page into the range of the record just handed over.
  Preview->SetPage(Preview->Page());
  UDPage->SetMin(Preview->StartPage());
  UDPage->SetMax(Preview->EndPage());
  EDPage->setText(QString::number(Preview->Page()));
  // The count comes from the measured settings, not from EndPage.
  LBPageCount->setText(QStringLiteral(" of %1").arg(Preview->Settings().PageCount));
  UpdateScaleText();
  UpdateActions();
  Preview->setFocus(Qt::OtherFocusReason);
}

bool TPreviewForm::eventFilter(QObject* watched, QEvent* event) {
  bool filtered = false;
  // If FilterEvent throws, filtered stays false and the event goes on as usual.
  ReportErrors([&] { filtered = FilterEvent(watched, event); });
  return filtered;
}

bool TPreviewForm::FilterEvent(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (key->key() == Qt::Key_Escape && widget && widget->window() == this) {
      done(mrCancel);
      return true;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && watched == EDPage) {
      EDPageExit();
      return true;
    }
    if (enter && (watched == CoBScale || watched == CoBScale->lineEdit())) {
      CoBScaleClick();
      return true;
    }
  } else if (event->type() == QEvent::FocusOut && (watched == EDPage || watched == CoBScale)) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Losing focus because the window was deactivated or a popup opened, such as the zoom list
    // itself, commits nothing.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      if (watched == EDPage) {
        EDPageExit();
      } else {
        CoBScaleClick();
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TPreviewForm::PreviewPageChanged(int32_t Page) {
  EDPage->setText(QString::number(Page));
  UpdateActions();
}

void TPreviewForm::PreviewResize() { UpdateScaleText(); }

void TPreviewForm::UpdateActions() {
  const int32_t page = Preview->Page();
  // With pages 1..3 and page 1 shown, First and Previous are disabled and Next and Last are
  // enabled.
  const bool back = Preview->StartPage() < page;
  const bool forward = page < Preview->EndPage();
  ACPageFirst->setEnabled(back);
  ACPagePrevious->setEnabled(back);
  ACPageNext->setEnabled(forward);
  ACPageLast->setEnabled(forward);
  ACPrint->setEnabled(Preview->CanPrint());
  ACClose->setEnabled(true);
}

void TPreviewForm::ACPrintExecute() {
  UpdateActions();
  // CanPrint is checked again here in case the state changed since the action was last updated.
  if (!ACPrint->isEnabled()) return;
  TPrinter& printer = Printer();
  // The printer list is refreshed before the printers are counted.
  printer.Refresh();
  if (printer.PrinterCount() == 0) {
    MessageBox(this, NoPrinterText, QString(), mtCustom, {mbOK});
    return;
  }
  // The pages as the job will print them: measured for the printer.
  TKHexEditorPrintData pd = Preview->PrintData();
  TKHexEditorPrintSettings settings;
  // The copy is measured for the printer into fresh settings, so the preview's own record and
  // measurement stay as they were; a page count of zero or less means nothing fits.
  PrintJob::of(Preview->HexEditor())->measure(pd, settings, true);
  if (settings.PageCount <= 0) {
    MessageBox(this, NoRowFitsText, QString(), mtCustom, {mbOK});
    return;
  }
  // For example, pages 2..5 make 4, and 3 copies give "3 copies of 4 pages".
  const int32_t pages = pd.EndPage - pd.StartPage + 1;
  QString what = pages == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(pages);
  if (pd.Copies > 1) what = QStringLiteral("%1 copies of %2").arg(pd.Copies).arg(what);
  const QString question =
      QStringLiteral("Print %1 on \"%2\"?").arg(what, printer.Printers().value(printer.PrinterIndex()));
  if (MessageBox(this, question, QStringLiteral("Print"), mtConfirmation, {mbOK, mbCancel}) != mrOk) return;
  bool printed;
  {
    // The status scope lasts only while PrintOut runs and ends before any failure message appears.
    TPrintStatusScope status(Preview->HexEditor(), PrintStatusForm);
    printed = Preview->PrintOut();
  }
  if (!printed) MessageBox(this, NoPrinterText, QString(), mtCustom, {mbOK});
}

void TPreviewForm::EDPageExit() {
  // Text that is not a number keeps the current page; "99" with pages 1..5 becomes 5.
  const int32_t v = TextToInt(EDPage->text()).value_or(Preview->Page());
  Preview->SetPage(ClampValue(v, Preview->StartPage(), Preview->EndPage()));
}

void TPreviewForm::UDPageClick() { EDPageExit(); }

void TPreviewForm::UpdateScaleText() {
  const QString s = PercentText(Preview->CurrentScale());
  if (s == CoBScale->currentText()) return;
  const int index = CoBScale->ItemIndex();
  // Typed text is replaced by the zoom shown. A chosen item takes that zoom as its text, for
  // example "Page width" becomes "87 %", and is recorded as chosen again.
  if (index < 0) {
    CoBScale->setEditText(s);
  } else {
    // The chosen item shows the zoom it gave, and stays chosen.
    CoBScale->setItemText(index, s);
    CoBScale->SetItemIndex(index);
  }
}

void TPreviewForm::CoBScaleDropDown() {
  // Marks the box as typed and shows the current zoom, while the list shows names for items 8 and
  // 9.
  CoBScale->SetItemIndex(-1);
  CoBScale->setEditText(PercentText(Preview->CurrentScale()));
  CoBScale->setItemText(WholePageItem, QStringLiteral("Whole page"));
  CoBScale->setItemText(PageWidthItem, QStringLiteral("Page width"));
}

void TPreviewForm::CoBScaleClick() {
  const int index = CoBScale->ItemIndex();
  if (index >= 0 && index < int(std::size(ScaleItems))) {
    Preview->SetScale(ScaleItems[index]);
  } else if (index < 0) {
    // "80 %", "80%" and "80" all mean 80.
    QString text = CoBScale->currentText();
    while (!text.isEmpty() && (text.back() < QLatin1Char('0') || text.back() > QLatin1Char('9'))) text.chop(1);
    Preview->SetScale(ClampValue(TextToInt(text).value_or(100), 5, 1000));
  }
  // Items 8 and 9 choose their modes; every other choice, typed or from the list, sets a fixed
  // scale.
  if (index == WholePageItem) {
    Preview->SetScaleMode(smWholePage);
  } else if (index == PageWidthItem) {
    Preview->SetScaleMode(smPageWidth);
  } else {
    Preview->SetScaleMode(smScale);
  }
  // Rewrites the box with the zoom that actually applies, so a typed "2000" shows as "1000 %".
  UpdateScaleText();
  UpdateActions();
}

// Closing the window and Escape end the dialog the same way as the Close action.
void TPreviewForm::reject() { done(mrCancel); }
