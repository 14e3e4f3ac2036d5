// Verifying the door's searches over a database (see door_search_check.h).
#include "check/door_search_check.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "engine/database.h"
#include "engine/search_window.h"
#include "platform/file.h"
#include "session/session_context.h"

namespace keldrun::tools::check {

namespace {

using records::DatabaseId;

constexpr int kChildDone = 100;  // a child that ran all its searches exits with this status
constexpr std::size_t kSearchesPerChild = 5000;
constexpr std::size_t kLastNameRoom = 20;
constexpr std::size_t kZipRoom = 6;
constexpr std::size_t kCityRoom = 40;
constexpr std::size_t kLastNameCompared = 40;
constexpr std::size_t kCityCompared = 38;

// One search to make: the key of line `line` and the line the search must find.
struct Search {
  uint32_t line;
  uint32_t expected_line;
};

std::string key_of(DatabaseId database, std::string_view line) {
  records::RecordFields f = records::split_stored_line(line);
  switch (database) {
    case DatabaseId::kCallsign:
      return std::string(line.substr(0, records::kCallSignLength));
    case DatabaseId::kName:
      return std::string(f.field[2].substr(0, kLastNameRoom));
    case DatabaseId::kZip:
      return std::string(f.field[8].substr(0, kZipRoom));
    case DatabaseId::kCity:
      return (std::string(f.field[7].substr(0, 2)) + std::string(f.field[6])).substr(0, kCityRoom);
  }
  return "";
}

// Whether the door's scan takes `line` as a match for `key`.
bool matches(DatabaseId database, const std::string& key, std::string_view line) {
  records::RecordFields f = records::split_stored_line(line);
  switch (database) {
    case DatabaseId::kCallsign:
      return line.substr(0, records::kCallSignLength) == key;
    case DatabaseId::kName:
      return f.field[2].substr(0, kLastNameCompared).substr(0, key.size()) == key;
    case DatabaseId::kZip:
      return f.field[8].substr(0, kZipRoom) == key;
    case DatabaseId::kCity:
      return f.field[7].substr(0, 2) == std::string_view(key).substr(0, 2) &&
             f.field[6].substr(0, kCityCompared) == std::string_view(key).substr(2);
  }
  return false;
}

// The searches: one per distinct key, each expecting the first line that matches it.
std::vector<Search> plan_searches(const DatabaseText& text) {
  std::vector<Search> searches;
  std::string previous_key;
  std::size_t first = 1;
  for (std::size_t i = 1; i < text.line_count(); ++i) {
    std::string key = key_of(text.database, text.line(i));
    if (i > 1 && key == previous_key) continue;
    while (first < i && !matches(text.database, key, text.line(first))) ++first;
    searches.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(first)});
    previous_key = key;
  }
  return searches;
}

int32_t door_search(DatabaseId database, const std::string& key) {
  SearchWindow window;
  switch (database) {
    case DatabaseId::kCallsign: {
      char call[records::kCallSignLength + 1] = {};
      std::memcpy(call, key.data(), std::min(key.size(), records::kCallSignLength));
      open_database(Database::kCallsign);
      setup_callsign_window(call, window);
      if (bisect_callsign_window(call, window) == 0) break;
      return scan_callsign_first_match(call, window,
                                       [](char*) { platform::file_close(callsign_fd); });
    }
    case DatabaseId::kName: {
      SessionState state;
      std::memcpy(state.last_name, key.data(), std::min(key.size(), kLastNameRoom));
      open_database(Database::kName);
      setup_name_window(state, window);
      if (bisect_name_window(state, window) == 0) break;
      return scan_name_first_match(state, window);
    }
    case DatabaseId::kZip: {
      char zip[kZipRoom + 1] = {};
      std::memcpy(zip, key.data(), std::min(key.size(), kZipRoom));
      open_database(Database::kZip);
      setup_zip_window(zip, window);
      if (bisect_zip_window(zip, window) == 0) break;
      return scan_zip_first_match(zip, window);
    }
    case DatabaseId::kCity: {
      char city[kCityRoom + 1] = {};
      std::memcpy(city, key.data(), std::min(key.size(), kCityRoom));
      open_database(Database::kCity);
      setup_city_window(city, window);
      if (bisect_city_window(city, window) == 0) break;
      return scan_city_first_match(city, window);
    }
  }
  for (Database each : {Database::kCallsign, Database::kName, Database::kZip, Database::kCity}) {
    platform::file_close(database_file(each));
  }
  return -1;  // the bisection gave up
}

// Runs searches[part], searches[part + parts], ... and writes one "LINE\tMESSAGE" line per
// failure to `out`.
// `made` counts the searches made, for the parent's progress bar.
void run_searches(const DatabaseText& text, const std::vector<Search>& searches, std::size_t part,
                  std::size_t parts, std::FILE* out, std::atomic<uint64_t>& made) {
  for (std::size_t s = part; s < searches.size(); s += parts) {
    made.fetch_add(1, std::memory_order_relaxed);
    const Search& search = searches[s];
    std::string key = key_of(text.database, text.line(search.line));
    int32_t found = door_search(text.database, key);
    uint32_t expected = text.line_starts[search.expected_line];
    if (found >= 0 && static_cast<uint32_t>(found) == expected) continue;
    std::string outcome;
    if (found < 0) {
      outcome = "the bisection gave up";
    } else if (found == 0) {
      outcome = "it finds nothing";
    } else {
      outcome = "it finds offset " + std::to_string(found) + " (line " +
                std::to_string(text.line_at(static_cast<uint64_t>(found)) + 1) + ")";
    }
    std::fprintf(out, "%u\tthe door's search for \"%s\" should find offset %u (line %u); %s\n",
                 search.line + 1, key.c_str(), expected, search.expected_line + 1, outcome.c_str());
  }
  std::fflush(out);
}

}  // namespace

bool check_door_searches(const std::string& dir, const DatabaseText& text, ProblemList& problems,
                         const SearchProgress& progress) {
  std::vector<Search> searches = plan_searches(text);
  if (searches.empty()) return true;
  std::size_t parts = std::max<std::size_t>(
      1, std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()),
                               (searches.size() + kSearchesPerChild - 1) / kSearchesPerChild));
  parts = std::min<std::size_t>(parts, 16);
  // Each child counts its searches in memory shared with this process.
  void* shared = mmap(nullptr, parts * sizeof(std::atomic<uint64_t>), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    problems.add("cannot share memory with the search processes");
    return false;
  }
  auto* made = static_cast<std::atomic<uint64_t>*>(shared);
  for (std::size_t part = 0; part < parts; ++part) new (&made[part]) std::atomic<uint64_t>(0);
  std::fflush(stdout);
  std::fflush(stderr);
  std::vector<std::FILE*> outputs;
  std::vector<pid_t> children;
  bool ok = true;
  for (std::size_t part = 0; part < parts; ++part) {
    std::FILE* out = std::tmpfile();
    if (out == nullptr) {
      problems.add("cannot create a temporary file for the searches");
      ok = false;
      break;
    }
    pid_t pid = fork();
    if (pid < 0) {
      std::fclose(out);
      problems.add("cannot start a process for the searches");
      ok = false;
      break;
    }
    if (pid == 0) {
      // The door builds its paths from database_dir; working in the directory keeps them short.
      if (chdir(dir.c_str()) != 0) _exit(1);
      session().database_dir[0] = '\0';
      run_searches(text, searches, part, parts, out, made[part]);
      _exit(kChildDone);
    }
    outputs.push_back(out);
    children.push_back(pid);
  }
  std::vector<int> statuses(children.size(), 0);
  std::vector<bool> ended(children.size(), false);
  std::size_t running = children.size();
  while (running > 0) {
    for (std::size_t c = 0; c < children.size(); ++c) {
      if (ended[c]) continue;
      pid_t got = waitpid(children[c], &statuses[c], progress ? WNOHANG : 0);
      if (got == children[c] || (got < 0 && errno != EINTR)) {
        ended[c] = true;
        --running;
      }
    }
    if (progress) {
      uint64_t done = 0;
      for (std::size_t part = 0; part < parts; ++part) done += made[part].load();
      progress(done, searches.size());
      if (running > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  munmap(shared, parts * sizeof(std::atomic<uint64_t>));
  for (std::size_t c = 0; c < children.size(); ++c) {
    int status = statuses[c];
    if (!WIFEXITED(status) || WEXITSTATUS(status) != kChildDone) {
      problems.add("the door's search ended the process before all searches were made (status " +
                   std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
      ok = false;
    }
    std::rewind(outputs[c]);
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, outputs[c]) != nullptr) {
      char* tab = std::strchr(buffer, '\t');
      if (tab == nullptr) continue;
      *tab = '\0';
      char* end = std::strchr(tab + 1, '\n');
      if (end != nullptr) *end = '\0';
      uint64_t line = std::strtoull(buffer, nullptr, 10);
      problems.add(line, text.line_starts[line - 1], tab + 1);
      ok = false;
    }
    std::fclose(outputs[c]);
  }
  return ok;
}

}  // namespace keldrun::tools::check
