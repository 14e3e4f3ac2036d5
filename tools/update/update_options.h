// SPDX-License-Identifier: MIT
// What `keldrun-admin update` is asked to do, as its command line gives it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace keldrun::tools::update {

struct UpdateOptions {
  std::string uls;                       // the US dump (folder or zip), "" for none
  std::vector<std::string> uls_dailies;  // daily files laid over it
  std::string uls_downloads;         // a folder of fetch-uls: its weekly and dailies, "" for none
  bool allow_gaps = false;           // apply the dailies even with a day missing
  std::string ised;                  // the Canadian list, "" for none
  std::vector<std::string> records;  // records files added as they are
  std::string dir;                   // the live database directory
  bool wait = false;                 // wait for a build of DIR to end
  // --max-malformed values as given: "PERCENT" for every source, "uls=PERCENT" or
  // "ised=PERCENT" for one; read into the two shares below.
  std::vector<std::string> max_malformed;
  double uls_max_malformed_percent = -1;   // below 0: the importer's default
  double ised_max_malformed_percent = -1;  // below 0: the importer's default
  int year = 0;                            // 0: this year
  uint32_t block_size = 0;                 // 0: the builder's default
  bool allow_empty = false;
  bool progress = false;  // progress bars on a terminal
};

}  // namespace keldrun::tools::update
