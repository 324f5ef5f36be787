/*
 * Checks the table of kinds against the directories and accessors of Paths, and the rules that
 * differ by kind. The first test sets a directory for each kind that contains its key, so a table
 * entry, directory or accessor in the wrong place yields a path that names another kind.
 */
#include "project/kinds.h"

#include <gtest/gtest.h>

namespace lumvex::project {
namespace {

// Every place that lists install directories goes by the table's order: a
// kind out of step would install its files in another kind's directory.
TEST(Kinds, TableMatchesTheInstallDirectoriesAndTheirAccessors) {
  Paths configured;
  // `kind->configured` is a pointer to the member of Paths that holds this kind's setting, so the
  // loop needs no list of field names.
  for (const Kind* kind : kKinds) configured.*kind->configured = "custom/" + std::string(kind->key);
  const std::vector<std::string> defaults = Paths{}.Directories();
  const std::vector<std::string> overridden = configured.Directories();
  ASSERT_EQ(defaults.size(), kKinds.size());
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    EXPECT_EQ(defaults[i], kKinds[i]->defaultDirectory);
    EXPECT_EQ(overridden[i], "custom/" + std::string(kKinds[i]->key));
    EXPECT_EQ(FindKind(kKinds[i]->key), kKinds[i]);
  }

  // The accessors have no link to the table, so each pair is named here next to its kind.
  struct Case {
    const Kind& kind;
    std::string (Paths::*directory)() const;
    std::string (Paths::*file)(std::string_view) const;
  };
  const std::vector<Case> cases{
      {kMod, &Paths::ModsPath, &Paths::ModPath},
      {kResourcePack, &Paths::ResourcePacksPath, &Paths::ResourcePackPath},
      {kDatapack, &Paths::DatapacksPath, &Paths::DatapackPath},
      {kShader, &Paths::ShadersPath, &Paths::ShaderPath},
      {kPlugin, &Paths::PluginsPath, &Paths::PluginPath},
  };
  for (const Case& c : cases) {
    EXPECT_EQ((configured.*c.directory)(), configured.DirectoryOf(c.kind)) << c.kind.key;
    EXPECT_EQ((configured.*c.file)("a.jar"), "custom/" + std::string(c.kind.key) + "/a.jar");
  }
}

TEST(Kinds, WhatEachKindDecides) {
  // Keys are matched exactly, capitals included, and a key outside the table gives null.
  EXPECT_EQ(FindKind("modpack"), nullptr);
  EXPECT_EQ(FindKind("Mod"), nullptr);
  std::vector<std::string_view> loaderBound;
  std::vector<std::string_view> clientOnly;
  for (const Kind* kind : kKinds) {
    if (kind->LoaderBound()) loaderBound.push_back(kind->key);
    if (kind->clientOnly) clientOnly.push_back(kind->key);
  }
  // Both lists follow the order of the table, so moving a kind can change them.
  EXPECT_EQ(loaderBound, (std::vector<std::string_view>{"mod", "plugin"}));
  EXPECT_EQ(clientOnly, (std::vector<std::string_view>{"resourcepack", "shader"}));
}

}  // namespace
}  // namespace lumvex::project
