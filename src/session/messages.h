// SPDX-License-Identifier: MIT
// The numbers of the catalogue's messages and labels, named for when the door prints them.
// A catalogue file holds the labels as its first block and then one block per message from
// 2 on (data/catalogues/english.cat shows the layout).
#pragma once

#include <cstdint>

namespace keldrun {

enum Message : int16_t {
  kMessageWelcome = 2,         // a new session, after the version line
  kMessageMainPrompt = 3,      // MENU_MAIN
  kMessageMainHelp = 4,        // after the banner line
  kMessageCallsignPrompt = 5,  // MENU_CALLSIGN
  kMessageCallsignHelp = 6,
  kMessageLastNamePrompt = 7,  // MENU_LAST_NAME, also after an initial's records
  kMessageLastNameHelp = 8,
  kMessageLastNameMorePrompt = 9,  // MENU_LAST_NAME_MORE
  kMessageLastNameMoreHelp = 10,
  kMessageFirstNamePrompt = 11,  // MENU_FIRST_NAME
  kMessageFirstNameHelp = 12,    // MENU_FIRST_NAME and MENU_FIRST_NAME_MORE
  kMessageFirstNameMorePrompt = 13,
  kMessageInitialPrompt = 15,  // MENU_INITIAL: a first name was found
  kMessageFarewell = 16,       // leaving the menu, before status 0 or 2
  kMessageZipPrompt = 17,
  kMessageZipHelp = 18,
  kMessageZipMorePrompt = 19,
  kMessageZipMoreHelp = 20,
  kMessageStatePrompt = 21,
  kMessageStateHelp = 22,
  kMessageCityPrompt = 23,
  kMessageCityHelp = 24,
  kMessageCityMorePrompt = 25,
  kMessageCityMoreHelp = 26,
  kMessageFailureEnd = 27,  // closes every fatal failure report
  kMessageNotOffered = 28,  // a one-letter command the state does not offer
  kMessageCannotOpen = 29,  // after the path of a file that cannot be opened
  kMessageCallsignAbsent = 30,
  kMessageCrossReference = 31,  // before the call sign a record points to is looked up
  kMessageLastNameAbsent = 32,
  kMessageFirstNameAbsent = 33,
  kMessageNotAZipCode = 34,      // MENU_ZIP: neither a code nor a command
  kMessageNoRecordMatches = 35,  // ZIP, city and initial searches
  kMessageReadFailure = 36,      // an index or database file cannot be read
  kMessageNoWhitePagesLine = 37,
  kMessageDirectoryUpdated = 39,  // a further page whose list's generation is no longer kept
};

enum Label : int16_t {
  kLabelJanuary = 1,  // labels 1 to 12 are the month names
  kLabelDecember = 12,
  kLabelLicensed = 13,     // before record field 10
  kLabelLastAction = 14,   // before record field 12
  kLabelExpires = 15,      // before record field 11
  kLabelRemarks = 16,      // before record field 13
  kLabelSource = 17,       // before record field 14
  kLabelWhitePages = 18,   // before the white-pages line
  kLabelCallHistory = 19,  // before record field 9
};

// The label that names month `month` (1 to 12).
constexpr int16_t month_label(int16_t month) {
  return static_cast<int16_t>(kLabelJanuary + month - 1);
}

}  // namespace keldrun
