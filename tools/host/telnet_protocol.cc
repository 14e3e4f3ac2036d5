// SPDX-License-Identifier: MIT
// The telnet protocol on the caller's connection (see telnet_protocol.h).
#include "host/telnet_protocol.h"

namespace keldrun::tools::host {
namespace {

constexpr unsigned char kIac = 255;
constexpr unsigned char kDont = 254;
constexpr unsigned char kDo = 253;
constexpr unsigned char kWont = 252;
constexpr unsigned char kWill = 251;
constexpr unsigned char kSubnegotiationBegin = 250;
constexpr unsigned char kEraseCharacter = 247;
constexpr unsigned char kSubnegotiationEnd = 240;
constexpr unsigned char kOptionEcho = 1;
constexpr unsigned char kOptionSuppressGoAhead = 3;
constexpr char kDelete = 0x7F;

// The options this side takes on, and the one it accepts from the client.
bool ours_supported(unsigned char option) {
  return option == kOptionEcho || option == kOptionSuppressGoAhead;
}
bool theirs_supported(unsigned char option) {
  return option == kOptionSuppressGoAhead;
}

void send(std::string& out, unsigned char verb, unsigned char option) {
  out.push_back(static_cast<char>(kIac));
  out.push_back(static_cast<char>(verb));
  out.push_back(static_cast<char>(option));
}

}  // namespace

std::string TelnetProtocol::opening_offer() {
  std::string offer;
  send(offer, kWill, kOptionEcho);
  send(offer, kWill, kOptionSuppressGoAhead);
  send(offer, kDo, kOptionSuppressGoAhead);
  // Marking the requests as pending makes answer() take the client's DO or WILL as the reply to
  // them. Unmarked, the client's agreement would look like a new request and be answered again.
  ours_asked_[kOptionEcho] = true;
  ours_asked_[kOptionSuppressGoAhead] = true;
  theirs_asked_[kOptionSuppressGoAhead] = true;
  return offer;
}

// Answers one option command so that no request is left open and none is answered twice:
// an acknowledgement of our own request or of the state already in force gets no reply.
void TelnetProtocol::answer(unsigned char verb, unsigned char option, std::string& reply) {
  switch (verb) {
    case kDo:
      // A repeated DO for an option in force gets no reply, which keeps two ends from
      // acknowledging each other forever.
      if (ours_enabled_[option]) break;
      if (ours_supported(option)) {
        ours_enabled_[option] = true;
        // After opening_offer(), DO 1 switches echo on silently. DO 3 with no offer pending is the
        // client's own request and is answered WILL 3.
        if (!ours_asked_[option]) send(reply, kWill, option);
      } else if (!ours_asked_[option]) {
        send(reply, kWont, option);
      }
      ours_asked_[option] = false;
      break;
    case kDont:
      // A DONT for an option that is off only clears the pending mark, so a client refusing our
      // offer gets no reply.
      if (ours_enabled_[option]) {
        ours_enabled_[option] = false;
        if (!ours_asked_[option]) send(reply, kWont, option);
      }
      ours_asked_[option] = false;
      break;
    case kWill:
      if (theirs_enabled_[option]) break;
      // The client's side accepts less than ours: WILL 3 is agreed to, while an unrequested WILL 1
      // gets DONT 1, since the echo is the host's.
      if (theirs_supported(option)) {
        theirs_enabled_[option] = true;
        if (!theirs_asked_[option]) send(reply, kDo, option);
      } else if (!theirs_asked_[option]) {
        send(reply, kDont, option);
      }
      theirs_asked_[option] = false;
      break;
    case kWont:
      if (theirs_enabled_[option]) {
        theirs_enabled_[option] = false;
        if (!theirs_asked_[option]) send(reply, kDont, option);
      }
      theirs_asked_[option] = false;
      break;
    default:
      break;
  }
}

void TelnetProtocol::take(const char* bytes, std::size_t count, std::string& data,
                          std::string& reply) {
  // parse_ and verb_ outlive the call, so a command cut by the end of one read goes on with the
  // first byte of the next.
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char byte = static_cast<unsigned char>(bytes[i]);
    switch (parse_) {
      case Parse::kData:
        if (byte == kIac) {
          parse_ = Parse::kCommand;
        } else {
          data.push_back(static_cast<char>(byte));
        }
        break;
      case Parse::kCommand:
        // Two-byte commands are complete here, so data is the default; the branches below override
        // it where more bytes must follow.
        parse_ = Parse::kData;
        if (byte == kIac) {
          data.push_back(static_cast<char>(kIac));  // a data byte 255
          break;
        }
        peer_speaks_telnet_ = true;
        // 255 was handled above, so this matches just 251 to 254, the four verbs that an option
        // byte follows.
        if (byte >= kWill) {
          verb_ = byte;
          parse_ = Parse::kOption;
        } else if (byte == kSubnegotiationBegin) {
          parse_ = Parse::kSubnegotiation;
        } else if (byte == kEraseCharacter) {
          // LineEditor::take() treats this byte as a request to erase.
          data.push_back(kDelete);
        }
        // Every other command (NOP, go-ahead, break, interrupt, ...) has nothing to do here.
        break;
      case Parse::kOption:
        answer(verb_, byte, reply);
        parse_ = Parse::kData;
        break;
      case Parse::kSubnegotiation:
        // The contents of a subnegotiation are dropped; only a 255 matters, as it may begin the
        // end mark.
        if (byte == kIac) parse_ = Parse::kSubnegotiationCommand;
        break;
      case Parse::kSubnegotiationCommand:
        // Only 255 240 ends the block. A doubled 255 inside it leads back to skipping, so a 240
        // after that pair is still content.
        parse_ = byte == kSubnegotiationEnd ? Parse::kData : Parse::kSubnegotiation;
        break;
    }
  }
}

std::string TelnetProtocol::escape(const char* bytes, std::size_t count) {
  std::string out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(bytes[i]);
    if (static_cast<unsigned char>(bytes[i]) == kIac) out.push_back(static_cast<char>(kIac));
  }
  return out;
}

}  // namespace keldrun::tools::host
