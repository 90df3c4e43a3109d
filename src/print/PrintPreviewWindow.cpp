/*
 * Builds a window that shows a hex editor's print preview under a tool bar of page buttons, a page
 * spin box, an editable scale box, Print and Close. The tool bar drives the PrintPreview, and the
 * preview's pageChanged and resized signals keep the spin box, the scale text and the buttons'
 * enabled state in step. setData hands the record to the preview, and showEvent fits the page box
 * and the page count to it. While shown, the window filters every event of the application for
 * Escape and for the scale box's Enter and focus loss. ScaleComboBox remembers the item last
 * chosen, or -1 once text is typed, so scaleChosen can tell a preset, a fit mode and a typed zoom
 * apart.
 */
#include "print/PrintPreviewWindow.h"

#include <iterator>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Printer.h"
#include "print/PrintFields.h"
#include "print/PrintJob.h"
#include "print/PrintProgressDialog.h"
#include "print/ThemedIcon.h"

namespace {

// Percentages of the first eight items of the scale box.
constexpr int32_t scaleItems[] = {25, 50, 75, 100, 125, 150, 200, 500};
// The two fit modes follow the eight percentages, so these indexes depend on the order of the
// addItem calls in the constructor.
constexpr int wholePageItem = 8;
constexpr int pageWidthItem = 9;

// For example, 75 gives "75 %"; scaleChosen strips the trailing non-digits again when it reads
// such a text back.
QString percentText(int32_t value) { return QStringLiteral("%1 %").arg(value); }

// The tool bar's pictures: the theme's, or ours.
QIcon actionIcon(const char* name) {
  // For "go-first" the theme's icon of that name is asked for, with ":/print/go-first.svg" as the
  // fallback.
  const QString icon = QLatin1String(name);
  return themedIcon({icon}, QStringLiteral(":/print/") + icon + QStringLiteral(".svg"));
}

}  // namespace

// --------------------------------------------------------- ScaleComboBox

ScaleComboBox::ScaleComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // Typed zooms are read as they stand, not completed into an item.
  setCompleter(nullptr);
  // Typing drops the remembered item, so scaleChosen parses the text instead of using an item.
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_itemIndex = -1; });
  connect(this, &QComboBox::activated, this, [this](int index) { m_itemIndex = index; });
}

void ScaleComboBox::setItemIndex(int index) {
  setCurrentIndex(index);
  // An index past the last item, like -1 itself, leaves no item remembered.
  m_itemIndex = index < count() ? index : -1;
}

void ScaleComboBox::showPopup() {
  // Emitted before the list opens, so the window can restore the item captions that
  // updateScaleText replaced with percentages.
  emit aboutToShowPopup();
  QComboBox::showPopup();
}

// ------------------------------------------------------------ PrintPreviewWindow

PrintPreviewWindow::PrintPreviewWindow(HexView* editor, PrintProgressDialog* progress, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      m_progress(progress) {
  setObjectName(QStringLiteral("printPreviewWindow"));
  setWindowTitle(tr("Print Preview"));
  resize(565, 506);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto action = [this](const char* name, const QString& caption, const QString& hint, const char* icon) {
    auto* a = new QAction(actionIcon(icon), caption, this);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    return a;
  };
  m_firstPage = action("firstPage", QString(), tr("First page"), "go-first");
  m_previousPage = action("previousPage", tr("Previous page"), tr("Previous page"), "go-previous");
  m_nextPage = action("nextPage", tr("Next page"), tr("Next page"), "go-next");
  m_lastPage = action("lastPage", tr("Last page"), tr("Last page"), "go-last");
  m_print = action("print", tr("Print"), tr("Print"), "document-print");
  m_close = action("close", tr("Close"), tr("Close preview"), "window-close");

  m_toolBar = new QToolBar(this);
  m_toolBar->setObjectName(QStringLiteral("toolBar"));
  m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  m_toolBar->addAction(m_firstPage);
  m_toolBar->addAction(m_previousPage);
  m_toolBar->addAction(m_nextPage);
  m_toolBar->addAction(m_lastPage);
  m_toolBar->addSeparator();

  auto* pagePanel = new QWidget(m_toolBar);
  // As wide as its contents: the labels would take the spare width of the bar.
  pagePanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* pageLayout = new QHBoxLayout(pagePanel);
  pageLayout->setContentsMargins(4, 0, 4, 0);
  m_pageLabel = new QLabel(tr("Page "), pagePanel);
  m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
  m_pageBox = new QSpinBox(pagePanel);
  m_pageBox->setObjectName(QStringLiteral("page"));
  m_pageBox->setRange(1, 1);
  // A typed page counts on Enter or when the box is left, not at each digit.
  m_pageBox->setKeyboardTracking(false);
  // Room for five digits plus 32 pixels.
  m_pageBox->setMinimumWidth(m_pageBox->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 32);
  m_pageLabel->setBuddy(m_pageBox);
  m_pageCount = new QLabel(pagePanel);
  m_pageCount->setObjectName(QStringLiteral("pageCount"));
  pageLayout->addWidget(m_pageLabel);
  pageLayout->addWidget(m_pageBox);
  pageLayout->addWidget(m_pageCount);
  m_toolBar->addWidget(pagePanel);
  m_toolBar->addSeparator();

  auto* scalePanel = new QWidget(m_toolBar);
  auto* scaleLayout = new QHBoxLayout(scalePanel);
  scaleLayout->setContentsMargins(4, 0, 4, 0);
  m_scaleBox = new ScaleComboBox(scalePanel);
  m_scaleBox->setObjectName(QStringLiteral("scale"));
  m_scaleBox->setMaxVisibleItems(16);
  for (int32_t v : scaleItems) m_scaleBox->addItem(percentText(v));
  m_scaleBox->addItem(tr("Whole page"));
  m_scaleBox->addItem(tr("Page width"));
  m_scaleBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  scaleLayout->addWidget(m_scaleBox);
  m_toolBar->addWidget(scalePanel);
  m_toolBar->addSeparator();

  m_toolBar->addAction(m_print);
  m_toolBar->addSeparator();
  m_toolBar->addAction(m_close);
  // Each action's tool button gets the action's name plus "Button", e.g. "printButton"; separators
  // and the two panels have no QToolButton and are skipped.
  for (QAction* a : m_toolBar->actions()) {
    if (QToolButton* b = button(a)) b->setObjectName(a->objectName() + QStringLiteral("Button"));
  }
  layout->addWidget(m_toolBar);

  m_preview = new PrintPreview(this);
  m_preview->setObjectName(QStringLiteral("preview"));
  m_preview->setTabStop(true);
  layout->addWidget(m_preview, 1);
  m_preview->setHexEditor(editor);
  connect(m_preview, &PrintPreview::pageChanged, this, &PrintPreviewWindow::pageChanged);
  connect(m_preview, &PrintPreview::resized, this, &PrintPreviewWindow::updateScaleText);

  connect(m_firstPage, &QAction::triggered, this, reporting([this] { m_preview->firstPage(); }));
  connect(m_previousPage, &QAction::triggered, this, reporting([this] { m_preview->previousPage(); }));
  connect(m_nextPage, &QAction::triggered, this, reporting([this] { m_preview->nextPage(); }));
  connect(m_lastPage, &QAction::triggered, this, reporting([this] { m_preview->lastPage(); }));
  connect(m_print, &QAction::triggered, this, reporting([this] { print(); }));
  connect(m_close, &QAction::triggered, this, reporting([this] { reject(); }));
  // With keyboard tracking off this fires once per committed value; the comparison skips values
  // that the preview already shows.
  connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) {
    reportErrors([&] {
      if (page != m_preview->page()) m_preview->setPage(page);
    });
  });
  connect(m_scaleBox, &ScaleComboBox::aboutToShowPopup, this, reporting([this] { scaleListOpening(); }));
  connect(m_scaleBox, &QComboBox::activated, this, reporting([this] { scaleChosen(); }));
  // The line edit gets the keys while the box is edited, so Enter must be caught on both objects.
  m_scaleBox->installEventFilter(this);
  m_scaleBox->lineEdit()->installEventFilter(this);

  // Page width, as the preview starts.
  m_scaleBox->setItemIndex(pageWidthItem);
  // Before any record arrives, updateActions sets the buttons from the preview's own state.
  setWindowState(Qt::WindowMaximized);
  updateActions();
}

QToolButton* PrintPreviewWindow::button(QAction* action) const {
  return qobject_cast<QToolButton*>(m_toolBar->widgetForAction(action));
}

// The filter is installed on the whole application, so it must not outlive the window even if it
// is destroyed while shown.
PrintPreviewWindow::~PrintPreviewWindow() { qApp->removeEventFilter(this); }

void PrintPreviewWindow::setData(const PrintData& data) { m_preview->updatePrintData(data); }

void PrintPreviewWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Every key of the window comes here first (Escape closes it).
  qApp->installEventFilter(this);
  reportErrors([this] {
    // Pulls the page into the range of the record just handed over.
    m_preview->setPage(m_preview->page());
    {
      // Keeps the spin box's valueChanged from calling back into setPage while it is set up.
      const QSignalBlocker quiet(m_pageBox);
      // The upper bound never falls below the lower one: with startPage 1 and endPage 0 the range
      // is 1..1.
      m_pageBox->setRange(m_preview->startPage(), std::max(m_preview->startPage(), m_preview->endPage()));
      m_pageBox->setValue(m_preview->page());
    }
    m_pageCount->setText(tr(" of %1").arg(m_preview->settings().pageCount));
    updateScaleText();
    updateActions();
    m_preview->setFocus(Qt::OtherFocusReason);
  });
}

void PrintPreviewWindow::hideEvent(QHideEvent* e) {
  qApp->removeEventFilter(this);
  QDialog::hideEvent(e);
}

bool PrintPreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  bool filtered = false;
  // If filterEvent raises an error, filtered stays false and the event goes on as usual.
  reportErrors([&] { filtered = filterEvent(watched, event); });
  return filtered;
}

bool PrintPreviewWindow::filterEvent(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter sees events of every window, so Escape closes this one only when pressed inside
    // it, not in a message box it opened.
    if (key->key() == Qt::Key_Escape && widget && widget->window() == this) {
      reject();
      return true;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter in the scale box applies the scale and is consumed there.
    if (enter && (watched == m_scaleBox || watched == m_scaleBox->lineEdit())) {
      scaleChosen();
      return true;
    }
  } else if (event->type() == QEvent::FocusOut && watched == m_scaleBox) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Losing focus applies the typed zoom, except when the window is deactivated or the box's own
    // list pops up.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) scaleChosen();
  }
  return QDialog::eventFilter(watched, event);
}

void PrintPreviewWindow::pageChanged(int32_t page) {
  // The preview already shows this page; blocking the box keeps it from setting the page back.
  const QSignalBlocker quiet(m_pageBox);
  m_pageBox->setValue(page);
  updateActions();
}

void PrintPreviewWindow::updateActions() {
  const int32_t page = m_preview->page();
  // With pages 1 to 5 on page 1, First and Previous are disabled and Next and Last enabled; on a
  // one-page record all four are.
  const bool back = m_preview->startPage() < page;
  const bool forward = page < m_preview->endPage();
  m_firstPage->setEnabled(back);
  m_previousPage->setEnabled(back);
  m_nextPage->setEnabled(forward);
  m_lastPage->setEnabled(forward);
  m_print->setEnabled(m_preview->canPrint());
  m_close->setEnabled(true);
}

void PrintPreviewWindow::print() {
  // canPrint is asked again, since the state may have changed since the buttons were last set.
  updateActions();
  if (!m_print->isEnabled()) return;
  Printer& printer = systemPrinter();
  printer.refresh();
  if (printer.printerCount() == 0) {
    messageBox(this, noPrinterText, QString(), QMessageBox::NoIcon, QMessageBox::Ok);
    return;
  }
  // The pages as the job will print them: measured for the printer.
  PrintData pd = m_preview->printData();
  PrintSettings settings;
  PrintJob::of(m_preview->hexEditor())->measure(pd, settings, true);
  if (settings.pageCount <= 0) {
    messageBox(this, noRowFitsText(), QString(), QMessageBox::NoIcon, QMessageBox::Ok);
    return;
  }
  // Counted from the measured copy: pages 2 to 4 with 2 copies read "2 copies of 3 pages".
  const int32_t pages = pd.endPage - pd.startPage + 1;
  QString what = pages == 1 ? tr("1 page") : tr("%1 pages").arg(pages);
  if (pd.copies > 1) what = tr("%1 copies of %2").arg(pd.copies).arg(what);
  const QString question = tr("Print %1 on \"%2\"?").arg(what, printer.printers().value(printer.printerIndex()));
  if (messageBox(this, question, tr("Print"), QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel) !=
      QMessageBox::Ok)
    return;
  bool printed;
  {
    // The progress scope ends before the failure message is shown.
    PrintProgressScope progress(m_preview->hexEditor(), m_progress);
    printed = m_preview->printOut();
  }
  if (!printed) messageBox(this, noPrinterText, QString(), QMessageBox::NoIcon, QMessageBox::Ok);
}

void PrintPreviewWindow::updateScaleText() {
  // Nothing is edited when the shown text already matches.
  const QString s = percentText(m_preview->currentScale());
  if (s == m_scaleBox->currentText()) return;
  const int index = m_scaleBox->itemIndex();
  if (index < 0) {
    m_scaleBox->setEditText(s);
  } else {
    // The chosen item shows the zoom it gave, and stays chosen.
    m_scaleBox->setItemText(index, s);
    m_scaleBox->setItemIndex(index);
  }
}

void PrintPreviewWindow::scaleListOpening() {
  // Opening the list forgets the chosen item and shows the current zoom as typed text, so closing
  // it without a choice applies that zoom again.
  m_scaleBox->setItemIndex(-1);
  m_scaleBox->setEditText(percentText(m_preview->currentScale()));
  m_scaleBox->setItemText(wholePageItem, tr("Whole page"));
  m_scaleBox->setItemText(pageWidthItem, tr("Page width"));
}

void PrintPreviewWindow::scaleChosen() {
  const int index = m_scaleBox->itemIndex();
  // Items 0 to 7 set a fixed percentage; the two fit items keep the scale and only change the mode
  // below.
  if (index >= 0 && index < int(std::size(scaleItems))) {
    m_preview->setScale(scaleItems[index]);
  } else if (index < 0) {
    // "80 %", "80%" and "80" all mean 80.
    QString text = m_scaleBox->currentText();
    while (!text.isEmpty() && (text.back() < QLatin1Char('0') || text.back() > QLatin1Char('9'))) text.chop(1);
    // Text with no number falls back to 100; the result is kept between 5 and 1000, so "2000"
    // gives 1000.
    m_preview->setScale(clampValue(textToInt(text).value_or(100), 5, 1000));
  }
  // A typed zoom and a preset both switch to smScale; only the two fit items choose another mode.
  if (index == wholePageItem) {
    m_preview->setScaleMode(smWholePage);
  } else if (index == pageWidthItem) {
    m_preview->setScaleMode(smPageWidth);
  } else {
    m_preview->setScaleMode(smScale);
  }
  // Shows the zoom the new mode gives, e.g. the percentage that Whole page comes to.
  updateScaleText();
  updateActions();
}
