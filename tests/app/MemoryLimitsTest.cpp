// The program under real memory limits: an address-space limit (as
// prlimit --as sets it) and a memory cgroup (v2, or the memory controller
// of v1 on a hybrid system; skipped where no child group can be made).
// Each action runs in a process of its own with a large file open, first
// without a limit to set things up, then under the limit: it either
// completes, or a message names the action and its size and the bytes, the
// selection, both histories and the clipboard are exactly as before.
//
// The test program plays the limited side itself: the parent starts it
// again with BYTELOOM_MEMORY_LIMIT set, which runs MemoryLimitsRole.Run.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <sstream>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QToolButton>

#include "AppFixture.h"
#include "app/MainWindow.h"
#include "document/HexDocument.h"
#include "platform/Clipboard.h"
#include "platform/Errors.h"

namespace {

const char* const roleVariable = "BYTELOOM_MEMORY_LIMIT";
const char* const groupVariable = "BYTELOOM_MEMORY_LIMIT_GROUP";
const char* const filesVariable = "BYTELOOM_MEMORY_LIMIT_FILES";

constexpr int64_t miB = int64_t(1) << 20;
// The open file, the block the large actions move, and what the limit
// leaves: a large block must leave 64 miB over, so 96 miB take up to 32.
constexpr int64_t fileSize = 72 * miB;
constexpr int64_t large = 64 * miB;
constexpr int64_t room = 96 * miB;
// Replace All puts this many bytes in place of each of the file's 01 bytes,
// which stand 1 miB apart at its start.
constexpr int64_t replacement = 8 * miB;
constexpr int occurrences = 16;

size_t hash(const void* data, size_t size) {
  return std::hash<std::string_view>()(std::string_view(static_cast<const char*>(data), size));
}

// The bytes' hash (of a document or a record), read a block at a time: the
// same for the same bytes however they are held (one block or pieces).
template <typename Bytes>
size_t contentHash(const Bytes& bytes) {
  std::vector<uint8_t> block(size_t(std::min<qint64>(miB, bytes.size())));
  size_t h = 0;
  for (qint64 at = 0; at < bytes.size(); at += miB) {
    const size_t n = size_t(std::min<qint64>(miB, bytes.size() - at));
    bytes.read(at, {block.data(), n});
    h = h * 1000003u ^ hash(block.data(), n);
  }
  return h;
}

std::string digest(const UndoList& list, int32_t last) {
  std::ostringstream o;
  o << list.index() << ":";
  for (int32_t i = 0; i <= last && i < list.count(); ++i) {
    const UndoRecord& r = list.item(i);
    o << " " << int(r.reason) << r.inserted << "/" << r.group << "/" << int(r.groupReason) << "/" << r.selStart.index
      << "." << r.selStart.digit << "-" << r.selEnd.index << "." << r.selEnd.digit << "/" << r.data.size() << "#"
      << contentHash(r.data);
  }
  return o.str();
}

// Everything an action that fails must leave as it was, in a line.
std::string digest(HexView& hex) {
  std::ostringstream o;
  o << "bytes " << hex.dataSize() << "#" << contentHash(*hex.document()) << " sel " << hex.selStart().index << "."
    << hex.selStart().digit << "-" << hex.selEnd().index << "." << hex.selEnd().digit << " area " << int(hex.editArea())
    << " modified " << hex.modified();
  o << " undo " << digest(hex.undoList(), hex.undoList().index() + hex.redoList().index() + 1);
  o << " redo " << digest(hex.redoList(), hex.redoList().index());
  if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData()) {
    for (const QString& f : mime->formats()) {
      const QByteArray data = mime->data(f);
      o << " clip " << f.toStdString() << " " << data.size() << "#" << hash(data.constData(), size_t(data.size()));
    }
  }
  return o.str();
}

struct Action {
  const char* name;
  // Done without a limit first (another action, to undo or redo).
  std::function<void(class MemoryLimitsRole&)> before;
  std::function<void(class MemoryLimitsRole&)> run;
  // "completes", or what the message says.
  const char* expected;
};

class MemoryLimitsRole : public AppTest {
 public:
  using AppTest::hex;
  using AppTest::open;
  void sendKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&hex(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&hex(), &release);
  }
  void selectLarge() {
    hex().setSelStart({int32_t(miB), 0});
    hex().setSelEnd({int32_t(miB + large), 0});
  }
  void putLargeBlockOnClipboard() {
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(clipboardBinaryFormat), QByteArray(qsizetype(large), '\x33'));
    QGuiApplication::clipboard()->setMimeData(mime);
  }
  // Through Search Again with the record the dialog leaves: a text of
  // 8 miB in an edit line would take Qt a long time to lay out.
  void ReplaceAll() {
    SearchRequest& sd = window()->searchData();
    sd.options = {esoReplaceAll, esoEntireScope, esoNewSearch};
    sd.textToFind = std::string(1, '\x01');
    sd.textToReplace = std::string(size_t(replacement), 'C');
    window()->setLastSearchCommand(HexCommand::Replace);
    reportErrors([this] { window()->findNext(); });  // as the button does
  }
  void typeAtTheEnd() {
    hex().setSelStart({hex().dataSize(), 0});
    hex().setSelEnd({hex().dataSize(), 0});
    sendKey(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  }
  QString bigFile;
};

const Action actions[] = {
    // A file this large is read where it is shown, not loaded.
    {"open", nullptr, [](MemoryLimitsRole& t) { t.open(t.bigFile); }, "completes"},
    {"paste", [](MemoryLimitsRole& t) { t.putLargeBlockOnClipboard(); },
     [](MemoryLimitsRole& t) { t.sendKey(Qt::Key_V, Qt::ControlModifier); },
     "Not enough memory to (read 64 MiB from the clipboard|paste 64 MiB)."},
    {"cut", [](MemoryLimitsRole& t) { t.selectLarge(); },
     [](MemoryLimitsRole& t) { t.sendKey(Qt::Key_X, Qt::ControlModifier); },
     "Not enough memory to copy 64 MiB to the clipboard."},
    {"copy", [](MemoryLimitsRole& t) { t.selectLarge(); },
     [](MemoryLimitsRole& t) { t.sendKey(Qt::Key_C, Qt::ControlModifier); },
     "Not enough memory to copy 64 MiB to the clipboard."},
    {"typing at the end", nullptr, [](MemoryLimitsRole& t) { t.typeAtTheEnd(); }, "completes"},
    // The file is in pieces: the 16 replacements share one copy of the bytes.
    {"Replace All", nullptr, [](MemoryLimitsRole& t) { t.ReplaceAll(); }, "completes"},
    // The cut bytes are pieces of the file: undo puts them back and redo
    // takes them out again, copying nothing.
    {"undo of cut",
     [](MemoryLimitsRole& t) {
       t.selectLarge();
       t.sendKey(Qt::Key_X, Qt::ControlModifier);
     },
     [](MemoryLimitsRole& t) { t.sendKey(Qt::Key_Z, Qt::ControlModifier); }, "completes"},
    {"redo of cut",
     [](MemoryLimitsRole& t) {
       t.selectLarge();
       t.sendKey(Qt::Key_X, Qt::ControlModifier);
       t.sendKey(Qt::Key_Z, Qt::ControlModifier);
     },
     [](MemoryLimitsRole& t) { t.sendKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }, "completes"},
    {"undo of paste",
     [](MemoryLimitsRole& t) {
       t.putLargeBlockOnClipboard();
       t.sendKey(Qt::Key_V, Qt::ControlModifier);
     },
     [](MemoryLimitsRole& t) { t.sendKey(Qt::Key_Z, Qt::ControlModifier); }, "completes"},
    {"redo of paste",
     [](MemoryLimitsRole& t) {
       t.putLargeBlockOnClipboard();
       t.sendKey(Qt::Key_V, Qt::ControlModifier);
       t.sendKey(Qt::Key_Z, Qt::ControlModifier);
     },
     [](MemoryLimitsRole& t) { t.sendKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }, "completes"},
    {"undo of typing", [](MemoryLimitsRole& t) { t.typeAtTheEnd(); },
     [](MemoryLimitsRole& t) { t.sendKey(Qt::Key_Z, Qt::ControlModifier); }, "completes"},
    {"redo of typing",
     [](MemoryLimitsRole& t) {
       t.typeAtTheEnd();
       t.sendKey(Qt::Key_Z, Qt::ControlModifier);
     },
     [](MemoryLimitsRole& t) { t.sendKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }, "completes"},
    // Replace All is one undo step. The file is in pieces: its undo and redo
    // move pieces, and the 16 replacements share one copy of their bytes.
    {"undo of Replace All", [](MemoryLimitsRole& t) { t.ReplaceAll(); },
     [](MemoryLimitsRole& t) { t.sendKey(Qt::Key_Z, Qt::ControlModifier); }, "completes"},
    {"redo of Replace All",
     [](MemoryLimitsRole& t) {
       t.ReplaceAll();
       t.sendKey(Qt::Key_Z, Qt::ControlModifier);
     },
     [](MemoryLimitsRole& t) { t.sendKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }, "completes"},
};

// Sets the limit on this process; returns what went wrong, if anything.
std::string limit(const std::string& kind) {
  if (kind == "address space") {
    const std::string statm = TempFolder::read(QStringLiteral("/proc/self/statm"));
    const int64_t used = std::stoll(statm) * int64_t(sysconf(_SC_PAGESIZE));
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = rlim_t(used + room);
    return setrlimit(RLIMIT_AS, &limit) == 0 ? std::string() : "setrlimit failed";
  }
  // Joins the group the parent made: what the process holds stays charged
  // where it was, so the group's limit is the room left.
  QFile procs(qEnvironmentVariable(groupVariable) + QStringLiteral("/cgroup.procs"));
  if (!procs.open(QIODevice::WriteOnly) || procs.write(QByteArray::number(qint64(getpid()))) <= 0 || !procs.flush())
    return "could not join the group";
  return {};
}

void unlimit(const std::string& kind) {
  if (kind == "address space") {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_AS, &limit);
    return;
  }
  // Back to the group above, which has no limit of ours.
  const QString group = qEnvironmentVariable(groupVariable);
  QFile procs(group.left(group.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/cgroup.procs"));
  if (procs.open(QIODevice::WriteOnly)) procs.write(QByteArray::number(qint64(getpid())));
}

TEST_F(MemoryLimitsRole, Run) {
  const QString role = qEnvironmentVariable(roleVariable);
  if (role.isEmpty()) GTEST_SKIP() << "runs only as the limited side of MemoryLimits";
  const std::string kind = role.section(QLatin1Char(':'), 0, 0).toStdString();
  const QString name = role.section(QLatin1Char(':'), 1);
  const Action* action = nullptr;
  for (const Action& a : actions)
    if (name == QLatin1String(a.name)) action = &a;
  ASSERT_TRUE(action);

  // The parent's files: work.bin open in the text column, big.bin to open.
  const QDir files(qEnvironmentVariable(filesVariable));
  bigFile = files.filePath(QStringLiteral("big.bin"));
  window()->openFile(files.filePath(QStringLiteral("work.bin")));
  hex().setEditArea(eaText);
  QStringList shown;
  errorReporter = [&](const QString& m) { shown << m; };
  if (action->before) action->before(*this);
  ASSERT_TRUE(shown.isEmpty()) << "setting up: " << shown.join('\n').toStdString();

  const std::string failure = limit(kind);
  if (!failure.empty()) {
    std::printf("outcome: unavailable: %s\n", failure.c_str());
    return;
  }
  std::string outcome = "completes";
  const std::string before = digest(hex());
  action->run(*this);
  const std::string after = digest(hex());
  if (!shown.isEmpty()) {
    outcome = shown.join(QStringLiteral(" / ")).toStdString() + (after == before ? "" : " (but the editor changed)");
  } else if (after == before) {
    outcome = "completes (but nothing changed)";
  }
  unlimit(kind);
  std::printf("outcome: %s\n", outcome.c_str());
  std::fflush(stdout);
}

// A memory cgroup for the limited side, removed when the test ends.
class MemoryGroup {
 public:
  MemoryGroup() {
    const QString mine = QString::fromLatin1(TempFolder::read(QStringLiteral("/proc/self/cgroup")));
    const QString mounts = QString::fromLatin1(TempFolder::read(QStringLiteral("/proc/self/mountinfo")));
    const QString name = QStringLiteral("/byteloom-test-%1").arg(getpid());
    // cgroup v2: the memory controller must reach the new group.
    if (const QString v2 = mount(mounts, QStringLiteral("cgroup2"), QString()); !v2.isEmpty()) {
      const QString own = v2 + member(mine, QStringLiteral("0"), QString());
      if (make(own + name, QStringLiteral("memory.max"))) return;
      why += "cgroup v2: no memory controller for a group below " + own.toStdString() + "; ";
    }
    if (const QString v1 = mount(mounts, QStringLiteral("cgroup"), QStringLiteral("memory")); !v1.isEmpty()) {
      const QString own = v1 + member(mine, QString(), QStringLiteral("memory"));
      if (make(own + name, QStringLiteral("memory.limit_in_bytes"))) return;
      why += "cgroup v1: no group can be made below " + own.toStdString();
    }
    if (why.empty()) why = "no memory cgroup is mounted";
  }
  ~MemoryGroup() {
    if (!path.isEmpty()) QDir().rmdir(path);
  }
  QString path;
  std::string why;

 private:
  // The mount point of a hierarchy of Type (with Option among its options).
  static QString mount(const QString& mounts, const QString& type, const QString& option) {
    for (const QString& line : mounts.split(QLatin1Char('\n'))) {
      const QStringList right = line.section(QStringLiteral(" - "), 1).split(QLatin1Char(' '));
      const QStringList left = line.section(QStringLiteral(" - "), 0, 0).split(QLatin1Char(' '));
      if (right.size() < 3 || left.size() < 5 || right[0] != type) continue;
      if (!option.isEmpty() && !right[2].split(QLatin1Char(',')).contains(option)) continue;
      if (left[3] != QLatin1String("/")) continue;  // part of a hierarchy only
      return left[4];
    }
    return {};
  }
  static QString member(const QString& mine, const QString& id, const QString& controller) {
    for (const QString& line : mine.split(QLatin1Char('\n'))) {
      const QStringList f = line.split(QLatin1Char(':'));
      if (f.size() < 3) continue;
      if ((!id.isEmpty() && f[0] == id && f[1].isEmpty()) ||
          (!controller.isEmpty() && f[1].split(QLatin1Char(',')).contains(controller)))
        return f[2] == QLatin1String("/") ? QString() : f[2];
    }
    return {};
  }
  bool make(const QString& dir, const QString& limitFile) {
    if (!QDir().mkdir(dir)) return false;
    QFile limit(dir + QLatin1Char('/') + limitFile);
    if (limit.open(QIODevice::WriteOnly) && limit.write(QByteArray::number(room)) > 0 && limit.flush()) {
      path = dir;
      return true;
    }
    QDir().rmdir(dir);
    return false;
  }
};

// What a limited side said.
QString runLimited(const std::string& kind, const Action& action, const QString& group, const QString& files) {
  QProcess side;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(filesVariable, files);
  env.insert(roleVariable, QString::fromStdString(kind) + QLatin1Char(':') + QLatin1String(action.name));
  if (!group.isEmpty()) env.insert(groupVariable, group);
  side.setProcessEnvironment(env);
  side.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=MemoryLimitsRole.Run")});
  if (!side.waitForFinished(180000)) {
    side.kill();
    side.waitForFinished(5000);
    return QStringLiteral("did not end in 3 minutes");
  }
  const QString out = QString::fromLocal8Bit(side.readAllStandardOutput());
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("outcome: (.*)")).match(out);
  if (side.exitStatus() != QProcess::NormalExit) return QStringLiteral("ended by signal %1").arg(side.exitCode());
  if (!m.hasMatch()) return QStringLiteral("no outcome (exit code %1): %2").arg(side.exitCode()).arg(out.right(2000));
  return m.captured(1);
}

TEST(MemoryLimits, EveryActionCompletesOrSaysWhatItNeedsAndChangesNothing) {
  if (!qEnvironmentVariableIsEmpty(roleVariable)) GTEST_SKIP();
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' allocator does not meet memory limits as the program does";
#endif
  MemoryGroup group;
  // A file of 5A bytes with 01 here and there, and one to open.
  TempFolder files;
  std::string bytes(size_t(fileSize), '\x5A');
  for (int i = 0; i < occurrences; ++i) bytes[size_t(i) * size_t(miB)] = '\x01';
  TempFolder::write(files.path(QStringLiteral("work.bin")), bytes);
  TempFolder::write(files.path(QStringLiteral("big.bin")), std::string(size_t(large), '\x44'));
  bytes = std::string();
  std::ostringstream matrix;
  matrix << "| Action | address-space limit | memory cgroup |\n|---|---|---|\n";
  for (const Action& action : actions) {
    matrix << "| " << action.name;
    for (const std::string kind : {"address space", "cgroup"}) {
      if (kind == "cgroup" && group.path.isEmpty()) {
        matrix << " | skipped";
        continue;
      }
      const QString outcome = runLimited(kind, action, group.path, files.path(QString()));
      matrix << " | " << outcome.toStdString();
      const QString expected = QString::fromLatin1(action.expected);
      const bool ok = expected == QLatin1String("completes")
                          ? outcome == expected
                          : QRegularExpression(QStringLiteral("^%1$").arg(expected)).match(outcome).hasMatch();
      EXPECT_TRUE(ok) << action.name << " under " << kind << ": " << outcome.toStdString();
    }
    matrix << " |\n";
  }
  std::cout << matrix.str();
  if (group.path.isEmpty()) std::cout << "memory cgroup skipped: " << group.why << "\n";
}

}  // namespace
