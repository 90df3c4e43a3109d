#pragma once
// Byte streams: the file stream for loading, the stream that saves a file,
// and a memory stream for tests and tools.

#include <cstddef>
#include <cstdint>
#include <string>

#include <QByteArray>
#include <QString>

// Linux moves at most about 2 GiB per call; transfers stay well below.
inline constexpr size_t MaxTransfer = size_t(1) << 30;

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

// Saves a file without losing what it had. The file is the one the kernel
// opens for the name given, so its rules for symbolic links and permissions
// apply as for any other program. Each save takes one of two ways:
// - a new file beside the target, made private from its first byte, given
//   the target's owner, group, mode, ACLs and extended attributes before
//   any data, then flushed and renamed over the target on Commit; a failure
//   at any point leaves the old file whole;
// - when a new file could not carry all that (another owner, a group or an
//   attribute this user can't set, other hard links, a mount point, a
//   folder that takes no new file), the bytes go into the existing file:
//   its space is reserved first, then it is written, truncated and flushed.
// Both ways check the free space first and say how much is missing where.
class TSaveFileStream : public TStream {
 public:
  // Opens fileName for saving size bytes. Raises EFCreateError when the
  // file can't be opened for writing, EStreamError when there is no room.
  TSaveFileStream(const QString& fileName, int64_t size);
  // Without Commit the old file stays as it was, unless bytes were already
  // written into it in place; a file the save created is removed.
  ~TSaveFileStream() override;
  TSaveFileStream(const TSaveFileStream&) = delete;
  TSaveFileStream& operator=(const TSaveFileStream&) = delete;

  int64_t Size() override;
  int64_t Position() override { return FPosition; }
  void Seek(int64_t position) override { FPosition = position; }
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;

  // Puts the bytes written in place for good. Raises EStreamError.
  void Commit();
  // Whether the bytes go into the existing file rather than a new one.
  bool InPlace() const { return FTemp < 0; }

 protected:
  QString Describe() const override;

 private:
  void OpenTarget();
  void FindFolder();
  void CreateTemp();
  void CheckRoom();
  [[noreturn]] void Fail(int err);
  int64_t Needed() const;
  QString NoRoomText(int err, int64_t needed, int64_t free) const;
  void RemoveTemp();
  void RemoveStaleTemps();
  void Discard();
  int Out() const { return FTemp >= 0 ? FTemp : FTarget; }

  QString FFileName;
  int64_t FSize;
  int FTarget = -1;  // the file as the kernel opened it
  bool FCreated = false;  // this save made it
  int FFolder = -1;  // its folder, when it was found
  QByteArray FName;  // its name there
  QString FFolderName;  // for messages
  int FTemp = -1;
  QByteArray FTempName;
  int64_t FOldSize = 0;
  int64_t FOldAllocated = 0;
  int64_t FPosition = 0;
  int64_t FEnd = 0;  // the end of what was written
  bool FTouched = false;  // bytes of the existing file were overwritten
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
