/*
 * Turns the JSON index of a pack into a PackIndex and back, and answers what a file's env means
 * for one side. Decoding parses the whole text into a tree, then walks it through Reader objects,
 * one per JSON object, each carrying its place in the index so that an error can name it. The
 * first failure ends the decoding, and no partial index is returned. Encoding checks nothing and
 * writes the fields as they stand.
 */
#include "modpack/index.h"

#include <fmt/format.h>
#include <boost/json.hpp>

#include <algorithm>

#include "base/ascii.h"
#include "base/quote.h"

namespace lumvex::modpack {
namespace {

namespace json = boost::json;

// SHA-1 is 20 bytes and SHA-512 is 64, at two hexadecimal digits a byte.
constexpr std::size_t kSHA1Digits = 40;
constexpr std::size_t kSHA512Digits = 128;

// Reads the members of one JSON object, each failure naming where it is.
class Reader {
 public:
  Reader(const json::object& object, std::string where) : object_(object), where_(std::move(where)) {}

  // A missing optional member succeeds with a null pointer, which callers must test. A member
  // holding JSON null gives a non-null pointer to a null value.
  Result<const json::value*> member(std::string_view key, bool required = true) const {
    const json::value* value = object_.if_contains(key);
    if (!value && required) return Fail(fmt::format("{}: missing {}", where_, quote(key)));
    return value;
  }

  Result<std::string> string(std::string_view key) const {
    LUMVEX_TRY_ASSIGN(const json::value* value, member(key));
    if (!value->is_string()) return Fail(fmt::format("{}: {} is not a string", where_, quote(key)));
    return std::string(value->get_string());
  }

  // JSON null counts as missing here, whereas string() refuses it.
  Result<std::optional<std::string>> optionalString(std::string_view key) const {
    LUMVEX_TRY_ASSIGN(const json::value* value, member(key, false));
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_string()) return Fail(fmt::format("{}: {} is not a string", where_, quote(key)));
    return std::string(value->get_string());
  }

  // The parser stores a number as int64, uint64 or double, so both integer kinds are looked at. 5
  // passes; -1, 5.0 and anything above INT64_MAX fail.
  Result<std::int64_t> integer(std::string_view key) const {
    LUMVEX_TRY_ASSIGN(const json::value* value, member(key));
    if (value->is_int64() && value->get_int64() >= 0) return value->get_int64();
    if (value->is_uint64() && value->get_uint64() <= INT64_MAX) return static_cast<std::int64_t>(value->get_uint64());
    return Fail(fmt::format("{}: {} is not a whole number of zero or more", where_, quote(key)));
  }

  // An explicit null is refused even when the member is optional; only leaving it out gives the
  // null pointer.
  Result<const json::object*> object(std::string_view key, bool required = true) const {
    LUMVEX_TRY_ASSIGN(const json::value* value, member(key, required));
    if (!value) return nullptr;
    if (!value->is_object()) return Fail(fmt::format("{}: {} is not an object", where_, quote(key)));
    return &value->get_object();
  }

  Result<const json::array*> array(std::string_view key) const {
    LUMVEX_TRY_ASSIGN(const json::value* value, member(key));
    if (!value->is_array()) return Fail(fmt::format("{}: {} is not a list", where_, quote(key)));
    return &value->get_array();
  }

  // Empty when the member is missing.
  Result<std::string> digest(std::string_view key, std::size_t digits) const {
    LUMVEX_TRY_ASSIGN(const std::optional<std::string> said, optionalString(key));
    if (!said) return std::string();
    const std::string& text = *said;
    if (!IsHexDigest(text, digits)) {
      return Fail(fmt::format("{}: {} is not {} hexadecimal digits", where_, quote(key), digits));
    }
    // PackFile's equality compares digests as text, so one spelling is needed for "AB" and "ab" to
    // match.
    return AsciiLower(text);
  }

  const std::string& where() const { return where_; }

 private:
  const json::object& object_;
  std::string where_;
};

// A side that is missing, null or "" gives an empty string, which EnvOnSide later reads as
// "required". The distinction is kept here so that the index can be written back without adding a
// side.
Result<std::string> envValue(const Reader& env, std::string_view side) {
  Result<std::optional<std::string>> said = env.optionalString(side);
  if (!said) return Fail(std::move(said).error());
  Result<std::string> value = said->value_or("");
  if (!value->empty() && *value != "required" && *value != "optional" && *value != "unsupported") {
    return Fail(fmt::format("{}: {} is {}, not \"required\", \"optional\" or \"unsupported\"", env.where(), quote(side),
                            quote(*value)));
  }
  return value;
}

// `where` is this entry's place, such as "modrinth.index.json: files[3]". Nested readers extend
// it, so a bad digest is reported under "modrinth.index.json: files[3].hashes".
Result<PackFile> decodeFile(const json::value& value, std::string where) {
  if (!value.is_object()) return Fail(where + " is not an object");
  const Reader file(value.get_object(), where);
  PackFile out;
  LUMVEX_TRY_ASSIGN(out.path, file.string("path"));
  LUMVEX_TRY_ASSIGN(const json::object* hashesObject, file.object("hashes"));
  const Reader hashes(*hashesObject, where + ".hashes");
  LUMVEX_TRY_ASSIGN(out.sha1, hashes.digest("sha1", kSHA1Digits));
  LUMVEX_TRY_ASSIGN(out.sha512, hashes.digest("sha512", kSHA512Digits));
  // digest() lets a missing member through as empty, so the need for at least one is enforced
  // here.
  if (out.sha1.empty() && out.sha512.empty()) return Fail(where + ".hashes: neither \"sha1\" nor \"sha512\"");
  LUMVEX_TRY_ASSIGN(const json::object* envObject, file.object("env", false));
  // Without an env object out.env stays unset, which differs from an env that names neither side.
  if (envObject) {
    const Reader env(*envObject, where + ".env");
    FileEnv sides;
    LUMVEX_TRY_ASSIGN(sides.client, envValue(env, "client"));
    LUMVEX_TRY_ASSIGN(sides.server, envValue(env, "server"));
    out.env = std::move(sides);
  }
  LUMVEX_TRY_ASSIGN(const json::array* downloads, file.array("downloads"));
  for (const json::value& url : *downloads) {
    if (!url.is_string()) return Fail(where + ": \"downloads\" holds something that is not a string");
    out.downloads.emplace_back(url.get_string());
  }
  if (out.downloads.empty()) return Fail(where + ": \"downloads\" is empty");
  // Zero passes and is the value PackFile uses for an unknown size.
  LUMVEX_TRY_ASSIGN(out.fileSize, file.integer("fileSize"));
  return out;
}

}  // namespace

// Boost.JSON objects keep insertion order, so the order of the assignments is the order of the
// members in the text.
std::string EncodeIndex(const PackIndex& index) {
  json::object root;
  root["formatVersion"] = index.formatVersion;
  root["game"] = index.game;
  root["versionId"] = index.versionId;
  root["name"] = index.name;
  if (index.summary) root["summary"] = *index.summary;
  json::array files;
  for (const PackFile& file : index.files) {
    json::object entry;
    entry["path"] = file.path;
    json::object hashes;
    // An empty digest is left out rather than written as "", matching how digest() reads a missing
    // one.
    if (!file.sha1.empty()) hashes["sha1"] = file.sha1;
    if (!file.sha512.empty()) hashes["sha512"] = file.sha512;
    entry["hashes"] = std::move(hashes);
    // An env with both sides empty is still written, as {}, so decoding gives back an equal
    // PackFile.
    if (file.env) {
      json::object env;
      if (!file.env->client.empty()) env["client"] = file.env->client;
      if (!file.env->server.empty()) env["server"] = file.env->server;
      entry["env"] = std::move(env);
    }
    json::array downloads;
    for (const std::string& url : file.downloads) downloads.emplace_back(url);
    entry["downloads"] = std::move(downloads);
    entry["fileSize"] = file.fileSize;
    files.emplace_back(std::move(entry));
  }
  root["files"] = std::move(files);
  json::object dependencies;
  // The map iterates in sorted key order, which makes the output the same for equal indexes.
  for (const auto& [key, version] : index.dependencies) dependencies[key] = version;
  root["dependencies"] = std::move(dependencies);
  return json::serialize(root);
}

Result<PackIndex> DecodeIndex(std::string_view text, std::string_view origin) {
  boost::system::error_code code;
  // With an error code passed in, bad syntax is reported through it instead of thrown. The tree
  // must stay alive to the end, since the readers below point into it.
  const json::value root = json::parse(text, code);
  if (code) return Fail(fmt::format("{}: not JSON: {}", origin, code.message()));
  if (!root.is_object()) return Fail(fmt::format("{}: not a JSON object", origin));
  const Reader reader(root.get_object(), std::string(origin));
  PackIndex index;
  LUMVEX_TRY_ASSIGN(const std::int64_t formatVersion, reader.integer("formatVersion"));
  // Checked before the other members, so another format is reported as such and not as a missing
  // field. index.formatVersion keeps its default of 1.
  if (formatVersion != 1) return Fail(fmt::format("{}: format version {} is not 1", origin, formatVersion));
  LUMVEX_TRY_ASSIGN(index.game, reader.string("game"));
  if (index.game != "minecraft")
    return Fail(fmt::format("{}: the game is {}, not \"minecraft\"", origin, quote(index.game)));
  LUMVEX_TRY_ASSIGN(index.versionId, reader.string("versionId"));
  LUMVEX_TRY_ASSIGN(index.name, reader.string("name"));
  LUMVEX_TRY_ASSIGN(index.summary, reader.optionalString("summary"));
  LUMVEX_TRY_ASSIGN(const json::array* files, reader.array("files"));
  for (std::size_t i = 0; i < files->size(); ++i) {
    LUMVEX_TRY_ASSIGN(PackFile file, decodeFile((*files)[i], fmt::format("{}: files[{}]", origin, i)));
    index.files.push_back(std::move(file));
  }
  LUMVEX_TRY_ASSIGN(const json::object* dependencies, reader.object("dependencies"));
  for (const auto& [key, version] : *dependencies) {
    if (!version.is_string()) {
      return Fail(fmt::format("{}: dependency {} is not a string", origin, quote(std::string_view(key))));
    }
    index.dependencies[std::string(key)] = std::string(version.get_string());
  }
  return index;
}

// Values not listed, an empty one included, end as required on both sides. The pairs are in the
// order client, server: "client_only_server_optional" gives {"required", "optional"}.
FileEnv EnvOfEnvironment(std::string_view environment) {
  if (environment == "client_only" || environment == "singleplayer_only") return {"required", "unsupported"};
  if (environment == "dedicated_server_only") return {"unsupported", "required"};
  if (environment == "client_only_server_optional") return {"required", "optional"};
  if (environment == "server_only_client_optional") return {"optional", "required"};
  return {"required", "required"};
}

// The view may point into `env`, so it must not outlive the argument. Any side other than "server"
// is answered from the client value.
std::string_view EnvOnSide(const std::optional<FileEnv>& env, std::string_view side) {
  if (!env) return "required";
  const std::string& said = side == "server" ? env->server : env->client;
  return said.empty() ? std::string_view("required") : std::string_view(said);
}

}  // namespace lumvex::modpack
