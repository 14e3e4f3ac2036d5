// keldrun-admin check: verifies a database directory: the file rules and sort order of each
// database, each index's header and entries (and that it belongs to its database), and that
// the door's own search finds every line by its key.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "check/database_text.h"
#include "check/door_search_check.h"
#include "check/index_check.h"
#include "check/problem_list.h"
#include "commands.h"
#include "operands.h"
#include "records/database_keys.h"

namespace keldrun::tools {

namespace {

const char kUsage[] =
    "usage: keldrun-admin check DIR\n"
    "\n"
    "Verifies tarvo1.dat to tarvo4.dat and their indexes in DIR: CR LF line ends, no NUL or\n"
    "stray CR, lines shorter than 256 bytes, record lines, the sort order, each index's header\n"
    "and entries, the values of every record (name lengths, field 8, dates) and the\n"
    "cross-references (none to itself, no cycle; one to an absent call sign is a warning),\n"
    "and that the door's search finds every record by its key. Prints each\n"
    "problem with file, line and offset; exits with 1 when there is one.\n";

}  // namespace

int check_command(int argc, char** argv) {
  std::vector<std::string> operands;
  int status = collect_operands(argc, argv, kUsage, 1, "expected DIR", operands);
  if (status >= 0) return status;
  std::string dir = operands[0];
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  struct stat info;
  if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    std::printf("%s: not a directory\n", dir.c_str());
    return 1;
  }

  bool all_ok = true;
  for (records::DatabaseId database : records::kAllDatabases) {
    std::string database_path = dir + "/" + records::database_file_name(database);
    std::string index_path = dir + "/" + records::index_file_name(database);
    check::ProblemList database_problems(database_path);
    check::ProblemList index_problems(index_path);
    check::DatabaseText text;
    bool ok = check::read_database(database_path, database, text, database_problems);
    if (ok) {
      bool rules = check::check_file_rules(text, database_problems);
      bool lines = check::check_record_lines(text, database_problems);
      bool order = check::check_sort_order(text, database_problems);
      if (database == records::DatabaseId::kCallsign) {
        order = check::check_cross_references(text, database_problems) && order;
      }
      bool index = check::check_index(index_path, text, index_problems);
      ok = rules && lines && order && index;
      if (ok) {
        ok = check::check_door_searches(dir, text, database_problems);
      } else {
        database_problems.add("the door's searches were not tried because of the problems above");
      }
    }
    database_problems.print();
    index_problems.print();
    if (ok) {
      std::printf("%s: %zu lines, ok\n", database_path.c_str(),
                  text.line_count() > 0 ? text.line_count() - 1 : 0);
    }
    all_ok = all_ok && ok;
  }
  return all_ok ? 0 : 1;
}

}  // namespace keldrun::tools
