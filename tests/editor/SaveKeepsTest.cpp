// Saving keeps everything a file carries besides its bytes: owner, group,
// mode, ACL, extended attributes, other hard links, and the file itself
// where a new one can't carry all that. One row per kind of file and user;
// each save runs as the user of its row, and the file is then compared
// with what it was. A new file renamed into place has a new inode; a save
// in place keeps it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "support/FileFixtures.h"
#include "support/TestEditor.h"

namespace {

constexpr uid_t otherUser = 65533;
constexpr gid_t sharedGroup = 2000;
const User root{0, 0, {}};
const User nobodyInSharedGroup{65534, 65534, {sharedGroup}};

enum class Way { Rename, InPlace };
enum Extra : unsigned { NoExtra = 0, HardLink = 1, Acl = 2, Attribute = 4 };

struct SaveCase {
  const char* name;
  User saver;
  uid_t folderOwner;
  gid_t folderGroup;
  mode_t folderMode;
  uid_t owner;
  gid_t group;
  mode_t mode;
  unsigned extras;
  Way way;
  QByteArray fileName = "data.bin";
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

// An access ACL in the kernel's form: user::rw-, user:otherUser:rw-,
// group::r--, mask::rw-, other::---. Its mask is wider than the group's
// own entry, so a copy of the mode into a plain new file would give the
// group write access.
QByteArray sharedAcl() {
  struct Entry {
    uint16_t tag, perm;
    uint32_t id;
  };
  const Entry entries[] = {{0x01, 6, ~0u}, {0x02, 6, otherUser}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
  QByteArray acl;
  const uint32_t version = 2;
  acl.append(reinterpret_cast<const char*>(&version), 4);
  for (const Entry& e : entries) {
    acl.append(reinterpret_cast<const char*>(&e.tag), 2);
    acl.append(reinterpret_cast<const char*>(&e.perm), 2);
    acl.append(reinterpret_cast<const char*>(&e.id), 4);
  }
  return acl;
}

// What the file carries besides its bytes.
struct Carried {
  ino_t inode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  nlink_t links = 0;
  std::map<std::string, std::string> attributes;
};

bool readCarried(const QByteArray& path, Carried& carried, std::string& why) {
  struct stat st;
  if (::stat(path.constData(), &st) != 0) {
    why = "no file";
    return false;
  }
  carried = {st.st_ino, st.st_uid, st.st_gid, st.st_mode & 07777, st.st_nlink, {}};
  char names[4096];
  const ssize_t size = listxattr(path.constData(), names, sizeof names);
  for (ssize_t at = 0; at < size; at += ssize_t(strlen(names + at)) + 1) {
    char value[4096];
    const ssize_t n = getxattr(path.constData(), names + at, value, sizeof value);
    if (n >= 0) carried.attributes[names + at] = std::string(value, size_t(n));
  }
  return true;
}

std::string differences(const Carried& was, const Carried& now) {
  std::string why;
  if (now.owner != was.owner || now.group != was.group) {
    why += "owner " + std::to_string(now.owner) + ":" + std::to_string(now.group) + ", was " +
           std::to_string(was.owner) + ":" + std::to_string(was.group) + "\n";
  }
  if (now.mode != was.mode) why += "mode " + std::to_string(now.mode) + ", was " + std::to_string(was.mode) + "\n";
  if (now.links != was.links) why += "links " + std::to_string(now.links) + ", was " + std::to_string(was.links) + "\n";
  if (now.attributes != was.attributes) why += "extended attributes or ACL changed\n";
  return why;
}

class SaveKeeps : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveKeeps, WhatTheFileCarries) {
  const SaveCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  TempFolder dir;
  const QByteArray folder = encodeFileName(dir.path("shared"));
  ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
  const QByteArray path = folder + "/" + c.fileName;
  TempFolder::write(decodeFileName(path), "the old bytes");
  ASSERT_EQ(::chown(path.constData(), c.owner, c.group), 0);
  ASSERT_EQ(::chmod(path.constData(), c.mode), 0);
  const QByteArray link = folder + "/other-name.bin";
  if (c.extras & HardLink) ASSERT_EQ(::link(path.constData(), link.constData()), 0);
  if (c.extras & Attribute) {
    ASSERT_EQ(::setxattr(path.constData(), "user.origin", "camera 2", 8, 0), 0) << strerror(errno);
  }
  if (c.extras & Acl) {
    const QByteArray acl = sharedAcl();
    if (::setxattr(path.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0) {
      GTEST_SKIP() << "no ACLs on this filesystem: " << strerror(errno);
    }
  }
  ASSERT_EQ(::chown(folder.constData(), c.folderOwner, c.folderGroup), 0);
  ASSERT_EQ(::chmod(folder.constData(), c.folderMode), 0);
  Carried before;
  std::string why;
  ASSERT_TRUE(readCarried(path, before, why)) << why;
  const QStringList entries = TempFolder::entriesOf(decodeFileName(folder));

  TestHexEditor hex;
  hex.setBytes("the new bytes, longer than the old ones");
  const ChildResult saved = runInChildAs(c.saver, [&] {
    hex.saveToFile(decodeFileName(path));
    return std::string();
  });
  if (saved.outcome == ChildResult::unavailable) GTEST_SKIP() << saved.message;
  ASSERT_EQ(saved.outcome, ChildResult::Passed) << saved.message;

  EXPECT_EQ(TempFolder::read(decodeFileName(path)), hex.bytes());
  Carried after;
  ASSERT_TRUE(readCarried(path, after, why)) << why;
  EXPECT_EQ(differences(before, after), "");
  EXPECT_EQ(after.inode == before.inode, c.way == Way::InPlace) << "saved the other way";
  if (c.extras & HardLink) EXPECT_EQ(TempFolder::read(decodeFileName(link)), hex.bytes());
  EXPECT_EQ(TempFolder::entriesOf(decodeFileName(folder)), entries) << "a temporary file was left";
}

// Names of the maximum length and names that are not UTF-8 save as well.
const QByteArray longName = QByteArray(251, 'n') + ".bin";

INSTANTIATE_TEST_SUITE_P(
    Save, SaveKeeps,
    ::testing::Values(
        SaveCase{"OwnPrivateFile", nobody, 65534, 65534, 0700, 65534, 65534, 0600, NoExtra, Way::Rename},
        SaveCase{"RootSavesAUsersFile", root, 65534, 65534, 0755, 65534, 65534, 0640, NoExtra, Way::Rename},
        SaveCase{"AttributeAndAcl", nobody, 65534, 65534, 0755, 65534, 65534, 0640, Attribute | Acl, Way::Rename},
        SaveCase{"HardLink", nobody, 65534, 65534, 0755, 65534, 65534, 0644, HardLink, Way::InPlace},
        SaveCase{"FolderNotWritable", nobody, 0, 0, 0755, 0, 0, 0666, NoExtra, Way::InPlace},
        SaveCase{"StickyFolderOtherUsersFile", nobody, 0, 0, 01777, otherUser, otherUser, 0666, NoExtra, Way::InPlace},
        SaveCase{"GroupMemberSavesASharedFile", nobodyInSharedGroup, 0, sharedGroup, 02775, otherUser, sharedGroup,
                 0664, NoExtra, Way::InPlace},
        SaveCase{"RootSavesAFileWithAcl", root, 65534, 65534, 0755, 65534, 65534, 0640, Acl, Way::Rename},
        SaveCase{"LongestName", nobody, 65534, 65534, 0755, 65534, 65534, 0644, NoExtra, Way::Rename, longName},
        SaveCase{"NameNotUtf8", nobody, 65534, 65534, 0755, 65534, 65534, 0644, NoExtra, Way::Rename, "\xff\xfe.bin"}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

}  // namespace
