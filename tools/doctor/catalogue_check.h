// SPDX-License-Identifier: MIT
// The doctor's check of one message catalogue, read by the door's own rules: comment lines,
// labels 1 to 19 as the first run of lines, messages 2 to 38 as the blocks after it, and
// only the macros the door knows.
#pragma once

#include <string>

#include "doctor/findings.h"

namespace keldrun::tools::doctor {

// `name` is the catalogue's path as the configuration gives it; `what` labels the findings.
void check_catalogue(const std::string& what, const std::string& name, Findings& findings);

}  // namespace keldrun::tools::doctor
