// SPDX-License-Identifier: MIT
// The findings of keldrun-admin doctor: one line each on standard output, "ok: ...",
// "note: ..." (worth knowing, not wrong) or "problem: ...", and their count.
#pragma once

#include <cstddef>
#include <string>

namespace keldrun::tools::doctor {

class Findings {
 public:
  void ok(const std::string& what, const std::string& text);
  void note(const std::string& what, const std::string& text);
  void problem(const std::string& what, const std::string& text);
  std::size_t problems() const { return problems_; }

 private:
  std::size_t problems_ = 0;
};

}  // namespace keldrun::tools::doctor
