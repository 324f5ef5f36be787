// Decoding a large version list into records, against a plain parse of the
// same bytes into a JSON tree.
#include <benchmark/benchmark.h>
#include <boost/json.hpp>

#include <random>

#include "modrinth/decode_json.h"
#include "modrinth/json_body.h"
#include "modrinth/records.h"

namespace lumvex::modrinth {
namespace {

constexpr std::size_t kChunkBytes = 16 * 1024;  // about what libcurl hands over per call

// Takes one value from the shared engine per digit and keeps its lowest four bits, so the text
// depends on how many draws came before. Adding or reordering calls changes all later data.
std::string hexText(std::mt19937& random, std::size_t digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(digits, '0');
  for (char& c : out) c = kHex[random() % 16];
  return out;
}

// Starts a new bullet at each twelfth word: 170 words give bullets at i = 0, 12, ..., 168, fifteen
// in all. Their newlines must be escaped in JSON, so a parser meets escapes inside long strings as
// well as plain text.
std::string wordText(std::mt19937& random, std::size_t words) {
  static const char* kWords[] = {"fixed", "crash", "when", "loading", "chunks", "with", "the", "new", "renderer",
                                 "improved", "performance", "of", "entity", "culling", "updated", "translations"};
  std::string out;
  for (std::size_t i = 0; i < words; ++i) {
    if (i % 12 == 0) out += "\n- ";
    out += kWords[random() % std::size(kWords)];
    out += ' ';
  }
  return out;
}

// About 800 versions with files, digests, dependencies, loaders, game
// versions and changelogs: some 2 MB, shaped like the service's answers.
std::string versionList() {
  // The fixed seed gives the same list on each run, which keeps timings comparable between builds.
  std::mt19937 random(42);
  boost::json::array versions;
  for (int i = 0; i < 800; ++i) {
    boost::json::array gameVersions;
    // Lists hold 8 to 17 entries. The two remainders repeat together only after 35 steps, so no
    // list holds a duplicate: v = 0 gives 1.14.0 and v = 7 gives 1.14.2.
    for (int v = 0; v < 8 + i % 10; ++v) gameVersions.push_back(boost::json::string("1." + std::to_string(14 + v % 7) + "." + std::to_string(v % 5)));
    boost::json::array files;
    // Even versions get one file and odd ones two, 1200 in total; only the first of each is
    // primary.
    for (int f = 0; f < 1 + i % 2; ++f) {
      std::string name = "sodium-fabric-mc1.20.1-0." + std::to_string(i) + "." + std::to_string(f) + ".jar";
      // Boost.JSON turns a braced list into an object when each element is a pair led by a string,
      // and into an array otherwise. That is why the loaders list below becomes an array.
      files.push_back({{"hashes", {{"sha1", hexText(random, 40)}, {"sha512", hexText(random, 128)}}},
                       {"url", "https://cdn.modrinth.com/data/AANobbMI/versions/" + hexText(random, 8) + "/" + name},
                       {"filename", name},
                       {"primary", f == 0},
                       {"size", 400000 + static_cast<int>(random() % 900000)},
                       {"file_type", nullptr}});
    }
    boost::json::array dependencies;
    // Gives 0 to 3 dependencies. For i = 3 they are a required one without a version, an optional
    // one with a version and an optional one without, so both null and text reach the decoder.
    for (int d = 0; d < i % 4; ++d) {
      dependencies.push_back({{"version_id", d % 2 ? boost::json::value(hexText(random, 8)) : nullptr},
                              {"project_id", hexText(random, 8)},
                              {"file_name", nullptr},
                              {"dependency_type", d == 0 ? "required" : "optional"}});
    }
    versions.push_back({{"id", hexText(random, 8)},
                        {"project_id", "AANobbMI"},
                        {"author_id", "TEZXhE2U"},
                        {"featured", i % 7 == 0},
                        {"name", "Sodium 0." + std::to_string(i)},
                        {"version_number", "mc1.20.1-0." + std::to_string(i)},
                        {"changelog", wordText(random, 170)},
                        {"changelog_url", nullptr},
                        {"date_published", "2023-06-07T18:15:08.163893Z"},
                        {"downloads", static_cast<int>(random() % 5000000)},
                        {"version_type", i % 5 ? "release" : "beta"},
                        {"status", "listed"},
                        {"requested_status", nullptr},
                        {"files", std::move(files)},
                        {"dependencies", std::move(dependencies)},
                        {"game_versions", std::move(gameVersions)},
                        {"loaders", {"fabric", "quilt"}}});
  }
  return boost::json::serialize(versions);
}

// Built on the first call and kept, since the library may run a benchmark function several times
// while it settles on an iteration count. Both benchmarks therefore read the same bytes.
const std::string& versionListText() {
  static const std::string text = versionList();
  return text;
}

// The baseline: the whole text in one call. Freeing the tree happens inside the loop and counts
// towards the time.
void BM_PlainParse(benchmark::State& state) {
  const std::string& text = versionListText();
  for (auto _ : state) {
    boost::json::value value = boost::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PlainParse)->Unit(benchmark::kMillisecond);

// Feeds the text in chunks to a new reader each iteration, then turns the finished tree into
// records. The gap to BM_PlainParse thus covers both the chunking and the record decoding.
void BM_DecodeVersionList(benchmark::State& state) {
  const std::string& text = versionListText();
  std::size_t versions = 0;
  for (auto _ : state) {
    JsonBodyReader reader;
    // substr shortens the last chunk by itself: 40000 bytes would go out as 16384, 16384 and 7232.
    for (std::size_t offset = 0; offset < text.size(); offset += kChunkBytes) {
      reader.Write(std::string_view(text).substr(offset, kChunkBytes));
    }
    Result<boost::json::value> value = reader.Finish();
    Result<std::vector<Version>> list = decodeJSON<std::vector<Version>>(*value);
    if (!list) {
      state.SkipWithError(list.error().Message().c_str());
      return;
    }
    // Copied out because the list is gone when the iteration ends, while the counter is set after
    // the loop.
    versions = list->size();
    benchmark::DoNotOptimize(list);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["versions"] = static_cast<double>(versions);
  state.counters["body_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_DecodeVersionList)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumvex::modrinth
