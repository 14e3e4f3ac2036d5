// The switch to a new generation: the generation it makes live never carries a tag the lock
// file remembers, whatever identity the file system gave its directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/directory_generation.h"
#include "platform/file.h"

namespace keldrun::platform {
namespace {

TEST(GenerationSwitch, TheNewGenerationsTagIsNoneTheLockFileRemembers) {
  char pattern[] = "/tmp/kd-generation-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  const std::string dir = root + "/db";
  std::filesystem::create_directory(dir);
  std::filesystem::create_directory(dir + ".keldrun-staging");
  std::ofstream(dir + ".keldrun-staging/tarvo1.dat") << "new\n";
  // The staging directory's tag as it stands, remembered as if a removed generation had had
  // it (a file system handing a removed directory's identity to a new one).
  const uint16_t staged = directory_tag((dir + ".keldrun-staging/").c_str(), Generation::kLive);
  ASSERT_NE(staged, 0);
  const unsigned char remembered[2] = {static_cast<unsigned char>(staged & 0xFF),
                                       static_cast<unsigned char>(staged >> 8)};
  std::ofstream(dir + ".keldrun-lock", std::ios::binary)
      .write(reinterpret_cast<const char*>(remembered), 2);

  std::string error;
  std::string warning;
  ASSERT_TRUE(switch_to_staging(dir, error, warning)) << error;
  EXPECT_EQ(warning, "");
  const uint16_t live = directory_tag((dir + "/").c_str(), Generation::kLive);
  EXPECT_NE(live, 0);
  EXPECT_NE(live, staged);
  std::ifstream in(dir + "/tarvo1.dat");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "new");
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace keldrun::platform
