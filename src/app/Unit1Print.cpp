// Printing and the print preview from the main window.

#include "app/Unit1.h"

#include <QSettings>

#include "app/PrintSettingsStore.h"
#include "app/Settings.h"
#include "platform/Printer.h"
#include "print/Preview.h"
#include "print/PrintSetup.h"
#include "print/PrintStatus.h"

void TForm1::NewPrintData() {
  InitPrintData(PrintData);
  // The settings the user printed with last, in this run or an earlier one.
  loadPrintSettings(QSettings(), PrintData);
}

int32_t TForm1::PageCountNeeded(TPrintSetupForm*, TKHexEditorPrintData& Data) { return hex->PageCount(Data); }

void TForm1::btnprintClick() {
  PrintData.Title = CurrentFileName;
  PrintSetupForm->OnPageCountNeeded = [this](TPrintSetupForm* Sender, TKHexEditorPrintData& Data) {
    return PageCountNeeded(Sender, Data);
  };
  PrintSetupForm->SetData(PrintData, hex->SelAvail());
  if (ShowModal(PrintSetupForm) != mrOk) return;
  PrintSetupForm->GetData(PrintData);
  QSettings settings;
  savePrintSettings(settings, PrintData);
  syncPrivately(settings);
  bool printed;
  {
    // Progress and Abort while the job runs.
    TPrintStatusScope status(hex, PrintStatusForm);
    printed = hex->ExecuteCommand(ecPrint, &PrintData);
  }
  if (!printed) {
    MessageBox(this, NoPrinterText, QString(), mtCustom, {mbOK});
  }
}

void TForm1::btnprintpreviewClick() {
  // The record keeps the title the last Print gave it.
  PreviewForm->SetData(PrintData);
  ShowModal(PreviewForm);
}
