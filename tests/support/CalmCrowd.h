#pragma once

#include <string>
#include <vector>

namespace testing_support {

// `--set` values under which no contestant fails and no red light is an
// all-fail one, so the crowd finishes and the boss comes out (a late-mistake
// chance of 0 would still let a draw of 0 make one move late).
inline const std::vector<std::string> kCalmCrowd = {"--set", "NpcController.stopFailChance=0",
                                                    "--set", "NpcController.lateStopFailChance=-1",
                                                    "--set", "GeneralManager.allFailChance=-1"};

}  // namespace testing_support
