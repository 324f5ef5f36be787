#pragma once

#include <optional>
#include <vector>

#include "base/error.h"
#include "install/plan.h"
#include "install/removals.h"
#include "prompt/console.h"
#include "prompt/prompt.h"

namespace lumvex::install {

// Prints the plan as a table with sizes (no empty table when the plan only
// updates, moves or removes), then the packages it moves to another
// version, those whose file it moves to another path, the
// files it removes other than those of updated packages, the files it
// replaces that lumvex did not install, those it keeps because they
// changed, then the total to download. `foldUnchanged` shows the packages
// reused as they are as one row after the others; `columns`, the width of
// the terminal shown to, fits the rows to it (FitColumns).
Result<void> PrintPlan(std::ostream& out, const std::vector<PackagePlan>& plans, const RemovalPlan& removals,
                       bool foldUnchanged = false, std::optional<std::size_t> columns = std::nullopt);

struct confirmOptions {
  bool dryRun = false;  // show the plan, ask nothing, change nothing
  bool force = false;   // --force: files lumvex did not install may be replaced
  // Runs that take away or replace what is installed decline at end of
  // input.
  prompt::EndOfInput atEnd = prompt::EndOfInput::TakesDefault;
};

// Prints the plan and asks "Proceed?" with the default yes; a declined plan
// says "Canceled by user". A plan that replaces files lumvex did not
// install asks with the default no, and when confirmations take their
// default (--yes) it is refused unless `force`. A dry run asks nothing and
// says that nothing changed. True when the plan is to be applied.
Result<bool> ConfirmPlan(prompt::Console& console, const std::vector<PackagePlan>& plans, const RemovalPlan& removals,
                         confirmOptions options);

}  // namespace lumvex::install
