// The name check's code knows the tools' progress bar by (see cli/progress_bar.h).
#pragma once

#include "cli/progress_bar.h"

namespace keldrun::tools::build {

using Progress = cli::ProgressBar;

}  // namespace keldrun::tools::build
