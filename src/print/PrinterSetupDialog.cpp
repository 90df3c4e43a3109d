/*
 * Lets the user choose the printer, paper and orientation of a Printer, and writes them back to it
 * only when the dialog is accepted. The constructor takes the printer list, the current printer
 * and the orientation from the Printer. fillPapers lists the papers of the printer picked in the
 * box, and runs again whenever another printer is picked. m_papers matches the paper box entry for
 * entry, so done() can turn the box's index back into a QPageSize. Cancelling leaves the Printer
 * untouched.
 */
#include "print/PrinterSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "platform/Printer.h"

PrinterSetupDialog::PrinterSetupDialog(Printer& printer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_printer(printer) {
  setObjectName(QStringLiteral("PrinterSetupDialog"));
  setWindowTitle(tr("Printer Setup"));

  m_printerBox = new QComboBox(this);
  m_printerBox->setObjectName(QStringLiteral("printerBox"));
  m_printerBox->addItems(m_printer.printers());
  m_printerBox->setCurrentIndex(m_printer.printerIndex());
  m_paperBox = new QComboBox(this);
  m_paperBox->setObjectName(QStringLiteral("paperBox"));
  m_portrait = new QRadioButton(tr("P&ortrait"), this);
  m_portrait->setObjectName(QStringLiteral("portrait"));
  m_landscape = new QRadioButton(tr("&Landscape"), this);
  m_landscape->setObjectName(QStringLiteral("landscape"));
  (m_printer.orientation() == QPageLayout::Landscape ? m_landscape : m_portrait)->setChecked(true);

  auto* orientation = new QHBoxLayout;
  orientation->addWidget(m_portrait);
  orientation->addWidget(m_landscape);
  orientation->addStretch();
  auto* form = new QFormLayout;
  form->addRow(tr("&Printer:"), m_printerBox);
  form->addRow(tr("P&aper:"), m_paperBox);
  form->addRow(tr("Orientation:"), orientation);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  m_printerBox->setMinimumWidth(260);

  // The paper box is still empty here (index -1), so this first fill keeps the Printer's current
  // paper where the printer lists it.
  fillPapers();
  connect(m_printerBox, &QComboBox::currentIndexChanged, this, [this] { fillPapers(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void PrinterSetupDialog::fillPapers() {
  const int chosen = m_paperBox->currentIndex();
  // An index outside m_papers means no paper has been chosen in the box yet, and the Printer's own
  // paper is the one to keep. Switching from a printer set to A4 to one that also lists A4 keeps
  // A4 selected.
  const QPageSize keep = chosen >= 0 && chosen < m_papers.size() ? m_papers[chosen] : m_printer.paperSize();
  const int printer = m_printerBox->currentIndex();
  const QPageSize fallback = m_printer.defaultPaperSize(printer);
  m_papers = m_printer.paperSizes(printer);
  m_paperBox->clear();
  int kept = -1;
  // Starts at 0, so the first listed paper is chosen when the printer's default is not among its
  // own list.
  int standard = 0;
  for (int i = 0; i < m_papers.size(); ++i) {
    m_paperBox->addItem(m_papers[i].name());
    if (m_papers[i].isEquivalentTo(keep)) kept = i;
    if (m_papers[i].isEquivalentTo(fallback)) standard = i;
  }
  // The order of preference is the paper kept, then the printer's default, then the first entry;
  // -1 only when the printer lists no papers.
  m_paperBox->setCurrentIndex(m_papers.isEmpty() ? -1 : kept >= 0 ? kept : standard);
}

void PrinterSetupDialog::done(int result) {
  if (result == Accepted) {
    // The printer first: choosing it sets its own default paper.
    const int printer = m_printerBox->currentIndex();
    if (printer >= 0) m_printer.setPrinterIndex(printer);
    const int paper = m_paperBox->currentIndex();
    // The bounds check also covers a printer that lists no papers, in which case the Printer's
    // paper is left as the printer set it.
    if (paper >= 0 && paper < m_papers.size()) m_printer.setPaperSize(m_papers[paper]);
    m_printer.setOrientation(m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
  }
  QDialog::done(result);
}
