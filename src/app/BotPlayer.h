#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ScriptPlayer.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/trace/Trace.h"
#include "weapons/MouseLook.h"

namespace platform {
class Camera;
class GameObject;
}  // namespace platform

namespace app {

// How well the bot plays, from 0 (a distracted beginner) to 1 (instant and
// true). Everything a lower skill adds is drawn from the bot's own random
// source, so a seed and a skill always play the same game.
struct BotSkill {
    double skill = 1.0;

    // From a contestant's marking to the bot starting to turn toward it.
    double ReactionSeconds() const { return 0.1 + (1.0 - skill) * 1.4; }
    // How long the view rests on the aim point before the release.
    double SettleSeconds() const { return 0.05 + (1.0 - skill) * 0.5; }
    // Largest distance (world units) of the aim point from the target's
    // middle; like the wrong choices below it grows with the square of the
    // want of skill, so a fair player (0.5) errs now and then, not always.
    float AimErrorUnits() const { return static_cast<float>(Want() * 0.6); }
    // Chance that a choice of target picks a contestant who did nothing wrong.
    double WrongChoiceChance() const { return Want() * 0.12; }
    // Chance that a shot is let go without looking for a runner in the way.
    double CarelessChance() const { return Want() * 0.5; }
    double Want() const { return (1.0 - skill) * (1.0 - skill); }
};

// One level as the bot saw it through: where and with what it was played,
// and how it ended.
struct BotLevelRecord {
    int map = -1;
    int level = 0;  // the saved level number it was played as
    std::string mainGun;
    std::string secondaryGun;
    bool passed = false;
    // "" (passed), "wrong shot", "escapes", "boss escaped", "stuck"
    std::string reason;
    double seconds = 0.0;  // game time from the start of play to the end
    int escapes = 0;
    int mistakes = 0;  // runners killed who did nothing wrong
    int shots = 0;
    bool bossReached = false;
    double bossSeconds = 0.0;  // from the boss's arrival to the end of the level
    // What the balance report explains the result by. The red light (from 1)
    // at which the level warned that everyone would be marked; 0 if none.
    int allFailRed = 0;
    int kills = 0;                 // marked runners shot dead
    double lastKillSeconds = 0.0;  // from the start of play to the last of them
    int reds = 0;                  // red lights shown
    // Runners marked, and runners who escaped, during each red light and the
    // green after it: [n] for the n-th red, [0] before the first.
    std::vector<int> markedByRed;
    std::vector<int> escapedByRed;
};

// Plays the game as a player does, through the pointer only: presses,
// drags steered toward the target it chose (as the script's aim does),
// releases, and taps on the buttons of the screens between levels. It sees
// what a player sees: who is marked, where the boss is, which buttons show.
// It never calls the game to kill or to win.
class BotPlayer : public platform::EngineSystem {
public:
    // `onLevel` hears each level once it is over.
    BotPlayer(BotSkill skill, std::uint64_t seed, ScriptHooks hooks,
              std::function<void(const BotLevelRecord&)> onLevel);

    int Order() const override { return -10; }
    void BeginFrame(platform::Engine& engine) override;
    void SceneLoaded(platform::Scene& scene) override;

    // Fed from the engine's trace: the outcome, the escapes and the fail reason.
    void Hear(const platform::TraceEvent& event);

    // True once no level has ended for a long while (the bot is stuck in a
    // screen it cannot leave); the run gives up on it.
    bool Stuck(platform::Engine& engine) const;
    // The level under way (or the one a screen would not let begin), closed as stuck.
    void CloseStuckLevel(platform::Engine& engine);

    // After a pass, the count of fails in a row on the current map: two and
    // the bot skips the map, as a player who is stuck would.
    static constexpr int kFailsBeforeSkip = 2;
    static constexpr double kStuckSeconds = 300.0;

private:
    void PlayLevel(platform::Engine& engine);
    void UseScreens(platform::Engine& engine);
    platform::GameObject* ChooseTarget(platform::Engine& engine);
    bool SwitchGunIfWise(platform::Engine& engine);
    void Aim(platform::Engine& engine, platform::GameObject& target);
    bool Tap(platform::Engine& engine, const std::string& widget);
    // Whether the widget of that name (one of a kind in its scene) is on show.
    bool Shown(platform::Engine& engine, const std::string& name);
    void Release(platform::Engine& engine);
    // The aim point's move ahead of a moving target for the gun in hand (a
    // rocket's flight); the target's motion is followed frame by frame.
    platform::Vec3 Lead(platform::Engine& engine, const platform::GameObject& target,
                        const platform::Vec3& middle);
    // A rapid-fire gun's step: the finger held across targets.
    void Sweep(platform::Engine& engine, const game::MouseLook& look, const game::MouseLook::AimStep& step,
               const platform::Vec3& aimPoint, bool innocentInView);
    bool InnocentAfterStep(platform::Engine& engine, const game::MouseLook& look,
                           const game::MouseLook::AimStep& step, const platform::Vec3& aimPoint);
    platform::Camera* MainCamera(platform::Engine& engine);
    void BeginLevel(platform::Engine& engine);
    void CloseLevel();
    platform::Vec3 DrawAimError();

    BotSkill _skill;
    platform::Random _random;
    ScriptHooks _hooks;
    std::function<void(const BotLevelRecord&)> _onLevel;

    // Play
    std::map<platform::Handle, double> _markedSince;  // when each marked contestant was first seen
    std::set<std::string> _markedNames;               // every runner marked in this level
    std::optional<std::int64_t> _shotsFired;          // the saved count, as last seen
    double _pressedAt = 0.0;
    platform::Handle _target;
    platform::Vec3 _aimError{0.0f};
    bool _careless = false;
    double _settledSince = -1.0;
    std::size_t _partIndex = 0;  // of the target's solid parts
    double _blockedSince = -1.0;
    double _aimStarted = 0.0;
    bool _releaseNext = false;  // a tap lifts its finger the frame after
    // The target's motion as seen.
    platform::Handle _tracked;
    platform::Vec3 _trackedPosition{0.0f};
    double _trackedAt = 0.0;
    platform::Vec3 _velocity{0.0f};
    bool _velocitySeen = false;
    platform::Handle _camera;  // the scene's main camera, once found

    // Screens
    std::map<std::string, platform::Handle> _widgets;  // found in the scene under way
    std::string _seenWidget;
    double _seenSince = 0.0;
    bool _sceneLoaded = false;
    std::map<std::string, int> _tapsOnScreen;  // taps on each button since the last load
    int _failsInARow = 0;

    // The level under way
    std::optional<BotLevelRecord> _level;
    double _levelStart = 0.0;
    double _bossStart = -1.0;
    double _lastProgress = 0.0;  // game time of the last level start or end
    // Its end is seen; the record waits for the fail screen's reason.
    std::optional<BotLevelRecord> _closing;
    double _closingDeadline = 0.0;
};

}  // namespace app
