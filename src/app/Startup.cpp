#include "app/Startup.h"

#include <QGuiApplication>
#include <QIcon>

#include "app/Application.h"
#include "app/Replace.h"
#include "app/ReplacePrompt.h"
#include "app/Rescue.h"
#include "app/Search.h"
#include "app/Unit1.h"
#include "platform/Version.h"
#include "print/Preview.h"
#include "print/PrintSetup.h"
#include "print/PrintStatus.h"

// Outside any namespace, as the resource's initialiser is.
static void InitResources() { Q_INIT_RESOURCE(resources); }

void StartUp() {
  InitResources();
  TApplication::SetTitle(QStringLiteral("Byteloom"));
  // Where QSettings keeps what the program remembers.
  QCoreApplication::setOrganizationName(QStringLiteral("Byteloom"));
  // The desktop finds the icon and the .desktop file by this name.
  const TVersionInfo version;
  QGuiApplication::setDesktopFileName(version.Value(QStringLiteral("AppId")));
  QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/byteloom.svg")));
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
