// File names keep their bytes through QString.

#include <gtest/gtest.h>

#include <QFile>

#include "platform/FileNames.h"

namespace {

struct NameCase {
  const char* name;
  QByteArray bytes;
  bool utf8;  // valid UTF-8, decoded as Qt decodes it
};

// Lets gtest print just the case name instead of the struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class FileNameBytes : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameBytes, SurviveTheWayThroughQString) {
  const NameCase& c = GetParam();
  const QString name = decodeFileName(c.bytes);
  // Every case, valid UTF-8 or not, must come back as exactly the bytes it started from.
  EXPECT_EQ(encodeFileName(name), c.bytes);
  if (c.utf8) {
    // For valid UTF-8 the decoded name must equal Qt's own decoding, so these names agree with the
    // ones QFile produces.
    EXPECT_EQ(name, QFile::decodeName(c.bytes));
  } else {
    // For these bytes QFile's own round trip must change them; otherwise the case would not test
    // anything QFile alone fails to keep.
    EXPECT_NE(QFile::encodeName(QFile::decodeName(c.bytes)), c.bytes) << "Qt keeps these bytes itself";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameBytes,
    ::testing::Values(NameCase{"Ascii", "data.bin", true}, NameCase{"Utf8", "d\xc3\xa4t\xe2\x82\xac.bin", true},
                      NameCase{"OutsideTheBasicPlane", "\xf0\x9f\x98\x80.bin", true},
                      NameCase{"Latin1", "d\xe4t.bin", false}, NameCase{"InvalidBytes", "\xff\xfe.bin", false},
                      NameCase{"Overlong", "\xc0\xaf.bin", false},
                      NameCase{"EncodedSurrogate", "\xed\xa0\x80.bin", false}, NameCase{"CutShort", "a\xe2\x82", false},
                      NameCase{"PastTheLastCodePoint", "\xf4\x90\x80\x80", false}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(FileNames, OddTextsInAQStringStillEncode) {
  // A lone surrogate outside the escapes came from elsewhere: written as
  // U+FFFD, as Qt does.
  EXPECT_EQ(encodeFileName(QString(QChar(char16_t(0xD800)))), QByteArray("\xef\xbf\xbd"));
}

TEST(FileNames, AbsoluteNamesKeepDotDotForTheKernel) {
  EXPECT_EQ(absoluteFileName("/a//b/./c/"), "/a/b/c/");
  // The ".." is kept because "link" may be a symbolic link, and dropping it by text could then
  // name a different folder; the kernel resolves it instead.
  EXPECT_EQ(absoluteFileName("/a/link/../c"), "/a/link/../c");
  EXPECT_EQ(absoluteFileName("/"), "/");
  // A relative name is made absolute under the current folder, and its undecodable byte must
  // survive the join.
  EXPECT_TRUE(absoluteFileName(decodeFileName("\xff.bin")).startsWith('/'));
  EXPECT_TRUE(encodeFileName(absoluteFileName(decodeFileName("\xff.bin"))).endsWith("/\xff.bin"));
}

}  // namespace
