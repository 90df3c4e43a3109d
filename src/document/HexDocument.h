#pragma once
// The bytes that hex views show and edit, with their undo and redo history,
// loading, saving and the modified state. No widget: views (editor/) show a
// document, and any number of them can show the same one.
//
// Offsets are qint64. The bytes are a ByteStorage (storage/): one block in
// memory, or pieces over a mapped file (openFile). Readers go through
// byteAt, read and visit and writers through the editing primitives, never
// a block.
//
// Every primitive either completes or raises (OutOfMemoryError, PlatformError)
// and leaves the document as it was; each that completes emits changed().

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <QByteArrayView>
#include <QObject>
#include <QString>

#include "document/HexPosition.h"
#include "document/UndoList.h"
#include "document/ReplaceChange.h"
#include "storage/ByteStorage.h"
#include "storage/StorageWriter.h"

class ContiguousStorage;
class Stream;
class SearchPattern;

// Refuses, before anything changes, count more bytes for data of size bytes
// when that would outgrow what a document holds.
void checkGrowth(qint64 size, qint64 count);

class HexDocument : public QObject {
  Q_OBJECT

 public:
  explicit HexDocument(QObject* parent = nullptr);
  ~HexDocument() override;

  // ------------------------------------------------------------------ bytes
  qint64 size() const { return m_storage->size(); }
  bool isEmpty() const { return size() == 0; }
  // The bytes in one piece, size() of them, while the storage is one block
  // (null when empty or in pieces).
  const uint8_t* data() const;
  // Whether the bytes are pieces over a file (openFile), which show what
  // the file holds now wherever they were not edited.
  bool readsItsFile() const { return data() == nullptr && !isEmpty(); }
  // Whether the file it reads was made shorter: the bytes past its new end
  // can no longer be shown or saved.
  bool lostFileBytes() const { return m_storage->lostFileBytes(); }

  // Reading: ranges must lie within size().
  uint8_t byteAt(qint64 offset) const;
  void read(qint64 offset, std::span<uint8_t> dest) const;
  // count bytes at offset (OutOfMemoryError when they can't be had).
  std::string byteString(qint64 offset, qint64 count) const;
  // Runs visitor over the bytes in offset .. offset + count in order, one
  // contiguous run at a time: where the run starts, its bytes, how many.
  using ChunkVisitor = std::function<void(qint64 offset, const uint8_t* bytes, qint64 count)>;
  void visit(qint64 offset, qint64 count, const ChunkVisitor& visitor) const;

  // Edits recorded in the history, for callers without a view: undo puts
  // the caret where the edit was.
  void insertRecorded(qint64 offset, QByteArrayView bytes);
  void removeRecorded(qint64 offset, qint64 count);

  // The editing primitives, recorded by the caller (a view's commands).
  // Offsets out of range or nothing to do change nothing.
  void insert(qint64 offset, QByteArrayView bytes);
  void remove(qint64 offset, qint64 count);
  // Writes over bytes already there (clipped at the end).
  void overwrite(qint64 offset, QByteArrayView bytes);
  // The same with fragments (storage/ByteStorage.h), which undo records
  // hold: over a file in pieces they share its pieces, so moving gigabytes
  // back and forth copies none of them.
  // New bytes as a fragment (a copy).
  Fragment fragment(QByteArrayView bytes) { return m_storage->fragment(bytes); }
  // count bytes at offset, shared where the storage can, copied otherwise.
  Fragment copy(qint64 offset, qint64 count) const;
  // Removes count bytes at offset and returns them.
  Fragment take(qint64 offset, qint64 count);
  // Inserts the bytes of bytes at offset; bytes stays as it is.
  void put(qint64 offset, const Fragment& bytes);
  // Writes the bytes of bytes over those at offset (clipped at the end).
  void write(qint64 offset, const Fragment& bytes);
  // Makes a replacement and returns the change that takes it back (a whole
  // buffer moves out of change).
  ReplaceChange apply(ReplaceChange& change);

  // New content (a copy of bytes; a view without data clears); the history is
  // cleared.
  void setData(QByteArrayView bytes);
  void clear();
  // size zero bytes as the content, which take address space only until
  // they are written (beyond a GiB, pieces that take none).
  void setZeroes(qint64 size);
  void loadFromFile(const QString& fileName);
  // The file's bytes as pieces over the file itself, read when they are
  // needed: opening takes the same time and memory for any size.
  void openFile(const QString& fileName);
  // What is left of stream, from its position on.
  void loadFromStream(Stream& stream);
  // control reports a long save of pieces and may stop it; false when it
  // was stopped, with nothing written. A save in place into the file is
  // never stopped part way: it would leave the file half old, half new.
  bool saveToFile(const QString& fileName, const WriteControl& control = {});
  void saveToStream(Stream& stream) const;

  // The start of an occurrence of pattern that starts in low .. high: the
  // lowest, or the highest when backward; -1 when there is none.
  qint64 find(const SearchPattern& pattern, qint64 low, qint64 high, bool backward) const;

  // ---------------------------------------------------------------- history
  UndoList& undoList() { return *m_undoList; }
  UndoList& redoList() { return *m_redoList; }
  int undoLimit() const { return m_undoList->limit(); }
  // Clamped to 100 .. 10000.
  void setUndoLimit(int limit);
  // Whether an undo after a save can go back past it (else saving clears
  // the history).
  bool undoAfterSave() const { return m_undoAfterSave; }
  void setUndoAfterSave(bool on) { m_undoAfterSave = on; }
  // Whether undo goes on through older records of the same kind of edit.
  bool groupUndo() const { return m_groupUndo; }
  void setGroupUndo(bool on) { m_groupUndo = on; }

  bool isModified() const;
  // False marks the save point (or clears the history, see undoAfterSave).
  void setModified(bool modified);

  // Where records take their cursor from: the view that edits. Without one
  // they take no selection.
  void setCursorSource(const HexCursorSource* source) { m_cursorSource = source; }
  const HexCursorSource* cursorSource() const { return m_cursorSource; }
  HexCursor cursor() const;

  // One undo (or redo) step: every record of it, or none when one fails
  // (raises; the document is as it was). Returns where the step leaves the
  // editing view's selection; nothing when there was nothing to undo.
  std::optional<HexCursor> undo();
  std::optional<HexCursor> redo();
  // Takes the change a record describes back out of the bytes, for a
  // command that failed part way; changes nothing when the bytes can't grow
  // for it.
  void takeBack(UndoRecord& item);

 signals:
  // Bytes changed: removed bytes at offset gave way to inserted ones (both
  // equal for bytes written over).
  void changed(qint64 offset, qint64 removed, qint64 inserted);
  // The whole content was replaced (load, setData, clear).
  void reset();
  // One data change was recorded, undone or redone, or the content was
  // replaced: once per record, never for a caret record.
  void edited();
  void modifiedChanged(bool modified);

 private:
  friend class UndoList;
  // A record entered the history.
  void recorded(UndoList* list, UndoReason reason);
  void step(bool redo);
  void undoRecord();
  void redoRecord();
  // What every undone or redone record ends with: its cursor, the signals.
  void finishRecord(const UndoRecord& item);
  // Makes the change a replace record holds and gives to (null: nobody) the
  // change back.
  void moveReplacement(UndoRecord& from, UndoRecord* to);
  // Takes the new storage as the content.
  void adopt(std::unique_ptr<ByteStorage> storage);
  // apply() over pieces: one fragment in place of the stretch it changes.
  ReplaceChange applyToPieces(ReplaceChange& change);
  // The content is new: no history, and views start over.
  void resetHistory();
  void notifyModified();

  std::unique_ptr<ByteStorage> m_storage;
  std::unique_ptr<UndoList> m_redoList;
  std::unique_ptr<UndoList> m_undoList;
  const HexCursorSource* m_cursorSource = nullptr;
  bool m_undoAfterSave = false;
  bool m_groupUndo = true;
  // Marked modified without a record (setModified(true)).
  bool m_markedModified = false;
  bool m_notifiedModified = false;
  // While a step runs, the cursor its last record left.
  HexCursor m_stepCursor;
  bool m_inStep = false;
};
