/*
 * Reads a DiskFileState with stat, following links. An empty path, a failed stat, or anything that
 * is not a regular file leaves every field at its default.
 */
#include "app/DiskFileState.h"

#include <sys/stat.h>

#include "platform/FileNames.h"

DiskFileState DiskFileState::of(const QString& path) {
  DiskFileState state;
  struct stat st {};
  if (path.isEmpty() || ::stat(encodeFileName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return state;
  state.exists = true;
  state.size = qint64(st.st_size);
  // Seconds and nanoseconds combined: 2 s and 5 ns give 2000000005.
  state.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  state.inode = quint64(st.st_ino);
  state.device = quint64(st.st_dev);
  return state;
}
