/*
 * Gives the shared contestant steps their race-level answers: which manager to report to, where to
 * run, and where kills and head shots are counted. The manager is held from JoinRace on, while the
 * statistics are looked up at each count.
 */
#include "contestants/NpcController.h"

#include "level/GeneralManager.h"
#include "level/MapInfo.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "progression/PlayerPrefManager.h"

namespace game {

void NpcController::DescribeFields(platform::FieldVisitor& fields) {
    ContestantBase::DescribeFields(fields);
}

GeneralManager* NpcController::LevelManager() const {
    return _generalManager.Get();
}

void NpcController::JoinRace() {
    // LevelManager() reads this reference, so it answers null until this line has run.
    _generalManager = GeneralManager::Instance.Get();
    ContestantOf::JoinRace();
}

void NpcController::ChooseTargets(platform::Vec3& finish, platform::Vec3& escape) {
    // Off any map a contestant has nowhere to go: it stays where it stands.
    const platform::Vec3 here = GetTransform().Position();
    MapInfo* map = GetGameObject().GetComponentInParent<MapInfo>();
    // Each target falls back by itself: with a finish but no escape point, only the escape becomes
    // the current position.
    const platform::Transform* finishPoint = map != nullptr ? map->GetRandomFinishDestination() : nullptr;
    finish = finishPoint != nullptr ? finishPoint->Position() : here;
    const platform::Transform* escapePoint = map != nullptr ? map->GetRandomEscapeDestination() : nullptr;
    escape = escapePoint != nullptr ? escapePoint->Position() : here;
}

void NpcController::CountKill() {
    // Without a statistics object the kill goes uncounted and nothing else changes.
    if (PlayerPrefManager* prefs = PlayerPrefManager::Instance.Get()) {
        prefs->Killed();
    }
}

void NpcController::CountHeadshot() {
    if (PlayerPrefManager* prefs = PlayerPrefManager::Instance.Get()) {
        prefs->Headshot();
    }
}

}  // namespace game
