#include <gtest/gtest.h>

#include "base/build_info.h"
#include "downloader/download_hosts.h"

namespace lumvex::downloader {
namespace {

TEST(DownloadHosts, HttpsOnTheHostsPacksMayUseIsAllowed) {
  for (const std::string url :
       {"https://cdn.modrinth.com/data/AANobbMI/versions/x/sodium.jar",
        "https://github.com/o/r/releases/download/v1/x.jar", "https://raw.githubusercontent.com/o/r/main/x.jar",
        "https://gitlab.com/o/r/-/x.jar", "HTTPS://CDN.MODRINTH.COM/x.jar"}) {
    EXPECT_TRUE(CheckDownloadURL(url)) << url;
  }
}

TEST(DownloadHosts, TheSchemeAndHostOfTheBuiltInApiAreAllowedOnAnyPath) {
  EXPECT_TRUE(CheckDownloadURL(std::string(build::kApiBaseURL) + "/../files/x.jar"));
}

TEST(DownloadHosts, OtherSchemesHostsAndAddressesWithCredentialsAreRefused) {
  for (const std::string url : {"http://cdn.modrinth.com/x.jar", "ftp://cdn.modrinth.com/x.jar",
                                "https://evil.example/x.jar", "https://cdn.modrinth.com.evil.example/x.jar",
                                "https://user:secret@cdn.modrinth.com/x.jar", "file:///etc/passwd", "mods/x.jar", ""}) {
    const auto checked = CheckDownloadURL(url);
    ASSERT_FALSE(checked) << url;
    EXPECT_EQ(checked.error().Message(), "download \"" + url +
                                             "\" in the pack is not https on cdn.modrinth.com, github.com, "
                                             "raw.githubusercontent.com or gitlab.com");
  }
}

}  // namespace
}  // namespace lumvex::downloader
