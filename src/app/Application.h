#pragma once
// The application object: no error may unwind through Qt's event loop; one
// that escapes a handler is shown in an error box and the program goes on.

#include <functional>

#include <QApplication>

class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

  // The application's title: the caption of the error boxes.
  static void SetTitle(const QString& Title);
  static QString Title();

  // Shows an error that escaped a handler. Tests replace it.
  static std::function<void(const QString& message)> ShowException;
  // Runs f, showing any error it raises; returns whether it ran cleanly.
  static bool Guard(const std::function<void()>& f);
};
