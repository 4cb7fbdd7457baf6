/*
 * Connects the shared contestant steps to the main game: race events go to GeneralManager, kill
 * and headshot statistics to PlayerPrefManager, and destinations come from the MapInfo above the
 * contestant. JoinRace takes the manager once, and the later reports use that reference; if it is
 * empty they do nothing.
 */
#include "contestants/NpcController.h"

#include <algorithm>

#include "level/GeneralManager.h"
#include "level/MapInfo.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "progression/PlayerPrefManager.h"

namespace game {

void NpcController::DescribeFields(platform::FieldVisitor& fields) {
    ContestantBase::DescribeFields(fields);
}

void NpcController::JoinRace() {
    _generalManager = GeneralManager::Instance.Get();
    if (GeneralManager* manager = _generalManager.Get()) {
        // The list holds a reference to this contestant until LeaveRace takes it out, on an escape
        // or a death. One that finishes stays listed.
        manager->playerList.emplace_back(this);
    }
}

void NpcController::LeaveRace() {
    if (GeneralManager* manager = _generalManager.Get()) {
        auto& list = manager->playerList;
        // Matches by identity and removes every entry for this contestant; if it is not listed,
        // nothing changes.
        list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& ref) { return ref == this; }),
                   list.end());
    }
}

void NpcController::ReportFailed() {
    if (GeneralManager* manager = _generalManager.Get()) {
        manager->IncrementNumberOfFailed();
    }
}

void NpcController::ReportEscaped() {
    if (GeneralManager* manager = _generalManager.Get()) {
        manager->PlayerEscaped();
    }
}

void NpcController::ReportLeft() {
    if (GeneralManager* manager = _generalManager.Get()) {
        manager->PlayerLeftDecrement();
    }
}

void NpcController::ReportCorrectKill() {
    if (GeneralManager* manager = _generalManager.Get()) {
        manager->KillFailedPlayer();
    }
}

void NpcController::ReportWrongKill() {
    if (GeneralManager* manager = _generalManager.Get()) {
        manager->LevelFailed();
    }
}

void NpcController::ReportCountChanged() {
    if (GeneralManager* manager = _generalManager.Get()) {
        manager->UpdatePlayerCountText();
    }
}

// The two points are drawn separately, and each falls back to the current position on its own. A
// map that offers a finish point but no escape point still gives a real finish target, while the
// escape target is where the contestant stands.
void NpcController::ChooseTargets(platform::Vec3& finish, platform::Vec3& escape) {
    // Off any map a contestant has nowhere to go: it stays where it stands.
    const platform::Vec3 here = GetTransform().Position();
    MapInfo* map = GetGameObject().GetComponentInParent<MapInfo>();
    const platform::Transform* finishPoint = map != nullptr ? map->GetRandomFinishDestination() : nullptr;
    finish = finishPoint != nullptr ? finishPoint->Position() : here;
    const platform::Transform* escapePoint = map != nullptr ? map->GetRandomEscapeDestination() : nullptr;
    escape = escapePoint != nullptr ? escapePoint->Position() : here;
}

// Called for the first hit only and before the kill is judged, so wrong kills add to this
// statistic too.
void NpcController::CountKill() {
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
