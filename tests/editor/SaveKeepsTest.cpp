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

constexpr uid_t OtherUser = 65533;
constexpr gid_t SharedGroup = 2000;
const TUser Root{0, 0, {}};
const TUser NobodyInSharedGroup{65534, 65534, {SharedGroup}};

enum class TWay { Rename, InPlace };
enum TExtra : unsigned { NoExtra = 0, HardLink = 1, Acl = 2, Attribute = 4 };

struct TSaveCase {
  const char* Name;
  TUser Saver;
  uid_t FolderOwner;
  gid_t FolderGroup;
  mode_t FolderMode;
  uid_t Owner;
  gid_t Group;
  mode_t Mode;
  unsigned Extras;
  TWay Way;
  QByteArray FileName = "data.bin";
};

void PrintTo(const TSaveCase& c, std::ostream* os) { *os << c.Name; }

// An access ACL in the kernel's form: user::rw-, user:OtherUser:rw-,
// group::r--, mask::rw-, other::---. Its mask is wider than the group's
// own entry, so a copy of the mode into a plain new file would give the
// group write access.
QByteArray SharedAcl() {
  struct Entry {
    uint16_t Tag, Perm;
    uint32_t Id;
  };
  const Entry entries[] = {{0x01, 6, ~0u}, {0x02, 6, OtherUser}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
  QByteArray acl;
  const uint32_t version = 2;
  acl.append(reinterpret_cast<const char*>(&version), 4);
  for (const Entry& e : entries) {
    acl.append(reinterpret_cast<const char*>(&e.Tag), 2);
    acl.append(reinterpret_cast<const char*>(&e.Perm), 2);
    acl.append(reinterpret_cast<const char*>(&e.Id), 4);
  }
  return acl;
}

// What the file carries besides its bytes.
struct TCarried {
  ino_t Inode = 0;
  uid_t Owner = 0;
  gid_t Group = 0;
  mode_t Mode = 0;
  nlink_t Links = 0;
  std::map<std::string, std::string> Attributes;
};

bool ReadCarried(const QByteArray& path, TCarried& carried, std::string& why) {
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
    if (n >= 0) carried.Attributes[names + at] = std::string(value, size_t(n));
  }
  return true;
}

std::string Differences(const TCarried& was, const TCarried& now) {
  std::string why;
  if (now.Owner != was.Owner || now.Group != was.Group) {
    why += "owner " + std::to_string(now.Owner) + ":" + std::to_string(now.Group) + ", was " +
           std::to_string(was.Owner) + ":" + std::to_string(was.Group) + "\n";
  }
  if (now.Mode != was.Mode) why += "mode " + std::to_string(now.Mode) + ", was " + std::to_string(was.Mode) + "\n";
  if (now.Links != was.Links) why += "links " + std::to_string(now.Links) + ", was " + std::to_string(was.Links) + "\n";
  if (now.Attributes != was.Attributes) why += "extended attributes or ACL changed\n";
  return why;
}

class SaveKeeps : public ::testing::TestWithParam<TSaveCase> {};

TEST_P(SaveKeeps, WhatTheFileCarries) {
  const TSaveCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  TTempFolder dir;
  const QByteArray folder = encodeFileName(dir.Path("shared"));
  ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
  const QByteArray path = folder + "/" + c.FileName;
  TTempFolder::Write(decodeFileName(path), "the old bytes");
  ASSERT_EQ(::chown(path.constData(), c.Owner, c.Group), 0);
  ASSERT_EQ(::chmod(path.constData(), c.Mode), 0);
  const QByteArray link = folder + "/other-name.bin";
  if (c.Extras & HardLink) ASSERT_EQ(::link(path.constData(), link.constData()), 0);
  if (c.Extras & Attribute) {
    ASSERT_EQ(::setxattr(path.constData(), "user.origin", "camera 2", 8, 0), 0) << strerror(errno);
  }
  if (c.Extras & Acl) {
    const QByteArray acl = SharedAcl();
    if (::setxattr(path.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0) {
      GTEST_SKIP() << "no ACLs on this filesystem: " << strerror(errno);
    }
  }
  ASSERT_EQ(::chown(folder.constData(), c.FolderOwner, c.FolderGroup), 0);
  ASSERT_EQ(::chmod(folder.constData(), c.FolderMode), 0);
  TCarried before;
  std::string why;
  ASSERT_TRUE(ReadCarried(path, before, why)) << why;
  const QStringList entries = TTempFolder::EntriesOf(decodeFileName(folder));

  TTestHexEditor hex;
  hex.SetBytes("the new bytes, longer than the old ones");
  const TChildResult saved = RunInChildAs(c.Saver, [&] {
    hex.SaveToFile(decodeFileName(path));
    return std::string();
  });
  if (saved.Outcome == TChildResult::Unavailable) GTEST_SKIP() << saved.Message;
  ASSERT_EQ(saved.Outcome, TChildResult::Passed) << saved.Message;

  EXPECT_EQ(TTempFolder::Read(decodeFileName(path)), hex.Bytes());
  TCarried after;
  ASSERT_TRUE(ReadCarried(path, after, why)) << why;
  EXPECT_EQ(Differences(before, after), "");
  EXPECT_EQ(after.Inode == before.Inode, c.Way == TWay::InPlace) << "saved the other way";
  if (c.Extras & HardLink) EXPECT_EQ(TTempFolder::Read(decodeFileName(link)), hex.Bytes());
  EXPECT_EQ(TTempFolder::EntriesOf(decodeFileName(folder)), entries) << "a temporary file was left";
}

// Names of the maximum length and names that are not UTF-8 save as well.
const QByteArray LongName = QByteArray(251, 'n') + ".bin";

INSTANTIATE_TEST_SUITE_P(
    Save, SaveKeeps,
    ::testing::Values(
        TSaveCase{"OwnPrivateFile", Nobody, 65534, 65534, 0700, 65534, 65534, 0600, NoExtra, TWay::Rename},
        TSaveCase{"RootSavesAUsersFile", Root, 65534, 65534, 0755, 65534, 65534, 0640, NoExtra, TWay::Rename},
        TSaveCase{"AttributeAndAcl", Nobody, 65534, 65534, 0755, 65534, 65534, 0640, Attribute | Acl, TWay::Rename},
        TSaveCase{"HardLink", Nobody, 65534, 65534, 0755, 65534, 65534, 0644, HardLink, TWay::InPlace},
        TSaveCase{"FolderNotWritable", Nobody, 0, 0, 0755, 0, 0, 0666, NoExtra, TWay::InPlace},
        TSaveCase{"StickyFolderOtherUsersFile", Nobody, 0, 0, 01777, OtherUser, OtherUser, 0666, NoExtra,
                  TWay::InPlace},
        TSaveCase{"GroupMemberSavesASharedFile", NobodyInSharedGroup, 0, SharedGroup, 02775, OtherUser,
                  SharedGroup, 0664, NoExtra, TWay::InPlace},
        TSaveCase{"RootSavesAFileWithAcl", Root, 65534, 65534, 0755, 65534, 65534, 0640, Acl, TWay::Rename},
        TSaveCase{"LongestName", Nobody, 65534, 65534, 0755, 65534, 65534, 0644, NoExtra, TWay::Rename, LongName},
        TSaveCase{"NameNotUtf8", Nobody, 65534, 65534, 0755, 65534, 65534, 0644, NoExtra, TWay::Rename,
                  "\xff\xfe.bin"}),
    [](const ::testing::TestParamInfo<TSaveCase>& info) { return std::string(info.param.Name); });

}  // namespace
