// Linked into every test program: each test gets a download cache of its
// own, empty at its start and removed at its end, so no test touches the
// user's cache and none sees what another one downloaded. Child processes
// (the built binary) inherit it.
#include <gtest/gtest.h>

#include <optional>

#include "support/fresh_cache.h"

namespace {

class CachePerTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { cache_.emplace(); }
  void OnTestEnd(const ::testing::TestInfo&) override { cache_.reset(); }

 private:
  std::optional<lumvex::testing::FreshCache> cache_;
};

const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new CachePerTest);
  return true;
}();

}  // namespace
