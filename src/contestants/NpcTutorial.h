#pragma once

#include "contestants/ContestantOf.h"

namespace game {

class GameManagerTutorial;
class NpcTutorial;

// A contestant of the tutorial level. It runs, stops, fails and dies as the
// race's contestant does (the shared steps are in ContestantBase, the reports
// in ContestantOf) and differs
// only here: it reports to the tutorial's level manager set on it in the
// scene, runs for two destinations of its own instead of the map's lists,
// counts no kills or head shots in the saved statistics, writes "GOD MODE" to
// the log when a red light finds it near the finish line, a head shot
// removes the first collider found on its head, and shot while marked it
// tells the manager that the player has learnt the lesson.
class NpcTutorial final : public ContestantOf<NpcTutorial, GameManagerTutorial> {
public:
    FREEZESHOT_COMPONENT(NpcTutorial)

    // Set in the scene: their positions become the finish and the escape target.
    platform::Ref<platform::GameObject> destination;
    platform::Ref<platform::GameObject> backDestination;
    platform::Ref<GameManagerTutorial> _gameManagerTutorial;

    void DescribeFields(platform::FieldVisitor& fields) override;

protected:
    GameManagerTutorial* LevelManager() const override;
    void ChooseTargets(platform::Vec3& finish, platform::Vec3& escape) override;
    void OnSafeStop() override;
    platform::Collider* HeadColliderToRemove() const override;
    void ReportCorrectKill() override;
};

}  // namespace game
