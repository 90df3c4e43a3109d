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

#include "EditModel.h"
#include "editor/HexView.h"

namespace fuzz {

using namespace edit_model;

inline void StartQt() {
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
  fuzz::StartQt();
  return 0;
}

namespace fuzz {

// Reads choices from the input; past its end every read gives zeros.
class TInput {
 public:
  TInput(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  // A number below n (n > 0).
  int32_t Below(int64_t n) {
    const uint32_t v = uint32_t(Byte()) | uint32_t(Byte()) << 8;
    return int32_t(v % uint64_t(n));
  }
  std::string Take(size_t n) {
    n = std::min(n, FSize - FPos);
    std::string s(reinterpret_cast<const char*>(FData + FPos), n);
    FPos += n;
    return s;
  }
  std::string Rest() { return Take(FSize - FPos); }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

[[noreturn]] inline void Fault(const std::string& what) {
  std::fprintf(stderr, "\nFAULT: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

inline void Check(bool ok, const std::string& what) {
  if (!ok) Fault(what);
}

inline std::string Show(const HexView& hex) {
  return RenderMarkup({hex.Buffer() ? std::string(reinterpret_cast<const char*>(hex.Buffer()), size_t(hex.Size()))
                                    : std::string(),
                       hex.SelStart(), hex.SelEnd()});
}

inline std::string BytesOf(const HexView& hex) {
  return hex.Buffer() ? std::string(reinterpret_cast<const char*>(hex.Buffer()), size_t(hex.Size())) : std::string();
}

// One editor for every input, set back to the defaults that matter and
// given Bytes with the selection Start .. End in Area.
inline HexView& Editor(const std::string& bytes, TKHexEditorSelection start, TKHexEditorSelection end,
                           TKHexEditorArea area, bool overwrite) {
  static HexView* hex = new HexView;
  hex->SetReadOnly(false);
  hex->SetOptions({eoGroupUndo});
  hex->SetUndoLimit(10000);
  hex->SetLineSize(16);
  hex->SetDrawStyles({edAddress, edDigits, edText, edInactiveCaret, edSeparators});
  hex->SetEditArea(area);
  QObject::disconnect(hex, &HexView::replaceAsked, nullptr, nullptr);
  hex->Clear();
  hex->SetData({reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size())});
  hex->UndoList().Clear();
  hex->RedoList().Clear();
  hex->setOverwriteMode(overwrite);
  hex->SetSelStart(start);
  hex->SetSelEnd(end);
  return *hex;
}

// A position in a buffer of Size bytes.
inline TKHexEditorSelection Position(TInput& in, int32_t size) {
  const int32_t index = in.Below(int64_t(size) + 1);
  return {index, index < size ? int32_t(in.Byte() & 1) : 0};
}

}  // namespace fuzz
