// Printing and the print preview from the main window.

#include "app/Unit1.h"

#include "platform/Printer.h"
#include "print/Preview.h"
#include "print/PrintSetup.h"
#include "print/PrintStatus.h"

void TForm1::NewPrintData() { InitPrintData(PrintData); }

TKHexEditorPrintSettings TForm1::MeasureNeeded(TPrintSetupForm*, TKHexEditorPrintData& Data) {
  // Without a printer the default page is measured.
  TKHexEditorPrintSettings settings;
  hex->MeasurePages(Data, settings, false);
  return settings;
}

void TForm1::SetPrintTitle() {
  PrintData.Title = CurrentFileName.isEmpty() ? QStringLiteral("Untitled") : CurrentFileName;
}

void TForm1::btnprintClick() {
  SetPrintTitle();
  PrintSetupForm->OnMeasureNeeded = [this](TPrintSetupForm* Sender, TKHexEditorPrintData& Data) {
    return MeasureNeeded(Sender, Data);
  };
  PrintSetupForm->SetData(PrintData, hex->SelAvail());
  if (ShowModal(PrintSetupForm) != mrOk) return;
  PrintSetupForm->GetData(PrintData);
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
  // A print from the preview goes out under the name of the file shown.
  SetPrintTitle();
  PreviewForm->SetData(PrintData);
  ShowModal(PreviewForm);
}
