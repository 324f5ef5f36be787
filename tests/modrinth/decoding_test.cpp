/*
 * Checks how JSON answers become records, and how timestamps are parsed. Two helpers do the common
 * work: one parses text and decodes it into the wanted record, the other returns the error
 * message. The tests go through member names, null and missing values, wrong types, integer
 * limits, caps on size, and members that accept any value. The error texts are compared whole,
 * since they must lead to the failing member.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <boost/json/parse.hpp>

#include "modrinth/api_error.h"
#include "modrinth/decode_json.h"
#include "modrinth/json_mapping.h"
#include "modrinth/records.h"
#include "modrinth/timestamp.h"

namespace lumvex::modrinth {
namespace {

using namespace std::chrono;

// boost::json::parse throws on malformed text, so a slip in a test's JSON ends that test with an
// exception and does not pass for a decoding error.
template <class T>
Result<T> decode(std::string_view text) {
  return decodeJSON<T>(boost::json::parse(text));
}

// Returns "decoded" on success, which matches no expected message, so a value that is wrongly
// accepted fails the comparison.
template <class T>
std::string decodeError(std::string_view text) {
  Result<T> result = decode<T>(text);
  return result ? "decoded" : result.error().Message();
}

TEST(Decoding, MembersMatchExactlyThenIgnoringCase) {
  // "Id" comes first and would match if case were ignored, yet the exact "id" must win. The other
  // two members have no exact match and are found by ignoring case. Unknown members are skipped,
  // whatever they hold.
  Result<Version> version = decode<Version>(
      R"({"Id":"wrong","id":"v1","VERSION_NUMBER":"1.0","Game_Versions":["1.20.1"],"unknown":{"deep":[1]}})");
  ASSERT_TRUE(version) << version.error().Message();
  EXPECT_EQ(version->ID, "v1");
  EXPECT_EQ(version->VersionNumber, "1.0");
  EXPECT_EQ(version->GameVersions, std::vector<std::string>{"1.20.1"});
}

TEST(Decoding, NullAndAbsentLeaveFieldsEmpty) {
  Result<Version> version = decode<Version>(R"({"id":null,"files":null,"downloads":null,"featured":null,
                                                "game_versions":["a",null],"date_published":null})");
  ASSERT_TRUE(version) << version.error().Message();
  EXPECT_EQ(version->ID, "");
  EXPECT_TRUE(version->Files.empty());
  EXPECT_TRUE(version->Dependencies.empty());  // absent
  EXPECT_EQ(version->Downloads, 0);
  // A null inside a list of texts becomes an empty text and is not dropped, so the later elements
  // keep their positions.
  EXPECT_EQ(version->GameVersions, (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(version->DatePublished, Timestamp{});

  // Null is accepted for the whole answer too, giving an empty list or an empty record.
  Result<std::vector<Version>> list = decode<std::vector<Version>>("null");
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->empty());
  Result<DetailedProject> project = decode<DetailedProject>("null");
  ASSERT_TRUE(project);
  EXPECT_EQ(project->ID, "");
}

TEST(Decoding, NestedRecordsAndLists) {
  // A null file_type, version_id or file_name must not fail the record around it, at any depth.
  Result<Version> version = decode<Version>(R"({
    "files":[{"id":"f1","hashes":{"sha1":"aa","sha512":"bb"},"url":"u","filename":"a.jar","primary":true,
              "size":42,"file_type":null}],
    "dependencies":[{"version_id":null,"project_id":"P","file_name":null,"dependency_type":"required"}]})");
  ASSERT_TRUE(version) << version.error().Message();
  ASSERT_EQ(version->Files.size(), 1u);
  EXPECT_EQ(version->Files[0].Hashes.Sha512, "bb");
  EXPECT_EQ(version->Files[0].Size, 42);
  EXPECT_TRUE(version->Files[0].Primary);
  ASSERT_EQ(version->Dependencies.size(), 1u);
  EXPECT_EQ(version->Dependencies[0].ProjectID, "P");
  EXPECT_EQ(version->Dependencies[0].VersionID, "");
}

TEST(Decoding, TypeAndRangeFailuresNameTheMember) {
  struct Case {
    std::string json;
    std::string want;
  };
  // The path in a message grows with the nesting, and positions count from zero: files[1].size is
  // the size in the second file. 9223372036854775808 is one above the largest signed 64-bit
  // integer, while 1e19 reaches the same check as a floating-point number. Size 0 passes and -1
  // does not. An answer of the wrong kind at the top has no member to name, so it says "response".
  const std::vector<Case> versionCases = {
      {R"({"id":5})", "cannot decode member id: want string, got number"},
      {R"({"featured":"yes"})", "cannot decode member featured: want boolean, got string"},
      {R"({"loaders":"fabric"})", "cannot decode member loaders: want array, got string"},
      {R"({"downloads":1.5})", "cannot decode member downloads: 1.5 is not an integer"},
      {R"({"downloads":"7"})", "cannot decode member downloads: want integer, got string"},
      {R"({"downloads":9223372036854775808})",
       "cannot decode member downloads: 9223372036854775808 is out of range for signed 64-bit integer"},
      {R"({"downloads":1e19})", "cannot decode member downloads: 1e+19 is out of range for signed 64-bit integer"},
      {R"({"files":[{},{"size":"big"}]})", "cannot decode member files[1].size: want integer, got string"},
      {R"({"files":[{"size":0},{"size":-1}]})", "cannot decode member files[1].size: size -1 is negative"},
      {R"({"files":[{"hashes":{"sha512":false}}]})",
       "cannot decode member files[0].hashes.sha512: want string, got boolean"},
      {R"({"date_published":"yesterday"})",
       "cannot decode member date_published: want RFC 3339 timestamp, got \"yesterday\""},
      {R"({"date_published":1700000000})", "cannot decode member date_published: want RFC 3339 timestamp, got number"},
      {"[]", "cannot decode response: want object, got array"},
  };
  for (const Case& c : versionCases) EXPECT_EQ(decodeError<Version>(c.json), c.want) << c.json;

  EXPECT_EQ(decodeError<SearchRes>(R"({"offset":-1})"),
            "cannot decode member offset: -1 is out of range for unsigned 64-bit integer");
  EXPECT_EQ(decodeError<DetailedProject>(R"({"license":"MIT"})"),
            "cannot decode member license: want object, got string");
  // The date has the right shape, but there is no month 13, so the shape alone is not enough.
  EXPECT_EQ(decodeError<DetailedProject>(R"({"approved":"2023-13-01T00:00:00Z"})"),
            "cannot decode member approved: want RFC 3339 timestamp, got \"2023-13-01T00:00:00Z\"");
  // When the answer itself is a list, the path begins with the position and has no name before it.
  EXPECT_EQ(decodeError<std::vector<Version>>(R"([{},{"id":[]}])"),
            "cannot decode member [1].id: want string, got array");
}

TEST(Decoding, IntegerBoundaries) {
  // 18446744073709551615 is the largest unsigned 64-bit integer. It does not fit a signed one, so
  // a detour through a signed type would lose it.
  Result<SearchRes> res = decode<SearchRes>(R"({"offset":18446744073709551615,"limit":2.0,"total_hits":0})");
  ASSERT_TRUE(res) << res.error().Message();
  EXPECT_EQ(res->Offset, 18446744073709551615u);
  EXPECT_EQ(res->Limit, 2u);  // a whole number written with a fraction part has no fraction
  // The lowest signed value must pass, though its positive counterpart is one too large for the
  // type.
  Result<Version> version = decode<Version>(R"({"downloads":-9223372036854775808})");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->Downloads, std::numeric_limits<std::int64_t>::min());
}

// A null list element costs the body five bytes and the records a whole
// record: answers may build only so many.
TEST(Decoding, ListsAndRecordsAreCapped) {
  // Builds a JSON list of nulls, with a comma before each element but the first: a count of 3
  // gives [null,null,null].
  auto nulls = [](std::size_t count) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "null" : ",null";
    return text + "]";
  };
  EXPECT_TRUE(decode<std::vector<Version>>(nulls(1000)));
  // One element over the cap. The message spells the numbers out, so changing the constant also
  // means changing this text.
  EXPECT_EQ(decodeError<Version>(R"({"game_versions":)" + nulls(mapping::kMaxListElements + 1) + "}"),
            "cannot decode member game_versions: list of 100001 elements is longer than 100000");

  // Lists each within the cap that together build more records than allowed.
  constexpr std::size_t kVersions = 30;
  // The division rounds down and the 1 added makes up for it, so 30 lists of this length are sure
  // to pass kMaxRecordBytes, while 29 of them hold only about 29/30 of it.
  const std::size_t filesEach = mapping::kMaxRecordBytes / (kVersions * sizeof(VersionFiles)) + 1;
  // If one list were over the element cap, the decoder would refuse it for its length and the
  // record limit would go untested.
  ASSERT_LE(filesEach, mapping::kMaxListElements);
  std::string versions = "[";
  for (std::size_t i = 0; i < kVersions; ++i) {
    // Doubled braces print as single ones, so an element reads {"files":[null,...]}.
    versions += fmt::format(R"({}{{"files":{}}})", i == 0 ? "" : ",", nulls(filesEach));
  }
  versions += "]";
  // The budget is shared by the whole answer and not renewed for each list: it runs out in the
  // last of the 30 versions, at position 29.
  EXPECT_EQ(decodeError<std::vector<Version>>(versions),
            "cannot decode member [29].files: answer maps to more than 64 MiB of records");
}

// For these members null and absent both mean no value, while "" is kept as a value. Plain text
// fields cannot tell them apart, as null leaves those empty.
TEST(Decoding, OptionalTextKeepsNullApartFromEmpty) {
  Result<GetFileByHashResp> absent = decode<GetFileByHashResp>(R"({"changelog_url":null})");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->ChangelogUrl.has_value());
  EXPECT_FALSE(absent->RequestedStatus.has_value());
  Result<GetFileByHashResp> empty = decode<GetFileByHashResp>(R"({"changelog_url":"","requested_status":"listed"})");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->ChangelogUrl, std::optional<std::string>(""));
  EXPECT_EQ(empty->RequestedStatus, std::optional<std::string>("listed"));
  EXPECT_EQ(decodeError<GetFileByHashResp>(R"({"changelog_url":5})"),
            "cannot decode member changelog_url: want string or null, got number");
}

TEST(Decoding, AnyValueMembersKeepWhateverStandsThere) {
  // These members are stored as raw JSON, so an object, a number or a mixed list is kept and
  // nothing is refused for its type. A member that is absent reads as null.
  Result<DetailedProject> project =
      decode<DetailedProject>(R"({"queued":{"a":[1,true,null]},"body_url":5,"additional_categories":["x",{}]})");
  ASSERT_TRUE(project) << project.error().Message();
  EXPECT_EQ(project->Queued, boost::json::parse(R"({"a":[1,true,null]})"));
  EXPECT_EQ(project->BodyUrl, boost::json::value(5));
  EXPECT_TRUE(project->ModeratorMessage.is_null());
  ASSERT_EQ(project->AdditionalCategories.size(), 2u);
  EXPECT_TRUE(project->AdditionalCategories[1].is_object());
}

TEST(Decoding, ApiErrorBody) {
  Result<APIError> error = decode<APIError>(R"({"error":"not_found","description":"gone","extra":1})");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Code, "not_found");
  EXPECT_EQ(error->Description, "gone");
  // The body says nothing about the HTTP status, so decoding leaves it at 0.
  EXPECT_EQ(error->StatusCode, 0);
  // The types are still checked: a number as the error code or a bare string as the whole body is
  // refused.
  EXPECT_FALSE(decode<APIError>(R"({"error":404})"));
  EXPECT_FALSE(decode<APIError>(R"("not found")"));
}

TEST(Timestamp, ParsesRFC3339) {
  const sys_days day = 2023y / 6 / 7;
  const Timestamp base = day + 18h + 15min + 8s;
  struct Case {
    std::string text;
    Timestamp want;
  };
  // Fractions are kept to the microsecond and cut, not rounded: .123456789 gives 123456, where
  // rounding would give 123457. An offset is taken off to reach UTC, so 20:15:08+02:00 is
  // 18:15:08, and 18:15:08-00:30 is half an hour later than the base. The letters T and Z may be
  // lower case.
  const std::vector<Case> good = {
      {"2023-06-07T18:15:08Z", base},
      {"2023-06-07t18:15:08z", base},
      {"2023-06-07T18:15:08.163893Z", base + 163893us},
      {"2023-06-07T18:15:08.1Z", base + 100000us},
      {"2023-06-07T18:15:08.123456789Z", base + 123456us},
      {"2023-06-07T20:15:08+02:00", base},
      {"2023-06-07T18:15:08-00:30", base + 30min},
      {"2024-02-29T00:00:00Z", sys_days(2024y / 2 / 29)},
      {"0001-01-01T00:00:00Z", sys_days(1y / 1 / 1)},
  };
  for (const Case& c : good) EXPECT_EQ(parseRFC3339(c.text), c.want) << c.text;

  // Each text breaks one rule or more: a day or hour that does not exist, a space in place of the
  // T, a point without digits, an offset that is missing, lacks its colon or reaches 24 hours, a
  // one-digit month, or text after the end.
  for (std::string bad :
       {"", "yesterday", "2023-06-07", "2023-06-07 18:15:08Z", "2023-02-30T00:00:00Z", "2023-06-07T24:00:00Z",
        "2023-06-07T18:60:08Z", "2023-06-07T18:15:08", "2023-06-07T18:15:08.Z", "2023-06-07T18:15:08+0200",
        "2023-06-07T18:15:08+24:00", "2023-06-07T18:15:08Zjunk", "2023-6-07T18:15:08Z", "2023-06-07T18:15:08.5"}) {
    EXPECT_FALSE(parseRFC3339(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace lumvex::modrinth
