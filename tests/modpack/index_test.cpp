/*
 * Checks the JSON index of a pack in both directions: text decoded into a PackIndex, and a
 * PackIndex encoded back into text. One documented index serves as the base, and the refusal cases
 * are made by replacing one piece of it and comparing the whole error message. Further tests cover
 * files with partial hashes or sides, and the mapping from environment names to a requirement for
 * client and server.
 */
#include <gtest/gtest.h>

#include "modpack/index.h"

namespace lumvex::modpack {
namespace {

// Both digests must stay above kDocumentedIndex, which is built from them at start-up: within one
// source file such constants are initialized in the order they are defined.
const std::string kSha1 = "a94a8fe5ccb19ba61c4c0873d391e987982fbbd3";
const std::string kSha512 =
    "ee26b0dd4af7e749aa1a8ee3c10ae9923f618980772e473f8819a5d4940e0db27ac185f8a0e1d5f84f88bc887fd67b143732c304cc5fa9ad"
    "8e6f57f50028a8ff";

// An index as the format's documentation lays one out.
const std::string kDocumentedIndex = R"({
  "formatVersion": 1,
  "game": "minecraft",
  "versionId": "1.0.0",
  "name": "Example Pack",
  "summary": "A pack to show the format",
  "files": [
    {
      "path": "mods/sodium.jar",
      "hashes": {"sha1": ")" + kSha1 +
                                     R"(", "sha512": ")" + kSha512 + R"("},
      "env": {"client": "required", "server": "unsupported"},
      "downloads": ["https://cdn.modrinth.com/data/AANobbMI/versions/Sd060Vid/sodium.jar"],
      "fileSize": 786432
    }
  ],
  "dependencies": {"minecraft": "1.21.1", "fabric-loader": "0.16.9"}
})";

TEST(PackIndex, DecodesTheDocumentedLayoutAndEncodesItBack) {
  const auto index = DecodeIndex(kDocumentedIndex, "modrinth.index.json");
  ASSERT_TRUE(index) << index.error().Message();
  // The decoded index is compared as a whole, so a field that is dropped or misread shows up
  // without a check of its own.
  const PackIndex expected{
      .versionId = "1.0.0",
      .name = "Example Pack",
      .summary = "A pack to show the format",
      .files = {{.path = "mods/sodium.jar",
                 .sha1 = kSha1,
                 .sha512 = kSha512,
                 .env = FileEnv{"required", "unsupported"},
                 .downloads = {"https://cdn.modrinth.com/data/AANobbMI/versions/Sd060Vid/sodium.jar"},
                 .fileSize = 786432}},
      .dependencies = {{"fabric-loader", "0.16.9"}, {"minecraft", "1.21.1"}}};
  EXPECT_EQ(*index, expected);
  // The encoder writes compact JSON with its own member order, so the expected text is not the
  // documented one. The dependencies come out sorted by name: fabric-loader stands before
  // minecraft, though the document lists them the other way round.
  EXPECT_EQ(EncodeIndex(expected),
            R"({"formatVersion":1,"game":"minecraft","versionId":"1.0.0","name":"Example Pack",)"
            R"("summary":"A pack to show the format","files":[{"path":"mods/sodium.jar","hashes":{"sha1":")" +
                kSha1 + R"(","sha512":")" + kSha512 +
                R"("},"env":{"client":"required","server":"unsupported"},)"
                R"("downloads":["https://cdn.modrinth.com/data/AANobbMI/versions/Sd060Vid/sodium.jar"],)"
                R"("fileSize":786432}],"dependencies":{"fabric-loader":"0.16.9","minecraft":"1.21.1"}})");
}

TEST(PackIndex, DigestsAreKeptInLowerCase) {
  std::string upper = kDocumentedIndex;
  const std::size_t at = upper.find(kSha512);
  // Only the 128 digits of the SHA-512 are raised; the member names around them keep their case,
  // so the decoder still finds them. toupper leaves the digits 0 to 9 as they are.
  for (std::size_t i = at; i < at + kSha512.size(); ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
  EXPECT_EQ(DecodeIndex(upper, "i")->files.at(0).sha512, kSha512);
}

TEST(PackIndex, IndexesOutsideTheFormatAreRefusedNamingWhere) {
  // Swaps the first occurrence of a fragment in a fresh copy of the documented index. If the
  // fragment is not there, find gives npos and replace throws, so a row that no longer fits the
  // document fails loudly instead of testing an unchanged index.
  const auto replaced = [](std::string from, std::string to) {
    std::string text = kDocumentedIndex;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string text;
    std::string error;
  };
  // The "i" that starts the messages is the name handed to DecodeIndex. What follows leads to the
  // place, with list positions counted from zero: files[0].hashes is the hashes object of the
  // first file. A negative size, an empty download list and an unknown side value are refused, not
  // corrected.
  const std::vector<Case> cases{
      {"PK\x03\x04", "i: not JSON: syntax error"},
      {"[]", "i: not a JSON object"},
      {replaced("\"formatVersion\": 1", "\"formatVersion\": 2"), "i: format version 2 is not 1"},
      {replaced("\"game\": \"minecraft\"", "\"game\": \"terraria\""), "i: the game is \"terraria\", not \"minecraft\""},
      {replaced("\"name\": \"Example Pack\",", ""), "i: missing \"name\""},
      {replaced("\"sha1\": \"" + kSha1 + "\", \"sha512\": \"" + kSha512 + "\"", "\"sha256\": \"ab\""),
       "i: files[0].hashes: neither \"sha1\" nor \"sha512\""},
      {replaced(kSha1, "xyz"), "i: files[0].hashes: \"sha1\" is not 40 hexadecimal digits"},
      {replaced("\"server\": \"unsupported\"", "\"server\": \"no\""),
       "i: files[0].env: \"server\" is \"no\", not \"required\", \"optional\" or \"unsupported\""},
      {replaced("\"https://cdn.modrinth.com/data/AANobbMI/versions/Sd060Vid/sodium.jar\"", ""),
       "i: files[0]: \"downloads\" is empty"},
      {replaced("786432", "-1"), "i: files[0]: \"fileSize\" is not a whole number of zero or more"},
      {replaced("\"1.21.1\"", "121"), "i: dependency \"minecraft\" is not a string"},
  };
  for (const Case& c : cases) {
    const auto index = DecodeIndex(c.text, "i");
    // A row that decodes has no error to read, so the test stops here and prints the message it
    // expected.
    ASSERT_FALSE(index) << c.error;
    EXPECT_EQ(index.error().Message(), c.error);
  }
}

// Shapes real packs have that the format's users accept: one digest of the
// two, an env naming one side or none. Each is kept as it came, and a side
// not named is "required".
TEST(PackIndex, PartialHashesAndEnvsAreKeptAsTheyCame) {
  // The env text brings its own leading comma, so an empty string leaves the member out and the
  // JSON stays valid.
  const auto fileWith = [](const std::string& hashes, const std::string& env) {
    return R"({"formatVersion":1,"game":"minecraft","versionId":"1","name":"P","files":[{"path":"mods/a.jar",)"
           R"("hashes":)" +
           hashes + env + R"(,"downloads":["https://cdn.modrinth.com/a.jar"],"fileSize":0}],"dependencies":{}})";
  };
  struct Case {
    std::string hashes;
    std::string env;
    // No value means the file had no env at all. That differs from a FileEnv with an empty string,
    // which means env was there but did not name that side.
    std::optional<FileEnv> decoded;
    std::string client;
    std::string server;
  };
  const std::vector<Case> cases{
      {R"({"sha1":")" + kSha1 + R"("})", R"(,"env":{"client":"optional"})", FileEnv{"optional", ""}, "optional",
       "required"},
      {R"({"sha512":")" + kSha512 + R"("})", R"(,"env":{"server":"unsupported"})", FileEnv{"", "unsupported"},
       "required", "unsupported"},
      {R"({"sha1":")" + kSha1 + R"(","sha512":")" + kSha512 + R"("})", "", std::nullopt, "required", "required"},
  };
  for (const Case& c : cases) {
    const std::string text = fileWith(c.hashes, c.env);
    const auto index = DecodeIndex(text, "i");
    ASSERT_TRUE(index) << index.error().Message();
    const PackFile& file = index->files.at(0);
    EXPECT_EQ(file.env, c.decoded) << text;
    // The default is applied on asking, not on decoding: {"client":"optional"} is stored with an
    // empty server side, and EnvOnSide then answers "required" for the server.
    EXPECT_EQ(EnvOnSide(file.env, "client"), c.client) << text;
    EXPECT_EQ(EnvOnSide(file.env, "server"), c.server) << text;
    EXPECT_EQ(file.fileSize, 0);
    // Encoding must give back the same bytes, which proves that no missing digest or side was
    // filled in. It also means fileWith has to keep to the encoder's spacing and member order.
    EXPECT_EQ(EncodeIndex(*index), text);
  }
}

TEST(PackIndex, EnvironmentsOfVersionsMapToSides) {
  // A name the mapping does not know must make both sides "required", so a file is not left out on
  // either. Here "server_only" gives the same pair, while "dedicated_server_only" turns the client
  // off.
  const std::vector<std::pair<std::string, FileEnv>> cases{
      {"client_only", {"required", "unsupported"}},
      {"singleplayer_only", {"required", "unsupported"}},
      {"dedicated_server_only", {"unsupported", "required"}},
      {"client_only_server_optional", {"required", "optional"}},
      {"server_only_client_optional", {"optional", "required"}},
      {"client_and_server", {"required", "required"}},
      {"server_only", {"required", "required"}},
      {"client_or_server", {"required", "required"}},
      {"unknown", {"required", "required"}},
  };
  for (const auto& [environment, env] : cases) EXPECT_EQ(EnvOfEnvironment(environment), env) << environment;
}

}  // namespace
}  // namespace lumvex::modpack
