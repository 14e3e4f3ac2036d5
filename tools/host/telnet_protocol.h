// SPDX-License-Identifier: MIT
// The telnet protocol on the caller's connection: the host will echo and suppress go-ahead
// (so the client sends each key as it is typed and shows only what the host echoes), takes
// the protocol's commands out of the input, answers option requests, and doubles a 255 byte
// on output.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace keldrun::tools::host {

class TelnetProtocol {
 public:
  // What the host sends first on a telnet connection: WILL ECHO, WILL SUPPRESS-GO-AHEAD and
  // DO SUPPRESS-GO-AHEAD. The options offered are then awaiting the client's answer.
  std::string opening_offer();

  // Takes bytes from the connection: the caller's data goes to `data` (a doubled 255 as one
  // 255 byte, an Erase Character command as a DEL byte), answers to option requests to
  // `reply`.
  void take(const char* bytes, std::size_t count, std::string& data, std::string& reply);

  // True once the other end has sent a telnet command: a telnet client is on the line.
  bool peer_speaks_telnet() const { return peer_speaks_telnet_; }

  // `bytes` with every 255 byte doubled, as telnet data carries it.
  static std::string escape(const char* bytes, std::size_t count);

 private:
  enum class Parse { kData, kCommand, kOption, kSubnegotiation, kSubnegotiationCommand };
  void answer(unsigned char verb, unsigned char option, std::string& reply);

  Parse parse_ = Parse::kData;
  unsigned char verb_ = 0;
  bool peer_speaks_telnet_ = false;
  // Per option: enabled on this side (we echo, we suppress go-ahead), enabled on the
  // client's side, and a request of ours awaiting its answer.
  std::array<bool, 256> ours_enabled_{};
  std::array<bool, 256> ours_asked_{};
  std::array<bool, 256> theirs_enabled_{};
  std::array<bool, 256> theirs_asked_{};
};

}  // namespace keldrun::tools::host
