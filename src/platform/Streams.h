#pragma once
// Byte streams: the file stream for loading, an atomic file writer for
// saving, and a memory stream for tests and tools.

#include <cstddef>
#include <cstdint>
#include <string>

#include <QString>

class TStream {
 public:
  virtual ~TStream() = default;
  virtual int64_t Size() = 0;
  virtual int64_t Position() = 0;
  virtual void Seek(int64_t position) = 0;
  // Move up to count bytes; return how many moved (0 at the end). Errors raise.
  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual size_t Write(const void* buffer, size_t count) = 0;

  // Move exactly count bytes, looping over short transfers; raise
  // EStreamError when the stream ends or fails first.
  void ReadBuffer(void* buffer, size_t count);
  void WriteBuffer(const void* buffer, size_t count);

 protected:
  // Names the stream in error messages.
  virtual QString Describe() const { return QStringLiteral("stream"); }
};

// A file opened for reading only.
class TFileStream : public TStream {
 public:
  // Raises EFOpenError.
  explicit TFileStream(const QString& fileName);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Size() override;
  int64_t Position() override;
  void Seek(int64_t position) override;
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  const QString& FileName() const { return FFileName; }

 protected:
  QString Describe() const override;

 private:
  QString FFileName;
  int FHandle = -1;
};

// Writes a new file next to the target and puts it in the target's place
// only on Commit, so a failed save never harms the existing file. A symbolic
// link is written through to the file it points to; the target's permission
// bits are kept.
class TAtomicFileStream : public TStream {
 public:
  // Raises EFCreateError.
  explicit TAtomicFileStream(const QString& fileName);
  // Without Commit the temporary file is removed.
  ~TAtomicFileStream() override;
  TAtomicFileStream(const TAtomicFileStream&) = delete;
  TAtomicFileStream& operator=(const TAtomicFileStream&) = delete;

  int64_t Size() override;
  int64_t Position() override;
  void Seek(int64_t position) override;
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;

  // Flush to disk and rename over the target. Raises EStreamError.
  void Commit();
  // The file that is replaced on Commit (the link's target for a link).
  const QString& TargetName() const { return FTarget; }

 protected:
  QString Describe() const override;

 private:
  void Discard();
  QString FFileName;
  QString FTarget;
  std::string FTempPath;
  int FHandle = -1;
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string data) : FData(std::move(data)) {}
  int64_t Size() override { return int64_t(FData.size()); }
  int64_t Position() override { return FPosition; }
  void Seek(int64_t position) override { FPosition = position; }
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  const std::string& Data() const { return FData; }

 private:
  std::string FData;
  int64_t FPosition = 0;
};
