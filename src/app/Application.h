#pragma once
// The application object. Each of our handlers stops its own errors at its
// boundary (reportErrors); an error that still reaches the event loop has
// unwound through Qt's own code, which may be left broken by it. That is a
// last resort: it keeps unsaved bytes in a rescue copy where it safely can,
// says what happened and ends the program.

#include <functional>

#include <QApplication>

class Application : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

  // The application's title: the caption of the error boxes.
  static void setTitle(const QString& title);
  static QString title();

  // Writes a rescue copy of unsaved content; returns its path, or an empty
  // string when there was nothing to keep or it could not be written.
  static std::function<QString()> rescue;
  // The last resort: rescue, tell, end (with EXIT_FAILURE, running no more
  // of Qt's or our clean-up, which may meet the broken state).
  [[noreturn]] static void endAfterError(const QString& message);
  // Makes endAfterError the end of an error that stops the program in
  // std::terminate: one thrown inside Qt (a failed allocation while Qt
  // paints) that meets a function of Qt's that lets nothing through.
  static void endOnTerminate();
};
