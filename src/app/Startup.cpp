#include "app/Startup.h"

#include "app/Application.h"
#include "app/Replace.h"
#include "app/ReplacePrompt.h"
#include "app/Rescue.h"
#include "app/Search.h"
#include "app/Unit1.h"
#include "print/Preview.h"
#include "print/PrintSetup.h"
#include "print/PrintStatus.h"

void StartUp() {
  TApplication::SetTitle(QStringLiteral("Byteloom"));
  Form1 = new TForm1();
  // The dialogs belong to the main window: they stay above it and end with it.
  SearchForm = new TSearchForm(Form1);
  ReplacePromptForm = new TReplacePromptForm(Form1);
  ReplaceForm = new TReplaceForm(Form1);
  PreviewForm = new TPreviewForm(Form1, Form1->hex);
  PrintSetupForm = new TPrintSetupForm(Form1);
  PrintStatusForm = new TPrintStatusForm(Form1);
  TApplication::Rescue = [] {
    if (!Form1 || !Form1->hex->Modified()) return QString();
    return WriteRescueCopy(Form1->hex->Buffer(), size_t(Form1->hex->Size()), Form1->CurrentFileName);
  };
}

void ShutDown() {
  TApplication::Rescue = nullptr;
  delete Form1;
  Form1 = nullptr;
  SearchForm = nullptr;
  ReplacePromptForm = nullptr;
  ReplaceForm = nullptr;
  PreviewForm = nullptr;
  PrintSetupForm = nullptr;
  PrintStatusForm = nullptr;
}
