// Printing and the print preview from the main window.

#include "app/MainWindow.h"

#include <QSettings>

#include "app/PrintSettingsStore.h"
#include "app/Settings.h"
#include "platform/Printer.h"
#include "print/PrintPreviewWindow.h"
#include "print/PrintJob.h"
#include "print/PrintSetupDialog.h"
#include "print/PrintProgressDialog.h"

void MainWindow::resetPrintData() {
  initPrintData(m_printData);
  // The settings the user printed with last, in this run or an earlier one.
  loadPrintSettings(QSettings(), m_printData);
}

PrintSettings MainWindow::measure(PrintData& data) {
  // Without a printer the default page is measured.
  PrintSettings settings;
  PrintJob::of(m_hex)->measure(data, settings, false);
  return settings;
}

void MainWindow::setPrintTitle() { m_printData.title = m_fileName.isEmpty() ? tr("Untitled") : m_fileName; }

void MainWindow::print() {
  setPrintTitle();
  m_printSetup->setData(m_printData, m_hex->selAvail());
  if (showModal(m_printSetup) != QDialog::Accepted) return;
  m_printSetup->getData(m_printData);
  QSettings settings;
  savePrintSettings(settings, m_printData);
  syncPrivately(settings);
  bool printed;
  {
    // Progress and Abort while the job runs.
    PrintProgressScope progress(m_hex, m_printProgress);
    printed = PrintJob::of(m_hex)->print(m_printData);
  }
  if (!printed) {
    messageBox(this, noPrinterText, QString(), QMessageBox::NoIcon, QMessageBox::Ok);
  }
}

void MainWindow::printPreview() {
  // A print from the preview goes out under the name of the file shown.
  setPrintTitle();
  m_printPreview->setData(m_printData);
  showModal(m_printPreview);
}
