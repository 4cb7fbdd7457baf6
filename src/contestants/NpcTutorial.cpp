/*
 * Gives the shared contestant steps their tutorial answers, taken from references set in the scene
 * instead of from a global instance or the map. A correct kill goes through the usual report first
 * and then also tells the tutorial's manager.
 */
#include "contestants/NpcTutorial.h"

#include "level/GameManagerTutorial.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"

namespace game {

void NpcTutorial::DescribeFields(platform::FieldVisitor& fields) {
    ContestantBase::DescribeFields(fields);
    fields.Field("destination", destination);
    fields.Field("backDestination", backDestination);
    fields.Field("_gameManagerTutorial", _gameManagerTutorial);
}

GameManagerTutorial* NpcTutorial::LevelManager() const {
    return _gameManagerTutorial.Get();
}

void NpcTutorial::ChooseTargets(platform::Vec3& finish, platform::Vec3& escape) {
    // A destination left unset keeps the contestant where it stands.
    const platform::Vec3 here = GetTransform().Position();
    const platform::GameObject* forward = destination.Get();
    const platform::GameObject* back = backDestination.Get();
    // Copies the position as it is now, so moving the destination object later does not change a
    // target already chosen.
    finish = forward != nullptr ? forward->GetTransform().Position() : here;
    escape = back != nullptr ? back->GetTransform().Position() : here;
}

void NpcTutorial::OnSafeStop() {
    GetLog().Info("GOD MODE");
}

platform::Collider* NpcTutorial::HeadColliderToRemove() const {
    platform::GameObject* head = playerHead.Get();
    // Null when the head is unset or carries no collider.
    return head != nullptr ? head->GetComponent<platform::Collider>() : nullptr;
}

void NpcTutorial::ReportCorrectKill() {
    ContestantOf::ReportCorrectKill();
    // With no manager set, only this extra message is dropped; the shared report has already run.
    if (GameManagerTutorial* manager = LevelManager()) {
        manager->MarkedRunnerShot();
    }
}

}  // namespace game
