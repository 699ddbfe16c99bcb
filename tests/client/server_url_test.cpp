#include <client/server_url.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace clienttest {
namespace {

std::string described(const std::string& text) {
  const cimom::ServerUrl url = cimom::parseServerUrl(text);
  return std::string(url.isEncrypted ? "tls " : "plain ") + url.user + "|" + url.authority() + "|" +
         url.name;
}

TEST(ServerUrl, HasThePortsOfCimUnlessItNamesOne) {
  EXPECT_EQ(described("http://node7"), "plain |node7:5988|node7");
  EXPECT_EQ(described("HTTPS://node7/"), "tls |node7:5989|node7");
  EXPECT_EQ(described("https://node7:443"), "tls |node7:443|node7:443");
  EXPECT_EQ(described("http://[::1]:99"), "plain |[::1]:99|[::1]:99");
  EXPECT_EQ(described("http://[::1]"), "plain |[::1]:5988|[::1]");
}

TEST(ServerUrl, NamesAUser) {
  EXPECT_EQ(described("http://alice@node7"), "plain alice|node7:5988|node7");
  EXPECT_EQ(described("http://a%40b@node7"), "plain a@b|node7:5988|node7");
}

struct Refused {
  const char* text;
  const char* reason;
};

class RefusedUrl : public testing::TestWithParam<Refused> {};

TEST_P(RefusedUrl, IsRefusedWithoutRepeatingIt) {
  try {
    cimom::parseServerUrl(GetParam().text);
    FAIL() << GetParam().text;
  } catch (const cimom::UrlError& error) {
    EXPECT_THAT(error.what(), testing::HasSubstr(GetParam().reason));
    EXPECT_THAT(error.what(), testing::Not(testing::HasSubstr("s3cret")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    ServerUrl, RefusedUrl,
    testing::Values(Refused{"", "begins with http:// or https://"},
                    Refused{"node7", "begins with http:// or https://"},
                    Refused{"ftp://node7", "begins with http:// or https://"},
                    Refused{"http://", "names no host"}, Refused{"http://:5988", "names no host"},
                    Refused{"http://a b", "names no host"},
                    Refused{"http://a\r\nHost: b", "names no host"},
                    Refused{"http://[::1", "has no ']'"},
                    Refused{"http://node7:0", "has no port from 1 to 65535"},
                    Refused{"http://node7:", "has no port from 1 to 65535"},
                    Refused{"http://node7:65536", "has no port from 1 to 65535"},
                    Refused{"http://node7:1x", "has no port from 1 to 65535"},
                    Refused{"http://node7/root/cimv2", "ends behind host and port"},
                    Refused{"http://@node7", "no user's name"},
                    Refused{"http://a%3ab@node7", "no user's name"},
                    Refused{"http://a%4@node7", "'%' without two digits"},
                    Refused{"https://alice:s3cret@node7", "a password does not belong"}));

}  // namespace
}  // namespace clienttest
