#pragma once

#include "base/error.h"
#include "install/plan.h"
#include "prompt/console.h"

namespace lumvex::install {

// The file of a version to install: its one primary file, or its only file.
Result<modrinth::VersionFiles> applicableFile(const modrinth::Version& version);

// Fills plan.File with applicableFile's choice; when the version has several
// files and none stands out, asks the user to pick one by number.
Result<void> selectApplicableFile(prompt::Console& console, PackagePlan& plan);

}  // namespace lumvex::install
