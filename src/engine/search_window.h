// Window bisection and first-match scan over one database: the window set-up from the index
// block, the halving over byte offsets, and the forward scan to the first equal line. One
// set of entry points per database; each comparator returns < 0 when the key sorts first.
#pragma once

#include <cstdint>

#include "platform/file.h"
#include "session/session_state.h"

namespace keldrun {

struct SearchWindow {
  int32_t low = 0;
  int32_t high = 0;
  int32_t probe = 0;
  int32_t span = 0;
};

constexpr int32_t BISECT_MIN_SPAN = 512;

int compare_callsign(const char* key, const char* line);
int compare_last_name(const SessionState& state, const char* line);
int compare_zip_prefix(const char* zip_key, const char* line);
int compare_zip_exact(const char* zip_key, const char* line);
int16_t city_compare(const char* city_key, const char* line);

// One bisection step on an open database: the window's high (lower) or low (higher) end
// moves to the probe, and the next probe is read when the window is still 512 bytes or
// more. A step that cannot shrink the window, or a probe line that cannot be read, means a
// damaged database: message 36, message 27, status 0.
void window_go_lower(SearchWindow& window, platform::File& file);
void window_go_higher(SearchWindow& window, platform::File& file);

// Each bisection returns 1: a probe line that cannot be read means a damaged database, which
// it reports itself (message 36, message 27, status 0). Each scan reports the same for a line
// it cannot read or bytes at the end of the file that are no whole line; a key that sorts
// after the last line gets the instance's not-found message, as any absent key does.

// The match action of the call-sign scan: called with the matching line; it closes the
// call-sign database itself.
using CallsignMatchAction = void (*)(char* line);

// Call-sign database (callsign_fd must be open).
void setup_callsign_window(const char* key, SearchWindow& window);
int bisect_callsign_window(const char* key, SearchWindow& window);
int32_t scan_callsign_first_match(const char* key, SearchWindow& window,
                                  CallsignMatchAction match_action);

// Name database (name_fd open); the scan sets state.list_pos as described for it.
void setup_name_window(SessionState& state, SearchWindow& window);
int bisect_name_window(SessionState& state, SearchWindow& window);
int32_t scan_name_first_match(SessionState& state, SearchWindow& window);

// ZIP database (zip_fd open).
void setup_zip_window(const char* zip_key, SearchWindow& window);
int bisect_zip_window(const char* zip_key, SearchWindow& window);
int32_t scan_zip_first_match(const char* zip_key, SearchWindow& window);

// City database (city_fd open).
void setup_city_window(const char* city_key, SearchWindow& window);
int bisect_city_window(const char* city_key, SearchWindow& window);
int32_t scan_city_first_match(const char* city_key, SearchWindow& window);

}  // namespace keldrun
