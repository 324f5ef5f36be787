#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace lumvex::modpack {

// The key under which a pack's dependencies name the loader of a platform
// of the manifest: "fabric-loader", "forge" or "neoforge"; none for
// vanilla. Plugin platforms, which no pack can hold, and unknown ones fail.
Result<std::optional<std::string>> LoaderKeyOfPlatform(std::string_view platform);

// The manifest platform of a pack's dependency key other than "minecraft";
// fails for a loader lumvex does not know ("quilt-loader" among them).
Result<std::string> PlatformOfLoaderKey(std::string_view key);

}  // namespace lumvex::modpack
