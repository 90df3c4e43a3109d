// File names keep their bytes through QString.

#include <gtest/gtest.h>

#include <QFile>

#include "platform/FileNames.h"

namespace {

struct TNameCase {
  const char* Name;
  QByteArray Bytes;
  bool Utf8;  // valid UTF-8, decoded as Qt decodes it
};

void PrintTo(const TNameCase& c, std::ostream* os) { *os << c.Name; }

class FileNameBytes : public ::testing::TestWithParam<TNameCase> {};

TEST_P(FileNameBytes, SurviveTheWayThroughQString) {
  const TNameCase& c = GetParam();
  const QString name = decodeFileName(c.Bytes);
  EXPECT_EQ(encodeFileName(name), c.Bytes);
  if (c.Utf8) {
    EXPECT_EQ(name, QFile::decodeName(c.Bytes));
  } else {
    EXPECT_NE(QFile::encodeName(QFile::decodeName(c.Bytes)), c.Bytes) << "Qt keeps these bytes itself";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameBytes,
    ::testing::Values(TNameCase{"Ascii", "data.bin", true}, TNameCase{"Utf8", "d\xc3\xa4t\xe2\x82\xac.bin", true},
                      TNameCase{"OutsideTheBasicPlane", "\xf0\x9f\x98\x80.bin", true},
                      TNameCase{"Latin1", "d\xe4t.bin", false}, TNameCase{"InvalidBytes", "\xff\xfe.bin", false},
                      TNameCase{"Overlong", "\xc0\xaf.bin", false},
                      TNameCase{"EncodedSurrogate", "\xed\xa0\x80.bin", false},
                      TNameCase{"CutShort", "a\xe2\x82", false}, TNameCase{"PastTheLastCodePoint", "\xf4\x90\x80\x80", false}),
    [](const ::testing::TestParamInfo<TNameCase>& info) { return std::string(info.param.Name); });

TEST(FileNames, OddTextsInAQStringStillEncode) {
  // A lone surrogate outside the escapes came from elsewhere: written as
  // U+FFFD, as Qt does.
  EXPECT_EQ(encodeFileName(QString(QChar(char16_t(0xD800)))), QByteArray("\xef\xbf\xbd"));
}

TEST(FileNames, AbsoluteNamesKeepDotDotForTheKernel) {
  EXPECT_EQ(absoluteFileName("/a//b/./c/"), "/a/b/c/");
  EXPECT_EQ(absoluteFileName("/a/link/../c"), "/a/link/../c");
  EXPECT_EQ(absoluteFileName("/"), "/");
  EXPECT_TRUE(absoluteFileName(decodeFileName("\xff.bin")).startsWith('/'));
  EXPECT_TRUE(encodeFileName(absoluteFileName(decodeFileName("\xff.bin"))).endsWith("/\xff.bin"));
}

}  // namespace
