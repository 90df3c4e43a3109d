/*
 * Makes a storage of each kind from given bytes. Contiguous storage is built from the bytes
 * directly. Piece tables get the bytes written to a new numbered file in the maker's temporary
 * folder, which is then opened with options per kind: mapping off for the paged kind, leaves of 4
 * for the small-leaves kind. The other helpers read a source back whole, chunk by chunk from
 * either end, or from a file, and produce repeatable test bytes.
 */
#include "StorageKinds.h"

#include <QFile>

#include "storage/ContiguousStorage.h"
#include "storage/PieceTableStorage.h"

std::string storageKindName(const testing::TestParamInfo<StorageKind>& info) {
  switch (info.param) {
    case StorageKind::Contiguous: return "Contiguous";
    case StorageKind::PieceTableMapped: return "PieceTableMapped";
    case StorageKind::PieceTablePaged: return "PieceTablePaged";
    case StorageKind::PieceTableSmallLeaves: return "PieceTableSmallLeaves";
  }
  // Reached only for a value outside the four kinds.
  return "Unknown";
}

std::unique_ptr<ByteStorage> StorageMaker::make(const QByteArray& bytes) {
  if (m_kind == StorageKind::Contiguous) return std::make_unique<ContiguousStorage>(bytes);
  // ++m_count gives file-1.bin, file-2.bin, ..., so each storage reads its own file and earlier
  // storages keep theirs.
  m_lastFile = m_dir.filePath(QStringLiteral("file-%1.bin").arg(++m_count));
  writeFile(m_lastFile, bytes);
  PieceTableStorage::Options options;
  options.allowMapping = m_kind != StorageKind::PieceTablePaged;
  if (m_kind == StorageKind::PieceTableSmallLeaves) options.leafCapacity = 4;
  return PieceTableStorage::open(m_lastFile, options);
}

QByteArray readAll(const ByteSource& bytes) { return bytes.bytes(0, bytes.size()); }

QByteArray joinChunks(const ByteSource& bytes) {
  QByteArray out;
  bytes.access([&] {
    for (qint64 pos = 0; pos < bytes.size();) {
      const ChunkView c = bytes.chunk(pos);
      EXPECT_GT(c.size, 0);
      // A chunk of size 0 would never move pos, so the loop stops once the failure is recorded;
      // the same holds for end below.
      if (c.size <= 0) break;
      out.append(reinterpret_cast<const char*>(c.data), qsizetype(c.size));
      pos += c.size;
    }
  });
  return out;
}

QByteArray joinChunksBackward(const ByteSource& bytes) {
  QByteArray out;
  bytes.access([&] {
    for (qint64 end = bytes.size(); end > 0;) {
      const ChunkView c = bytes.chunkBefore(end);
      EXPECT_GT(c.size, 0);
      if (c.size <= 0) break;
      out.prepend(reinterpret_cast<const char*>(c.data), qsizetype(c.size));
      end -= c.size;
    }
  });
  return out;
}

QByteArray hexBytes(const char* hex) { return QByteArray::fromHex(hex); }

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  // A file that cannot be opened reads as empty.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray patternBytes(qint64 size, uint32_t seed) {
  QByteArray out(qsizetype(size), Qt::Uninitialized);
  // Each byte is the top 8 bits of the next 32-bit linear congruential step, so the same seed
  // always gives the same bytes.
  uint32_t x = seed * 2654435761u + 1;
  for (qsizetype i = 0; i < out.size(); ++i) {
    x = x * 1664525u + 1013904223u;
    out[i] = char(x >> 24);
  }
  return out;
}
