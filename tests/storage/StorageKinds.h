#pragma once
// The storages every contract test runs against, made from given bytes, and
// small helpers to read them back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QTemporaryDir>

#include "storage/ByteStorage.h"

enum class StorageKind { Contiguous, PieceTableMapped, PieceTablePaged, PieceTableSmallLeaves };

std::string storageKindName(const testing::TestParamInfo<StorageKind>& info);
inline const auto AllStorageKinds = testing::Values(StorageKind::Contiguous, StorageKind::PieceTableMapped,
                                                    StorageKind::PieceTablePaged, StorageKind::PieceTableSmallLeaves);

// Makes storages of one kind; piece tables read a file in a private folder.
class StorageMaker {
 public:
  explicit StorageMaker(StorageKind kind) : m_kind(kind) {}
  std::unique_ptr<ByteStorage> make(const QByteArray& bytes);
  bool hasFile() const { return m_kind != StorageKind::Contiguous; }
  // The file the last storage made reads.
  const QString& lastFile() const { return m_lastFile; }
  QString path(const QString& name) const { return m_dir.filePath(name); }

 private:
  StorageKind m_kind;
  QTemporaryDir m_dir;
  QString m_lastFile;
  int m_count = 0;
};

QByteArray readAll(const ByteSource& bytes);
// Every chunk from the front, and every chunk from the back, joined.
QByteArray joinChunks(const ByteSource& bytes);
QByteArray joinChunksBackward(const ByteSource& bytes);
QByteArray hexBytes(const char* hex);
QByteArray fileBytes(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// Fills with a pattern that differs at every offset of a few MiB.
QByteArray patternBytes(qint64 size, uint32_t seed = 1);
