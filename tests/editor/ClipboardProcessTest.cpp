// Copy and paste between two Byteloom processes through a real X server
// (Xvfb), and paste of another program's plain text.
//
// The test program plays both sides: the parent starts itself again with
// BYTELOOM_CLIPBOARD_ROLE set, which runs clipboardRole.Run only.

#include <gtest/gtest.h>

#include <cstdio>

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "support/TestEditor.h"

namespace {

const char* const roleVariable = "BYTELOOM_CLIPBOARD_ROLE";

std::string hexString(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : bytes) s += {digits[c >> 4], digits[c & 15], ' '};
  return s;
}

// One side of a transfer, chosen by the environment:
//   copy-text / copy-digits: copies "A", 0, "B", 0xE9, "z" from that area,
//     prints "ready" and keeps serving the clipboard until it is ended;
//   set-text: puts a text as any Qt program would;
//   paste-digits / paste-text: pastes into an empty editor and prints the
//     bytes in hex.
TEST(ClipboardRole, Run) {
  const QByteArray role = qgetenv(roleVariable);
  if (role.isEmpty()) GTEST_SKIP() << "runs only as a side of ClipboardBetweenProcesses";
  TestHexEditor hex;
  if (role.startsWith("copy")) {
    hex.setEditArea(role == "copy-text" ? eaText : eaDigits);
    hex.setBytes(std::string("A\0B\xE9z", 5));
    hex.setSelStart({0, 0});
    hex.setSelEnd({5, 0});
    ASSERT_TRUE(hex.copy());
  } else if (role == "set-text") {
    QGuiApplication::clipboard()->setText(QString::fromUtf8("12 ab caf\xC3\xA9"));
  } else {
    hex.setEditArea(role == "paste-text" ? eaText : eaDigits);
    // The clipboard's owner answers through the event loop.
    QElapsedTimer waited;
    waited.start();
    while (!hex.paste() && waited.elapsed() < 10000) QCoreApplication::processEvents();
    std::printf("bytes: %s\n", hexString(hex.bytes()).c_str());
    return;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  QTimer::singleShot(30000, [] { QCoreApplication::quit(); });
  QCoreApplication::exec();
}

class ClipboardBetweenProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qEnvironmentVariableIsEmpty(roleVariable)) GTEST_SKIP();
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    m_server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    ASSERT_TRUE(m_server.waitForStarted(10000));
    QByteArray display;
    while (!display.contains('\n') && m_server.waitForReadyRead(10000)) display += m_server.readAllStandardOutput();
    m_display = ":" + QString::fromLatin1(display.trimmed());
    ASSERT_NE(m_display, ":");
  }

  void TearDown() override {
    if (m_server.state() != QProcess::NotRunning) {
      m_server.terminate();
      m_server.waitForFinished(5000);
    }
  }

  void start(QProcess& side, const char* role) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(roleVariable, role);
    env.insert("DISPLAY", m_display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    // Under AddressSanitizer, strict string checks trip over a strndup in
    // libxkbcommon-x11 (it bounds the read; the check assumes a terminated
    // string) as soon as Qt connects to an X server.
    if (env.contains("ASAN_OPTIONS"))
      env.insert("ASAN_OPTIONS",
                 env.value("ASAN_OPTIONS").replace("strict_string_checks=1", "strict_string_checks=0"));
    side.setProcessEnvironment(env);
    side.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ClipboardRole.Run"});
    ASSERT_TRUE(side.waitForStarted(10000));
  }

  // Runs the copying side until it is ready, then a pasting side; returns
  // what the paste inserted.
  std::string transfer(const char* copyRole, const char* pasteRole) {
    QProcess owner, paster;
    start(owner, copyRole);
    QByteArray out;
    while (!out.contains("ready") && owner.waitForReadyRead(20000)) out += owner.readAllStandardOutput();
    EXPECT_TRUE(out.contains("ready")) << out.toStdString();
    start(paster, pasteRole);
    EXPECT_TRUE(paster.waitForFinished(30000));
    const QByteArray pasted = paster.readAllStandardOutput();
    owner.kill();
    owner.waitForFinished(5000);
    const qsizetype at = pasted.indexOf("bytes: ");
    if (at < 0) return "no paste: " + pasted.toStdString();
    return pasted.mid(at + 7, pasted.indexOf('\n', at) - at - 7).toStdString();
  }

  QProcess m_server;
  QString m_display;
};

TEST_F(ClipboardBetweenProcesses, RawBytesWinOverText) {
  EXPECT_EQ(transfer("copy-text", "paste-digits"), "41 00 42 E9 7A ");
}

TEST_F(ClipboardBetweenProcesses, DigitsAsText) {
  EXPECT_EQ(transfer("copy-digits", "paste-digits"), "41 00 42 E9 7A ");
}

TEST_F(ClipboardBetweenProcesses, AnotherProgramsText) {
  EXPECT_EQ(transfer("set-text", "paste-text"), "31 32 20 61 62 20 63 61 66 E9 ");
}

}  // namespace
