// SPDX-License-Identifier: MIT
// The telnet protocol on the caller's connection: commands out of the data, each option
// request answered once, 255 doubled on output.
#include <gtest/gtest.h>

#include <string>

#include "host/telnet_protocol.h"

namespace keldrun {
namespace {

using tools::host::TelnetProtocol;

// Telnet bytes written out by hand.
const std::string IAC = "\xff";
const std::string WILL = "\xfb";
const std::string WONT = "\xfc";
const std::string DO = "\xfd";
const std::string DONT = "\xfe";
const std::string ECHO = "\x01";
const std::string SGA = "\x03";
const std::string TTYPE = "\x18";
const std::string NAWS = "\x1f";
const std::string LINEMODE = "\x22";

struct Taken {
  std::string data;
  std::string reply;
};

Taken take(TelnetProtocol& telnet, const std::string& bytes) {
  Taken taken;
  telnet.take(bytes.data(), bytes.size(), taken.data, taken.reply);
  return taken;
}

TEST(TelnetProtocol, OpeningOfferAndTheClientsAnswersNeedNoReply) {
  TelnetProtocol telnet;
  EXPECT_EQ(telnet.opening_offer(), IAC + WILL + ECHO + IAC + WILL + SGA + IAC + DO + SGA);
  EXPECT_FALSE(telnet.peer_speaks_telnet());
  // The client agrees to all three and asks for window size and terminal type on its own.
  Taken taken = take(telnet, IAC + DO + ECHO + IAC + DO + SGA + IAC + WILL + SGA + IAC + WILL +
                                 NAWS + IAC + WILL + TTYPE + "C\r");
  EXPECT_EQ(taken.data, "C\r");
  EXPECT_EQ(taken.reply, IAC + DONT + NAWS + IAC + DONT + TTYPE);
  EXPECT_TRUE(telnet.peer_speaks_telnet());
  // Asked again for what is in force: no answer, so no loop.
  EXPECT_EQ(take(telnet, IAC + DO + ECHO + IAC + WILL + SGA).reply, "");
}

TEST(TelnetProtocol, AClientThatAsksFirstIsAnswered) {
  // A telnet client in character mode behind a plain TCP relay asks first (socat).
  TelnetProtocol telnet;
  Taken taken = take(telnet, IAC + DO + SGA + IAC + DO + ECHO + "ab" + std::string("\r\0", 2));
  EXPECT_EQ(taken.reply, IAC + WILL + SGA + IAC + WILL + ECHO);
  EXPECT_EQ(taken.data, std::string("ab\r\0", 4));
  // Requests the host does not take on are refused once each.
  EXPECT_EQ(take(telnet, IAC + DO + LINEMODE).reply, IAC + WONT + LINEMODE);
  EXPECT_EQ(take(telnet, IAC + WILL + LINEMODE).reply, IAC + DONT + LINEMODE);
  EXPECT_EQ(take(telnet, IAC + WONT + LINEMODE).reply, "");
  // Turning echo off is agreed to; asking for it again turns it back on.
  EXPECT_EQ(take(telnet, IAC + DONT + ECHO).reply, IAC + WONT + ECHO);
  EXPECT_EQ(take(telnet, IAC + DO + ECHO).reply, IAC + WILL + ECHO);
}

TEST(TelnetProtocol, CommandsSplitAcrossReadsAndSubnegotiationLeaveOnlyData) {
  TelnetProtocol telnet;
  std::string stream = "W1" + IAC + "\xfa" + NAWS + std::string("\x00\x50\x00\x18", 4) + IAC +
                       "\xf0" + "A" + IAC + IAC + IAC + "\xf1" + "W" + IAC + "\xf7" + "\r";
  std::string data, reply;
  for (char byte : stream) telnet.take(&byte, 1, data, reply);  // one byte a read
  // A doubled 255 is one data byte, NOP is nothing, Erase Character is a DEL.
  EXPECT_EQ(data, "W1A\xffW\x7f\r");
  EXPECT_EQ(reply, "");
}

TEST(TelnetProtocol, OutputDoublesEvery255) {
  std::string out =
      "a\xff"
      "b\xff\xff";
  EXPECT_EQ(TelnetProtocol::escape(out.data(), out.size()),
            "a\xff\xff"
            "b\xff\xff\xff\xff");
}

}  // namespace
}  // namespace keldrun
