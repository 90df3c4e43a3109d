#pragma once
// Shared by the fuzz targets: Qt started once on the offscreen platform, an
// editor reset to known settings for every input, a reader that turns the
// fuzzer's bytes into choices, and the way a fault is reported (an abort,
// which libFuzzer records with the input that caused it).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "EditModel.h"
#include "editor/HexView.h"

namespace fuzz {

using namespace edit_model;

inline void startQt() {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "byteloom-fuzz";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

}  // namespace fuzz

// Each target is one translation unit, so the header can define the start
// they share (not inline: libFuzzer looks it up by name).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::startQt();
  return 0;
}

namespace fuzz {

// Reads choices from the input; past its end every read gives zeros.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  // A number below n (n > 0).
  int32_t below(int64_t n) {
    const uint32_t v = uint32_t(byte()) | uint32_t(byte()) << 8;
    return int32_t(v % uint64_t(n));
  }
  std::string take(size_t n) {
    n = std::min(n, m_size - m_pos);
    std::string s(reinterpret_cast<const char*>(m_data + m_pos), n);
    m_pos += n;
    return s;
  }
  std::string rest() { return take(m_size - m_pos); }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

[[noreturn]] inline void fault(const std::string& what) {
  std::fprintf(stderr, "\nFAULT: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

inline void check(bool ok, const std::string& what) {
  if (!ok) fault(what);
}

// The bytes however the document holds them (one block or pieces).
inline std::string bytesOf(const HexView& hex) { return hex.document()->byteString(0, hex.dataSize()); }

inline std::string show(const HexView& hex) { return renderMarkup({bytesOf(hex), hex.selStart(), hex.selEnd()}); }

// One editor for every input, set back to the defaults that matter and
// given Bytes with the selection Start .. End in Area: in one block, or
// over a file in pieces as large files are opened.
inline HexView& editor(const std::string& bytes, HexPosition start, HexPosition end, EditArea area, bool overwrite,
                       bool overFile = false) {
  static HexView* hex = new HexView;
  hex->setReadOnly(false);
  hex->setOptions({eoGroupUndo});
  hex->setUndoLimit(10000);
  hex->setLineSize(16);
  hex->setDrawStyles({edAddress, edDigits, edText, edInactiveCaret, edSeparators});
  hex->setEditArea(area);
  QObject::disconnect(hex, &HexView::replaceAsked, nullptr, nullptr);
  hex->clear();
  if (overFile) {
    static QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("input.bin"));
    QFile f(path);
    check(f.open(QIODevice::WriteOnly) && f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()),
          "cannot write " + path.toStdString());
    f.close();
    hex->document()->openFile(path);
    // The pieces read it through their own handle; the next input writes a new file.
    QFile::remove(path);
  } else {
    hex->setData({reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size())});
  }
  hex->undoList().clear();
  hex->redoList().clear();
  hex->setOverwriteMode(overwrite);
  hex->setSelStart(start);
  hex->setSelEnd(end);
  return *hex;
}

// A position in a buffer of Size bytes.
inline HexPosition position(Input& in, int32_t size) {
  const int32_t index = in.below(int64_t(size) + 1);
  return {index, index < size ? int32_t(in.byte() & 1) : 0};
}

}  // namespace fuzz
