// Program entry: byteloom [-h | -v] [--] [FILE]

#include <cstdio>

#include <QMetaObject>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "app/MainWindow.h"
#include "platform/Errors.h"

int main(int argc, char** argv) {
  QList<QByteArray> arguments;
  for (int i = 0; i < argc; ++i) arguments << QByteArray(argv[i]);
  const CommandLine commandLine = parseCommandLine(arguments);
  switch (commandLine.action) {
    case CommandLine::Action::ShowHelp:
    case CommandLine::Action::ShowVersion:
      std::fputs(commandLine.text.toUtf8().constData(), stdout);
      return 0;
    case CommandLine::Action::Refuse:
      std::fputs(commandLine.text.toUtf8().constData(), stderr);
      return 2;
    case CommandLine::Action::Run:
      break;
  }

  // Qt gets the program's name alone: it would take "-reverse" and its
  // other options out of the file names.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  Application app(qtArgc, qtArgv);
  prepareApplication();
  MainWindow window;
  rescueFrom(&window);
  window.show();

  if (!commandLine.fileName.isEmpty()) {
    const QString file = commandLine.fileName;
    // Opened once the window is up, so that an error box stands above it.
    QMetaObject::invokeMethod(
        &window, [&window, file] { reportErrors([&] { window.openFile(file); }); }, Qt::QueuedConnection);
  }
  const int result = Application::exec();
  rescueFrom(nullptr);
  return result;
}
