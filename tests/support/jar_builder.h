#pragma once

// Jars for the tests of what mods and plugins declare: zip archives built
// in memory (entries stored, not compressed), with helpers for the metadata
// files the loaders read.

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lumvex::testing {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

namespace detail {

inline std::uint32_t crc32(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

inline void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace detail

// A zip archive holding `entries` in the order given.
inline std::string ZipBytes(const ZipEntries& entries) {
  std::string out;
  std::string directory;
  for (const auto& [name, bytes] : entries) {
    const auto offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = detail::crc32(bytes);
    const auto size = static_cast<std::uint32_t>(bytes.size());
    const auto nameSize = static_cast<std::uint32_t>(name.size());
    detail::put32(out, 0x04034b50);
    detail::put16(out, 20);
    detail::put16(out, 0x0800);  // names in UTF-8
    detail::put16(out, 0);       // stored
    detail::put32(out, 0);       // time and date
    detail::put32(out, crc);
    detail::put32(out, size);
    detail::put32(out, size);
    detail::put16(out, nameSize);
    detail::put16(out, 0);
    out += name;
    out += bytes;
    detail::put32(directory, 0x02014b50);
    detail::put16(directory, 20);
    detail::put16(directory, 20);
    detail::put16(directory, 0x0800);
    detail::put16(directory, 0);
    detail::put32(directory, 0);
    detail::put32(directory, crc);
    detail::put32(directory, size);
    detail::put32(directory, size);
    detail::put16(directory, nameSize);
    detail::put16(directory, 0);
    detail::put16(directory, 0);
    detail::put16(directory, 0);
    detail::put16(directory, 0);
    detail::put32(directory, 0);
    detail::put32(directory, offset);
    directory += name;
  }
  const auto directoryOffset = static_cast<std::uint32_t>(out.size());
  out += directory;
  detail::put32(out, 0x06054b50);
  detail::put16(out, 0);
  detail::put16(out, 0);
  detail::put16(out, static_cast<std::uint32_t>(entries.size()));
  detail::put16(out, static_cast<std::uint32_t>(entries.size()));
  detail::put32(out, static_cast<std::uint32_t>(directory.size()));
  detail::put32(out, directoryOffset);
  detail::put16(out, 0);
  return out;
}

// A Fabric mod's jar; `fields` are further members of fabric.mod.json
// (`"depends": {...}` and so on), `bundled` the jars it carries under
// META-INF/jars/.
inline std::string FabricJar(const std::string& id, const std::string& version, const std::string& fields = "",
                             const ZipEntries& bundled = {}) {
  std::string jars;
  for (const auto& [name, bytes] : bundled) {
    jars += fmt::format("{}{{\"file\": \"META-INF/jars/{}\"}}", jars.empty() ? "" : ", ", name);
  }
  std::string json = fmt::format(R"({{"schemaVersion": 1, "id": "{}", "version": "{}")", id, version);
  if (!fields.empty()) json += ", " + fields;
  if (!jars.empty()) json += ", \"jars\": [" + jars + "]";
  json += "}";
  ZipEntries entries{{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"}, {"fabric.mod.json", json}};
  for (const auto& [name, bytes] : bundled) entries.emplace_back("META-INF/jars/" + name, bytes);
  return ZipBytes(entries);
}

// A server plugin's jar with this plugin.yml text.
inline std::string PluginJar(const std::string& pluginYaml) { return ZipBytes({{"plugin.yml", pluginYaml}}); }

}  // namespace lumvex::testing
