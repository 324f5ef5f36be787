#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "project/toml_reader.h"
#include "project/toml_writer.h"

// The fields of a project file's record, declared once next to it and used
// by both its reader and its writer. A record takes part by declaring its
// table, one line per field, in the order the file holds them:
//
//   constexpr auto fieldsOf(std::type_identity<PackageDependency>) {
//     return std::to_array({
//         text<&PackageDependency::ProjectID>("project_id", Written::NotEmpty),
//         boolean<&PackageDependency::Required>("required"),
//     });
//   }
//
// Reading: a missing key leaves the field alone, an unknown key is ignored, a
// value of the wrong type fails at its place.
namespace lumvex::project::fields {

// When the writer writes a field: always, or only when it holds something
// (text and lists not empty, a sub-table present).
enum class Written { Always, NotEmpty };

template <class R>
struct Field {
  std::string_view key;
  Written written = Written::Always;
  void (*write)(const Field& field, const R& record, TomlTable& table);
  // `refusal` receives the first value of the right type that the field
  // does not accept.
  Result<void> (*read)(const Field& field, const TomlTableReader& reader, R& record, std::string& refusal);
};

template <class R>
concept FieldRecord = requires {
  fieldsOf(std::type_identity<R>{});
};

// A record as read, and the first value a field refused ("source \"x\" is not
// ..."), which the caller reports once every field has its type, so that a
// mistyped field is named first; empty when none was refused.
template <class R>
struct FieldsRead {
  R record;
  std::string refusal;
};

template <FieldRecord R>
TomlTable WriteFields(const R& record) {
  static constexpr auto kFields = fieldsOf(std::type_identity<R>{});
  TomlTable table;
  for (const Field<R>& field : kFields) field.write(field, record, table);
  return table;
}

template <FieldRecord R>
Result<FieldsRead<R>> ReadFields(const TomlTableReader& reader) {
  static constexpr auto kFields = fieldsOf(std::type_identity<R>{});
  FieldsRead<R> read;
  for (const Field<R>& field : kFields) LUMVEX_TRY(field.read(field, reader, read.record, read.refusal));
  return read;
}

template <class>
struct MemberPointer;
template <class R, class F>
struct MemberPointer<F R::*> {
  using Record = R;
  using Type = F;
};
template <auto M>
using RecordOf = typename MemberPointer<decltype(M)>::Record;
template <auto M>
using TypeOf = typename MemberPointer<decltype(M)>::Type;

template <auto M>
constexpr Field<RecordOf<M>> text(std::string_view key, Written written = Written::Always) {
  using R = RecordOf<M>;
  return {key, written,
          [](const Field<R>& field, const R& record, TomlTable& table) {
            const std::string& value = record.*M;
            if (field.written == Written::Always || !value.empty()) table.AddText(std::string(field.key), value);
          },
          [](const Field<R>& field, const TomlTableReader& reader, R& record, std::string&) {
            return reader.Text(field.key, record.*M);
          }};
}

// A text read through `Convert` (as a path is brought into its one form).
template <auto M, std::string (*Convert)(std::string_view)>
constexpr Field<RecordOf<M>> convertedText(std::string_view key, Written written = Written::Always) {
  using R = RecordOf<M>;
  Field<R> field = text<M>(key, written);
  field.read = [](const Field<R>& self, const TomlTableReader& reader, R& record, std::string&) -> Result<void> {
    LUMVEX_TRY(reader.Text(self.key, record.*M));
    record.*M = Convert(record.*M);
    return {};
  };
  return field;
}

template <auto M>
constexpr Field<RecordOf<M>> integer(std::string_view key) {
  using R = RecordOf<M>;
  static_assert(std::is_same_v<TypeOf<M>, std::int64_t>);
  return {key, Written::Always,
          [](const Field<R>& field, const R& record, TomlTable& table) {
            table.AddInteger(std::string(field.key), record.*M);
          },
          [](const Field<R>& field, const TomlTableReader& reader, R& record, std::string&) {
            return reader.Integer(field.key, std::numeric_limits<std::int64_t>::min(),
                                  std::numeric_limits<std::int64_t>::max(), record.*M);
          }};
}

template <auto M>
constexpr Field<RecordOf<M>> boolean(std::string_view key) {
  using R = RecordOf<M>;
  return {key, Written::Always,
          [](const Field<R>& field, const R& record, TomlTable& table) {
            table.AddBoolean(std::string(field.key), record.*M);
          },
          [](const Field<R>& field, const TomlTableReader& reader, R& record, std::string&) {
            return reader.Boolean(field.key, record.*M);
          }};
}

// A value kept as one of a few names. `Names` has `Name(value)`,
// `Named(text)` (none for an unknown name) and `Refusal(key, text)`, what is
// wrong with an unknown one.
template <auto M, class Names>
constexpr Field<RecordOf<M>> named(std::string_view key) {
  using R = RecordOf<M>;
  return {key, Written::Always,
          [](const Field<R>& field, const R& record, TomlTable& table) {
            table.AddText(std::string(field.key), std::string(Names::Name(record.*M)));
          },
          [](const Field<R>& field, const TomlTableReader& reader, R& record, std::string& refusal) -> Result<void> {
            std::string name;
            LUMVEX_TRY(reader.Text(field.key, name));
            if (const auto value = Names::Named(name)) {
              record.*M = *value;
            } else if (refusal.empty()) {
              refusal = Names::Refusal(field.key, name);
            }
            return {};
          }};
}

// An optional sub-table written under `[parent.key]` when present.
template <auto M>
constexpr Field<RecordOf<M>> table(std::string_view key) {
  using R = RecordOf<M>;
  using Sub = typename TypeOf<M>::value_type;
  return {key, Written::NotEmpty,
          [](const Field<R>& field, const R& record, TomlTable& out) {
            if (record.*M) out.AddTable(std::string(field.key), WriteFields(*(record.*M)));
          },
          [](const Field<R>& field, const TomlTableReader& reader, R& record, std::string& refusal) -> Result<void> {
            LUMVEX_TRY_ASSIGN(const auto sub, reader.Table(field.key));
            if (!sub) return {};
            LUMVEX_TRY_ASSIGN(FieldsRead<Sub> read, ReadFields<Sub>(*sub));
            if (refusal.empty()) refusal = std::move(read.refusal);
            record.*M = std::move(read.record);
            return {};
          }};
}

// A list of records written as `[[parent.key]]` sections; an empty list
// written always is `key = []`.
template <auto M>
constexpr Field<RecordOf<M>> tableArray(std::string_view key, Written written = Written::Always) {
  using R = RecordOf<M>;
  using Sub = typename TypeOf<M>::value_type;
  return {key, written,
          [](const Field<R>& field, const R& record, TomlTable& out) {
            const std::vector<Sub>& elements = record.*M;
            if (field.written == Written::NotEmpty && elements.empty()) return;
            std::vector<TomlTable> tables;
            for (const Sub& element : elements) tables.push_back(WriteFields(element));
            out.AddTableArray(std::string(field.key), std::move(tables));
          },
          [](const Field<R>& field, const TomlTableReader& reader, R& record, std::string& refusal) -> Result<void> {
            LUMVEX_TRY_ASSIGN(const auto elements, reader.TableArray(field.key));
            for (const TomlTableReader& element : elements) {
              LUMVEX_TRY_ASSIGN(FieldsRead<Sub> read, ReadFields<Sub>(element));
              if (refusal.empty()) refusal = std::move(read.refusal);
              (record.*M).push_back(std::move(read.record));
            }
            return {};
          }};
}

// A map of texts written as a sub-table, keys in byte order, when not empty.
template <auto M>
constexpr Field<RecordOf<M>> textMap(std::string_view key) {
  using R = RecordOf<M>;
  static_assert(std::is_same_v<TypeOf<M>, std::map<std::string, std::string>>);
  return {key, Written::NotEmpty,
          [](const Field<R>& field, const R& record, TomlTable& out) {
            if ((record.*M).empty()) return;
            TomlTable texts;
            for (const auto& [name, value] : record.*M) texts.AddText(name, value);
            out.AddTable(std::string(field.key), std::move(texts));
          },
          [](const Field<R>& field, const TomlTableReader& reader, R& record, std::string&) -> Result<void> {
            LUMVEX_TRY_ASSIGN(const auto sub, reader.Table(field.key));
            if (sub) LUMVEX_TRY(sub->TextMap(record.*M));
            return {};
          }};
}

}  // namespace lumvex::project::fields
