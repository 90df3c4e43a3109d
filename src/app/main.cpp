// Program entry.

#include <QMainWindow>
#include <QScreen>

#include "app/Application.h"
#include "editor/KHexEditor.h"

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TApplication::setApplicationName(QStringLiteral("Byteloom"));
  TApplication::setApplicationDisplayName(QStringLiteral("Byteloom"));

  QMainWindow window;
  auto* hex = new TKHexEditor(&window);
  window.setCentralWidget(hex);
  window.resize(734, 514);
  window.setWindowTitle(QStringLiteral("Byteloom"));
  window.show();
  hex->setFocus();

  const QStringList args = app.arguments();
  if (args.size() > 1) {
    // A file that can't be opened leaves an empty editor behind the error box.
    TApplication::Guard([&] { hex->LoadFromFile(args.at(1)); });
  }
  return app.exec();
}
