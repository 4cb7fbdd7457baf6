#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "GameRun.h"
#include "support/CalmCrowd.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

// Levels played by the program itself with a gun chosen in a save written by
// `freezeshot prefs`, judged by the trace: the calm crowd of seed 7 leaves the
// course and the boss comes out at about 50 s and escapes at about 71 s
// unless the saved secondary gun brings it down.
using testing_support::kCalmCrowd;

struct Trace {
    int exitCode = -1;
    std::string err;
    std::vector<json> events;

    // Game times of the events that carry every key and value of `match`.
    std::vector<double> Times(const json& match) const {
        std::vector<double> times;
        for (const json& e : events) {
            bool all = true;
            for (const auto& [key, value] : match.items()) {
                all = all && e.contains(key) && e[key] == value;
            }
            if (all) {
                times.push_back(e["t"].get<double>());
            }
        }
        return times;
    }
    double First(const json& match) const {
        const std::vector<double> times = Times(match);
        return times.empty() ? -1.0 : times.front();
    }
};

class GunLevels : public ::testing::Test {
protected:
    // A save holding the two gun choices, made the way a player's tools would.
    std::string Save(const std::string& mainGun, const std::string& secondaryGun) {
        const std::string prefs = (dir.Path() / "save.db").string();
        for (const auto& [key, value] :
             {std::pair{"currentMainGun", mainGun}, {"currentSecondaryGun", secondaryGun}}) {
            const auto set = testing_support::RunProgram(
                FREEZESHOT_EXE, {"prefs", "--prefs", prefs, "set", key, "string", value});
            EXPECT_EQ(set.exitCode, 0) << set.err;
        }
        return prefs;
    }

    Trace Play(const std::string& prefs, const std::string& script, double seconds) {
        const auto scriptFile = dir.Write("script.jsonl", script);
        std::vector<std::string> args = {"sim",
                                         "--start-scene",
                                         "1",
                                         "--seed",
                                         "7",
                                         "--seconds",
                                         std::to_string(seconds),
                                         "--prefs",
                                         prefs,
                                         "--assets",
                                         scene_test::AssetsDir().string(),
                                         "--script",
                                         scriptFile.string(),
                                         "--trace",
                                         "-",
                                         "--log-level",
                                         "off"};
        args.insert(args.end(), kCalmCrowd.begin(), kCalmCrowd.end());
        const auto result = testing_support::RunProgram(FREEZESHOT_EXE, args);
        Trace trace;
        trace.exitCode = result.exitCode;
        trace.err = result.err;
        std::istringstream lines(result.out);
        for (std::string line; std::getline(lines, line);) {
            trace.events.push_back(json::parse(line));
        }
        return trace;
    }

    testing_support::TempDir dir;
};

std::string Line(double t, const std::string& rest) {
    std::ostringstream line;
    line << "{\"t\":" << t << "," << rest << "}\n";
    return line.str();
}
const std::string kStart = Line(1, "\"op\":\"tap\",\"widget\":\"StartBtn\"");
std::string AimAtBoss(double t) {
    return Line(t, "\"op\":\"aim\",\"target\":\"OldMan 1\"");
}
std::string Release(double t) {
    return Line(t, "\"op\":\"release\"");
}

// How the gun is fired at the boss, and the sound it fires with. A tap gun
// gets exactly the hits the boss's 100 health takes at its damage, one tap
// every `every` seconds; a rapid-fire gun is held on the boss until
// `lastAim` and let go at `release`. The script must end with the boss: the
// view cannot be brought onto it once the level is over.
struct GunCase {
    const char* name;
    const char* shotSound;
    int taps = 0;
    double every = 0.0;
    double lastAim = 0.0;
    double release = 0.0;
};

void PrintTo(const GunCase& gun, std::ostream* out) {
    *out << gun.name;
}

GunCase Tapped(const char* name, const char* sound, int taps, double every) {
    return GunCase{name, sound, taps, every, 0.0, 0.0};
}
GunCase Held(const char* name, double lastAim, double release) {
    return GunCase{name, "MachinegunMid", 0, 0.0, lastAim, release};
}

class EveryGun : public GunLevels, public ::testing::WithParamInterface<GunCase> {};

TEST_P(EveryGun, ASavedSecondaryGunBringsTheBossDownAndWinsTheLevel) {
    const GunCase& gun = GetParam();
    std::string script = kStart;
    for (int i = 0; i < gun.taps; ++i) {
        const double t = 46.5 + gun.every * i;
        script += AimAtBoss(t) + Release(t + 0.15);
    }
    if (gun.taps == 0) {
        for (double t = 46.5; t <= gun.lastAim + 1e-6; t += 0.5) {
            script += AimAtBoss(t);
        }
        script += Release(gun.release);
    }
    const std::string mainGun = std::string(gun.name) == "Classic" ? "Punisher" : "Classic";
    const Trace run = Play(Save(mainGun, gun.name), script, 63.0);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.First({{"k", "log"}, {"text", std::string("Error Loading Secondary Gun [") + gun.name + "]"}}),
        -1.0);
    EXPECT_EQ(run.First({{"k", "log"}, {"text", "Error setting gun scopes"}}), -1.0);
    const double boss = run.First({{"k", "ui"}, {"op", "ClosePlayerCountText"}});
    ASSERT_GE(boss, 0.0) << "the boss phase never began";
    const double fired = run.First({{"k", "sound"}, {"op", "play"}, {"name", gun.shotSound}});
    EXPECT_GT(fired, boss) << "the boss was not fought with " << gun.name;
    const double won = run.First({{"k", "ui"}, {"op", "OpenWinUI"}});
    EXPECT_GT(won, fired) << gun.name << " did not bring the boss down";
    EXPECT_EQ(run.First({{"k", "ui"}, {"op", "OpenFailUI"}}), -1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, EveryGun,
    ::testing::Values(Tapped("Classic", "Sniper", 4, 2.3),
                      Tapped("Classic Russian", "ClassicRussian", 3, 2.3),
                      Tapped("Serial Nightmare", "SerialNightmare", 10, 1.6),
                      Tapped("Serial Killer", "SerialKiller", 7, 1.6), Tapped("Punisher", "Punisher", 2, 2.3),
                      Tapped("Headbanger", "Headbanger", 3, 1.0), Held("Little Guy", 52.0, 53.0),
                      Tapped("Demolisher", "Boomstick", 2, 2.3), Held("Wildfire", 53.0, 54.0),
                      Held("Ray Driver", 52.0, 53.0), Tapped("Boomstick", "Boomstick", 2, 2.3),
                      Held("Hanos Killer", 52.0, 53.0)),
    [](const auto& info) {
        std::string name = info.param.name;
        std::erase(name, ' ');
        return name;
    });

TEST_F(GunLevels, TheLauncherRunsOutARocketAtTheSkyFliesOffAndAReleaseThenDoesNothing) {
    // The main gun is the launcher: three releases at the sky over the
    // course launch three of its four rockets... and the fourth and fifth
    // find the launcher empty.
    std::string script = kStart;
    // Look well above the horizon first.
    script += Line(7.0, "\"op\":\"press\",\"x\":0.5,\"y\":0.3") +
              Line(7.1, "\"op\":\"move\",\"x\":0.5,\"y\":0.05") + Release(7.2);
    for (int i = 0; i < 5; ++i) {
        const double t = 8.0 + 2.0 * i;
        script += Line(t, "\"op\":\"press\",\"x\":0.5,\"y\":0.6") + Release(t + 0.3);
    }
    const Trace run = Play(Save("Boomstick", "Classic"), script, 26.0);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Times({{"k", "sound"}, {"op", "play"}, {"name", "Boomstick"}}).size(), 4u);
    EXPECT_EQ(run.Times({{"k", "log"}, {"text", "Hit nothing"}}).size(), 4u);
    // Nothing it launched touched anybody: no explosion, nobody down.
    EXPECT_EQ(run.First({{"k", "sound"}, {"op", "play"}, {"name", "Explosion"}}), -1.0);
    EXPECT_EQ(run.First({{"k", "npc"}, {"event", "dead"}}), -1.0);
    // The last release found the launcher empty: no shot after the fourth.
    const std::vector<double> shots = run.Times({{"k", "prefs"}, {"key", "shotsFired"}});
    ASSERT_FALSE(shots.empty());
    EXPECT_LT(shots.back(), 15.0);
}

TEST_F(GunLevels, ARapidFireGunIsSilentThroughItsSpinUpThenFiresEveryIntervalUntilTheRelease) {
    // Little Guy in hand on the boss: a short hold, a pause, then a long one.
    std::string script = kStart;
    for (double t = 51.0; t < 53.6; t += 0.5) {
        script += AimAtBoss(t);
    }
    script += Release(54.0);
    for (double t = 55.0; t < 62.0; t += 0.5) {
        script += AimAtBoss(t);
    }
    script += Release(62.0);
    const Trace run = Play(Save("Classic", "Little Guy"), script, 64.0);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<double> starts =
        run.Times({{"k", "sound"}, {"op", "play"}, {"name", "MachinegunStart"}});
    ASSERT_GE(starts.size(), 1u);
    const std::vector<double> shots = run.Times({{"k", "prefs"}, {"key", "shotsFired"}});
    ASSERT_GE(shots.size(), 3u);
    // The first spin-up (shorter by one interval, 0.1 s) fires nothing.
    EXPECT_GE(shots[1] - starts[0], 1.4 - 1e-3);
    // One shot an interval: 0.1 s, rounded up to whole frames of 1/60 s.
    for (size_t i = 2; i < shots.size() && shots[i] < 54.0; ++i) {
        EXPECT_NEAR(shots[i] - shots[i - 1], 0.1, 1.0 / 60.0 + 1e-3) << i;
    }
    // The release stops the firing sound and the shots.
    const double stop = run.First({{"k", "sound"}, {"op", "stop"}, {"name", "MachinegunMid"}});
    EXPECT_NEAR(stop, 54.0, 0.05);
    for (double t : shots) {
        EXPECT_FALSE(t > 54.05 && t < 56.5) << "a shot at " << t << " while released or spinning up again";
    }
}

TEST_F(GunLevels, APressThatStartsOnTheGunSwitchButtonNeverFires) {
    // A rapid-fire main gun; the press lands on the switch button and is held
    // well past a spin-up.
    std::string script = kStart;
    script += Line(8.0, "\"op\":\"press\",\"x\":0.777,\"y\":0.2") + Release(11.0);
    const Trace run = Play(Save("Little Guy", "Classic"), script, 12.0);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.First({{"k", "sound"}, {"op", "play"}, {"name", "MachinegunStart"}}), -1.0);
    EXPECT_EQ(run.Times({{"k", "prefs"}, {"key", "shotsFired"}}).size(), 1u);  // the initial 0
    // It was the switch: the release put the secondary gun in hand.
    EXPECT_GT(run.First({{"k", "ui"}, {"op", "OpenPrimaryGunSwitchButton"}}), 10.9);
}

}  // namespace
