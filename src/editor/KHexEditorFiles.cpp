// Loading, saving, clearing and files dropped on the control.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "editor/KHexEditor.h"
#include "platform/Errors.h"
#include "platform/Memory.h"
#include "platform/Streams.h"

namespace {

// Shared by the file and stream refusals, so both report the same limit.
QString TooLargeText(int64_t count) {
  return QStringLiteral("It holds %1 bytes; Byteloom edits at most %2 bytes (2 GiB - 4 KiB).")
      .arg(count)
      .arg(KHexEditorMaxSize);
}

}  // namespace

void TKCustomHexEditor::LoadFromFile(const QString& FileName) {
  TFileStream stream(FileName);
  const int64_t count = stream.Size();
  // The size is checked before anything is allocated or read, so an oversized file is refused
  // outright.
  if (count > KHexEditorMaxSize) throw EFOpenError(FileName, TooLargeText(count));
  // LoadFromStream reads from the current position to the end, so the stream is rewound first.
  stream.Seek(0);
  try {
    LoadFromStream(stream);
  } catch (const EOutOfMemory&) {
    throw EOutOfMemory(tr("Cannot open file \"%1\". Not enough memory to load its %2.")
                           .arg(FileName, SizeText(uint64_t(count))));
  }
}

void TKCustomHexEditor::LoadFromStream(TStream& Stream) {
  const int64_t count = Stream.Size() - Stream.Position();
  // An empty stream, or one already at its end, leaves the current content in place.
  if (count <= 0) return;
  // Refused before anything changes.
  if (count > KHexEditorMaxSize) throw EStreamError(QStringLiteral("Cannot load the data. ") + TooLargeText(count));
  // The new bytes are in hand before the old ones go, so a failed
  // allocation or read leaves the content as it was.
  uint8_t* block = NamingOutOfMemory([&] { return tr("Not enough memory to load %1.").arg(SizeText(uint64_t(count))); },
                                     [&] { return AllocBytes(size_t(count)); });
  try {
    Stream.ReadBuffer(block, size_t(count));
  } catch (...) {
    FreeBytes(block);
    throw;
  }
  // The old content goes only after the read has succeeded.
  Clear();
  FBuffer = block;
  FSize = int32_t(count);
  // The undo and redo lists are cleared because their records refer to the old bytes.
  BufferChanged();
}

void TKCustomHexEditor::SaveToFile(const QString& FileName) {
  // Without a buffer, the size handed to the save stream is 0.
  TSaveFileStream stream(FileName, FBuffer ? FSize : 0);
  SaveToStream(stream);
  // Reached only when the write did not throw.
  stream.Commit();
}

void TKCustomHexEditor::SaveToStream(TStream& Stream) {
  if (FBuffer) Stream.WriteBuffer(FBuffer, size_t(FSize));
}

void TKCustomHexEditor::Clear() {
  // With no buffer there is nothing to clear, and the undo lists are kept.
  if (!FBuffer) return;
  FreeBytes(FBuffer);
  FBuffer = nullptr;
  FSize = 0;
  BufferChanged();
}

void TKCustomHexEditor::BufferChanged() {
  FUndoList->Clear();
  FRedoList->Clear();
  UpdateScrollRange();
  UpdateSelection(false, true);
  DoChange();
}

// ---------------------------------------------------------------- drop target

void TKCustomHexEditor::UpdateDropTarget() {
  // The widget and its viewport both follow the option.
  const bool on = FOptions.Contains(eoDropFiles);
  setAcceptDrops(on);
  viewport()->setAcceptDrops(on);
}

namespace {

// Only local files are kept; other URLs are dropped.
QStringList DroppedFiles(const QMimeData* mime) {
  QStringList files;
  if (!mime || !mime->hasUrls()) return files;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  return files;
}

}  // namespace

void TKCustomHexEditor::dragEnterEvent(QDragEnterEvent* e) {
  // A drag is accepted only while the option is on and it carries a local file.
  if (FOptions.Contains(eoDropFiles) && !DroppedFiles(e->mimeData()).isEmpty()) {
    e->acceptProposedAction();
  } else {
    e->ignore();
  }
}

void TKCustomHexEditor::dragMoveEvent(QDragMoveEvent* e) {
  if (FOptions.Contains(eoDropFiles) && !DroppedFiles(e->mimeData()).isEmpty()) {
    e->acceptProposedAction();
  } else {
    e->ignore();
  }
}

void TKCustomHexEditor::dropEvent(QDropEvent* e) {
  const QStringList files = DroppedFiles(e->mimeData());
  // The option is checked again at drop time, because it may have changed during the drag.
  if (!FOptions.Contains(eoDropFiles) || files.isEmpty()) {
    e->ignore();
    return;
  }
  e->acceptProposedAction();
  // The scroll area hands the viewport's event on: the position is already
  // in client coordinates.
  emit filesDropped(e->position().toPoint(), files);
}
