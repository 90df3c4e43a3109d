// Program entry: byteloom [FILE]

#include <QMetaObject>

#include "app/Application.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "platform/Errors.h"

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  StartUp();
  Form1->show();

  const QStringList args = TApplication::arguments();
  if (args.size() > 1) {
    const QString file = args.at(1);
    // Opened once the window is up, so that an error box stands above it.
    QMetaObject::invokeMethod(
        Form1, [file] { ReportErrors([&] { Form1->OpenFile(file); }); }, Qt::QueuedConnection);
  }
  const int result = TApplication::exec();
  ShutDown();
  return result;
}
