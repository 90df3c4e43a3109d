// Loading, saving, clearing and files dropped on the control.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "editor/HexView.h"
#include "platform/Errors.h"
#include "platform/Memory.h"
#include "platform/Streams.h"

// Clears the document and makes the control a drop target for local files. One option flag
// switches drops on for both the widget and its viewport. Each drag event is accepted only while
// the dragged data holds at least one local file path. A drop then emits those paths with the drop
// position.
void HexView::clear() { m_document->clear(); }

// ---------------------------------------------------------------- drop target

void HexView::updateDropTarget() {
  const bool on = m_options.testFlag(eoDropFiles);
  setAcceptDrops(on);
  viewport()->setAcceptDrops(on);
}

namespace {

QStringList droppedFiles(const QMimeData* mime) {
  QStringList files;
  // With no data or no URLs the list is empty, which every drag handler below treats as a refusal.
  if (!mime || !mime->hasUrls()) return files;
  for (const QUrl& url : mime->urls()) {
    // URLs that are not local files are skipped, so a drag of web links alone gives an empty list
    // and is ignored.
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  return files;
}

}  // namespace

void HexView::dragEnterEvent(QDragEnterEvent* e) {
  if (m_options.testFlag(eoDropFiles) && !droppedFiles(e->mimeData()).isEmpty()) {
    e->acceptProposedAction();
  } else {
    e->ignore();
  }
}

void HexView::dragMoveEvent(QDragMoveEvent* e) {
  if (m_options.testFlag(eoDropFiles) && !droppedFiles(e->mimeData()).isEmpty()) {
    e->acceptProposedAction();
  } else {
    e->ignore();
  }
}

void HexView::dropEvent(QDropEvent* e) {
  const QStringList files = droppedFiles(e->mimeData());
  // The option is checked again on drop, and a drop with no local files is ignored rather than
  // accepted.
  if (!m_options.testFlag(eoDropFiles) || files.isEmpty()) {
    e->ignore();
    return;
  }
  e->acceptProposedAction();
  // The scroll area hands the viewport's event on: the position is already
  // in client coordinates.
  emit filesDropped(e->position().toPoint(), files);
}
