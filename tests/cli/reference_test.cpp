#include <gtest/gtest.h>

#include "cli/project_reference.h"

namespace lumvex::cli {
namespace {

constexpr std::string_view kWebHost = "modrinth.com";

TEST(ProjectReference, AcceptedForms) {
  struct Case {
    std::string reference;
    std::string text;
    bool fromPageAddress;
  };
  const Case cases[] = {
      {"sodium", "sodium", false},
      {"AANobbMI", "AANobbMI", false},
      {" \tfabric api \n", "fabric api", false},
      // White space is Unicode's.
      {"\u00a0sodium\u3000", "sodium", false},
      {"\u2003modrinth.com/mod/sodium\u00a0", "sodium", true},
      // Without a scheme only the host in lower case, right before a "/", is an address.
      {"modrinth.com/mod/sodium", "sodium", true},
      {"www.modrinth.com/mod/sodium", "sodium", true},
      {"MODRINTH.COM/mod/sodium", "MODRINTH.COM/mod/sodium", false},
      {"modrinth.com", "modrinth.com", false},
      {"modrinth.com.example.org/mod/sodium", "modrinth.com.example.org/mod/sodium", false},
      // With a scheme any scheme and any case of the host will do.
      {"https://modrinth.com/mod/sodium", "sodium", true},
      {"https://www.modrinth.com/plugin/luckperms/", "luckperms", true},
      {"HTTPS://MODRINTH.com/mod/sodium", "sodium", true},
      {"https://WWW.Modrinth.Com/mod/sodium", "sodium", true},
      {"ftp://modrinth.com/mod/sodium", "sodium", true},
      // Port, query, fragment, user info and later segments play no part.
      {"https://modrinth.com:8443/mod/sodium?tab=versions#top", "sodium", true},
      {"modrinth.com/mod/sodium?x=1#y", "sodium", true},
      {"https://user:secret@modrinth.com/mod/sodium", "sodium", true},
      {"https://modrinth.com/mod/sodium/versions", "sodium", true},
      // The path is decoded before it is split.
      {"https://modrinth.com/mod/fabric%20api", "fabric api", true},
      {"https://modrinth.com/mod/a%2Fb", "a", true},
      {"https://modrinth.com/a%2Fb", "b", true},
  };
  for (const Case& c : cases) {
    auto normalized = normalizeModrinthReference(c.reference, kWebHost);
    ASSERT_TRUE(normalized) << c.reference << ": " << normalized.error().Message();
    EXPECT_EQ(normalized->text, c.text) << c.reference;
    EXPECT_EQ(normalized->fromPageAddress, c.fromPageAddress) << c.reference;
  }
}

TEST(ProjectReference, RefusedForms) {
  struct Case {
    std::string reference;
    std::string message;
  };
  const Case cases[] = {
      {"", "empty project reference"},
      {" \t\n ", "empty project reference"},
      {"\u00a0\u2002\u3000", "empty project reference"},
      {"https://modrinth.com/mod", "modrinth URL \"https://modrinth.com/mod\" does not contain a project reference"},
      {"https://modrinth.com/mod//",
       "modrinth URL \"https://modrinth.com/mod//\" does not contain a project reference"},
      {"https://modrinth.com/mod//sodium",
       "modrinth URL \"https://modrinth.com/mod//sodium\" does not contain a project reference"},
      {"https://modrinth.com", "modrinth URL \"https://modrinth.com\" does not contain a project reference"},
      // The text in the message is the one with the scheme put in front.
      {"modrinth.com/", "modrinth URL \"https://modrinth.com/\" does not contain a project reference"},
      {"www.modrinth.com/mod?q=1",
       "modrinth URL \"https://www.modrinth.com/mod?q=1\" does not contain a project reference"},
      {"https://example.org/mod/sodium", "unsupported project URL host \"example.org\""},
      {"https://Example.ORG:8080/mod/sodium", "unsupported project URL host \"Example.ORG\""},
      {"https://modrinth.com.example.org/mod/sodium", "unsupported project URL host \"modrinth.com.example.org\""},
      {"https://modrinth.com@example.org/mod/sodium", "unsupported project URL host \"example.org\""},
      {"https://example.org/?next=https://modrinth.com/mod/sodium", "unsupported project URL host \"example.org\""},
      {"https://[::1]:8080/mod/sodium", "unsupported project URL host \"[::1]\""},
      {"file:///mod/sodium", "unsupported project URL host \"\""},
  };
  for (const Case& c : cases) {
    auto normalized = normalizeModrinthReference(c.reference, kWebHost);
    ASSERT_FALSE(normalized) << c.reference << " gave " << normalized->text;
    EXPECT_EQ(normalized.error().Message(), c.message) << c.reference;
  }
}

// Invalid percent escapes anywhere in the path, in the first segment or the
// second, and also on another host, make the address unparsable.
TEST(ProjectReference, UnparsableAddressWrapsTheParserError) {
  for (const std::string reference :
       {"https://", "https://modrinth.com:99999/mod/sodium", "https://[::1/mod/x", "https://modrinth.com/mod/%00sodium",
        "https://modrinth.com/mod/alpha%ZZmod", "https://modrinth.com/mod/alpha%", "https://modrinth.com/mod/alpha%4",
        "https://modrinth.com/m%zod/alpha", "https://modrinth.com/%/alpha", "https://example.org/mod/%G1"}) {
    auto normalized = normalizeModrinthReference(reference, kWebHost);
    ASSERT_FALSE(normalized) << reference;
    const std::string prefix = "invalid project URL \"" + reference + "\": ";
    EXPECT_TRUE(normalized.error().Message().starts_with(prefix)) << normalized.error().Message();
    ASSERT_NE(normalized.error().Cause(), nullptr) << reference;
    EXPECT_EQ(normalized.error().Message(), prefix + normalized.error().Cause()->Message());
  }
}

// The version follows the last "@"; an "@" at either end, or one followed
// by a "/" (a user name in an address), pins nothing.
TEST(ProjectReference, PinnedVersions) {
  const std::vector<std::pair<std::string, PinnedReference>> cases{
      {"sodium@0.6.0", {"sodium", "0.6.0"}},
      {"modrinth.com/mod/sodium@mc1.21-0.6.0", {"modrinth.com/mod/sodium", "mc1.21-0.6.0"}},
      {"a@b@1.0", {"a@b", "1.0"}},
      {"sodium", {"sodium", ""}},
      {"sodium@", {"sodium@", ""}},
      {"@0.6.0", {"@0.6.0", ""}},
      {"https://me@modrinth.com/mod/sodium", {"https://me@modrinth.com/mod/sodium", ""}},
  };
  for (const auto& [argument, expected] : cases) {
    const PinnedReference split = splitPinnedVersion(argument);
    EXPECT_EQ(split.reference, expected.reference) << argument;
    EXPECT_EQ(split.version, expected.version) << argument;
  }
}

}  // namespace
}  // namespace lumvex::cli
