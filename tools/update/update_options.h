// What `keldrun-admin update` is asked to do, as its command line gives it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace keldrun::tools::update {

struct UpdateOptions {
  std::string uls;                       // the US dump (folder or zip), "" for none
  std::vector<std::string> uls_dailies;  // daily files laid over it
  bool allow_gaps = false;               // apply the dailies even with a day missing
  std::string ised;                      // the Canadian list, "" for none
  std::vector<std::string> records;      // records files added as they are
  std::string dir;                       // the live database directory
  bool wait = false;                     // wait for a build of DIR to end
  double max_malformed_percent = -1;     // below 0: the importers' default
  int year = 0;                          // 0: this year
  uint32_t block_size = 0;               // 0: the builder's default
  bool allow_empty = false;
  bool progress = false;  // progress bars on a terminal
};

}  // namespace keldrun::tools::update
