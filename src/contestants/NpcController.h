#pragma once

#include "contestants/ContestantBase.h"

namespace game {

class GeneralManager;

// A contestant of the race: reports to the level manager, runs for a finish
// or an escape destination of the map it stands on, and counts kills and head
// shots in the saved statistics. The shared steps are in ContestantBase.
//
// Other code drives it through SetRunning(bool) and NpcFailForAll() (the
// level manager), TakeHit() and TurnOffHead(sniperPos) (hit resolution and the
// projectiles).
class NpcController final : public ContestantBase {
public:
    FREEZESHOT_COMPONENT(NpcController)

    void DescribeFields(platform::FieldVisitor& fields) override;

protected:
    void JoinRace() override;
    void LeaveRace() override;
    void ReportFailed() override;
    void ReportEscaped() override;
    void ReportLeft() override;
    void ReportCorrectKill() override;
    void ReportWrongKill() override;
    void ReportCountChanged() override;
    void ChooseTargets(platform::Vec3& finish, platform::Vec3& escape) override;
    void CountKill() override;
    void CountHeadshot() override;

private:
    platform::Ref<GeneralManager> _generalManager;
};

}  // namespace game
