#pragma once

#include "contestants/ContestantOf.h"

namespace game {

class GeneralManager;
class NpcController;

// A contestant of the race: reports to the level manager, runs for a finish
// or an escape destination of the map it stands on, and counts kills and head
// shots in the saved statistics. The shared steps are in ContestantBase, the
// reports in ContestantOf.
//
// Other code drives it through SetRunning(bool) and NpcFailForAll() (the
// level manager), TakeHit() and TurnOffHead(sniperPos) (hit resolution and the
// projectiles).
class NpcController final : public ContestantOf<NpcController, GeneralManager> {
public:
    FREEZESHOT_COMPONENT(NpcController)

    void DescribeFields(platform::FieldVisitor& fields) override;

protected:
    GeneralManager* LevelManager() const override;
    // Takes the level manager's Instance before entering its list.
    void JoinRace() override;
    void ChooseTargets(platform::Vec3& finish, platform::Vec3& escape) override;
    void CountKill() override;
    void CountHeadshot() override;

private:
    platform::Ref<GeneralManager> _generalManager;
};

}  // namespace game
