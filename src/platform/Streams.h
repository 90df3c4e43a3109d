#pragma once
// Byte streams: the file stream for loading, the stream that saves a file,
// and a memory stream for tests and tools.

#include <cstddef>
#include <cstdint>
#include <string>

#include <QByteArray>
#include <QString>

// Linux moves at most about 2 GiB per call; transfers stay well below.
inline constexpr size_t maxTransfer = size_t(1) << 30;

class Stream {
 public:
  virtual ~Stream() = default;
  virtual int64_t size() = 0;
  virtual int64_t position() = 0;
  virtual void seek(int64_t position) = 0;
  // Move up to count bytes; return how many moved (0 at the end). Errors raise.
  virtual size_t read(void* buffer, size_t count) = 0;
  virtual size_t write(const void* buffer, size_t count) = 0;

  // Move exactly count bytes, looping over short transfers; raise
  // StreamError when the stream ends or fails first.
  void readBuffer(void* buffer, size_t count);
  void writeBuffer(const void* buffer, size_t count);

 protected:
  // Names the stream in error messages.
  virtual QString describe() const { return QStringLiteral("stream"); }
};

// A file opened for reading only.
class FileStream : public Stream {
 public:
  // Raises FileOpenError.
  explicit FileStream(const QString& fileName);
  ~FileStream() override;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  int64_t size() override;
  int64_t position() override;
  void seek(int64_t position) override;
  size_t read(void* buffer, size_t count) override;
  size_t write(const void* buffer, size_t count) override;
  const QString& fileName() const { return m_fileName; }

 protected:
  QString describe() const override;

 private:
  QString m_fileName;
  int m_handle = -1;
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
class SaveFileStream : public Stream {
 public:
  // Opens fileName for saving size bytes. Raises FileCreateError when the
  // file can't be opened for writing, StreamError when there is no room.
  SaveFileStream(const QString& fileName, int64_t size);
  // Without Commit the old file stays as it was, unless bytes were already
  // written into it in place; a file the save created is removed.
  ~SaveFileStream() override;
  SaveFileStream(const SaveFileStream&) = delete;
  SaveFileStream& operator=(const SaveFileStream&) = delete;

  int64_t size() override;
  int64_t position() override { return m_position; }
  void seek(int64_t position) override { m_position = position; }
  size_t read(void* buffer, size_t count) override;
  size_t write(const void* buffer, size_t count) override;

  // Puts the bytes written in place for good. Raises StreamError.
  void commit();
  // Whether the bytes go into the existing file rather than a new one.
  bool inPlace() const { return m_temp < 0; }
  // The existing file, open for writing.
  int target() const { return m_target; }
  // For a writer that puts the bytes into the file itself (copying between
  // files in the kernel): the file to write, empty unless inPlace(). Then
  // wroteTo says how long the file now is, or writeFailed why it failed.
  int handle() const { return out(); }
  void wroteTo(int64_t end);
  [[noreturn]] void writeFailed(int err) { fail(err); }

 protected:
  QString describe() const override;

 private:
  void openTarget();
  void findFolder();
  void createTemp();
  void checkRoom();
  [[noreturn]] void fail(int err);
  int64_t bytesNeeded() const;
  QString noRoomText(int err, int64_t needed, int64_t free) const;
  void removeTemp();
  void removeStaleTemps();
  void discard();
  int out() const { return m_temp >= 0 ? m_temp : m_target; }

  QString m_fileName;
  int64_t m_size;
  int m_target = -1;       // the file as the kernel opened it
  bool m_created = false;  // this save made it
  int m_folder = -1;       // its folder, when it was found
  QByteArray m_name;       // its name there
  QString m_folderName;    // for messages
  int m_temp = -1;
  QByteArray m_tempName;
  int64_t m_oldSize = 0;
  int64_t m_oldAllocated = 0;
  int64_t m_position = 0;
  int64_t m_end = 0;       // the end of what was written
  bool m_touched = false;  // bytes of the existing file were overwritten
};

class MemoryStream : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::string data) : m_data(std::move(data)) {}
  int64_t size() override { return int64_t(m_data.size()); }
  int64_t position() override { return m_position; }
  void seek(int64_t position) override { m_position = position; }
  size_t read(void* buffer, size_t count) override;
  size_t write(const void* buffer, size_t count) override;
  const std::string& data() const { return m_data; }

 private:
  std::string m_data;
  int64_t m_position = 0;
};
