// SPDX-License-Identifier: MIT
// The tools' progress bar: what it draws on standard error, and that it draws nothing when the
// command line turned it off.
#include <gtest/gtest.h>

#include <string>

#include "cli/progress_bar.h"

namespace keldrun::tools::cli {
namespace {

std::string bar(int filled) {
  return std::string(static_cast<std::size_t>(filled), '#') + std::string(40u - filled, '.');
}

TEST(ProgressBar, RedrawsWhenThePercentageChangesAndClearsAtTheEnd) {
  ::testing::internal::CaptureStderr();
  ProgressBar progress(true);
  progress.step("writing", 200);
  progress.update(1);    // still 0%: not drawn again
  progress.update(100);  // 50%
  progress.update(300);  // past the total: 100%
  progress.step("a-name-longer-than-twenty-four", 0);
  progress.finish();
  const std::string drawn = ::testing::internal::GetCapturedStderr();
  const std::string expected = "\rwriting    [" + bar(0) + "]   0%" +  //
                               "\rwriting    [" + bar(20) + "]  50%" + "\rwriting    [" + bar(40) +
                               "] 100%" + "\ra-name-longer-than-twent [" + bar(40) + "] 100%" +
                               "\r" + std::string(72, ' ') + "\r";
  EXPECT_EQ(drawn, expected);
}

TEST(ProgressBar, DrawsNothingWhenNotShown) {
  ::testing::internal::CaptureStderr();
  ProgressBar progress(false);
  progress.step("reading", 10);
  progress.update(5);
  progress.finish();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace keldrun::tools::cli
