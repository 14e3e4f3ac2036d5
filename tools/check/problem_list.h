// SPDX-License-Identifier: MIT
// The problems that keldrun-admin check finds, each with its file and, for a database line,
// the line number and byte offset; printed per file in line order, at most a screenful each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace keldrun::tools::check {

struct Problem {
  uint64_t line = 0;    // counted from 1; 0 when the problem is not about one line
  int64_t offset = -1;  // byte offset of the line or entry; -1 when there is none
  std::string message;
  bool warning = false;  // listed with the problems, but not one: it fails nothing
};

class ProblemList {
 public:
  explicit ProblemList(std::string path) : path_(std::move(path)) {}
  void add(uint64_t line, int64_t offset, std::string message);
  void add(std::string message) { add(0, -1, std::move(message)); }
  // A warning about line `line`, printed in line order with the problems ("PATH:LINE:
  // warning: ..."), counted by neither size() nor empty().
  void add_warning(uint64_t line, std::string message);
  // Adds every problem of `other`, in its order.
  void append(const ProblemList& other);
  bool empty() const { return size() == 0; }
  std::size_t size() const { return problems_.size() - warnings_; }
  const std::string& path() const { return path_; }
  // Prints the problems sorted by line ("PATH:LINE: offset N: message"), then those of the
  // file as a whole ("PATH: offset N: message" or "PATH: message"), 50 at most.
  void print() const;

 private:
  std::string path_;
  std::vector<Problem> problems_;
  std::size_t warnings_ = 0;
};

}  // namespace keldrun::tools::check
