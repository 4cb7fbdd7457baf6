/*
 * Passes on what happens to a contestant to its level manager. ContestantBase calls these hooks as
 * the contestant starts, fails, finishes or dies, and each one asks the twin for its manager at
 * that moment, so nothing is cached here.
 */
#include "contestants/ContestantOf.h"

#include <algorithm>

#include "contestants/NpcController.h"
#include "contestants/NpcTutorial.h"
#include "level/GameManagerTutorial.h"
#include "level/GeneralManager.h"

namespace game {

template <class Self, class Manager>
void ContestantOf<Self, Manager>::JoinRace() {
    if (Manager* manager = LevelManager()) {
        // The downcast holds because each twin derives from the ContestantOf that names it as
        // Self.
        manager->playerList.emplace_back(static_cast<Self*>(this));
    }
}

template <class Self, class Manager>
void ContestantOf<Self, Manager>::LeaveRace() {
    if (Manager* manager = LevelManager()) {
        const Self* self = static_cast<Self*>(this);
        // Matches by identity; a contestant no longer in the list is simply not found.
        std::erase_if(manager->playerList, [self](const auto& ref) { return ref == self; });
    }
}

template <class Self, class Manager>
void ContestantOf<Self, Manager>::ReportFailed(bool again) {
    if (Manager* manager = LevelManager()) {
        // The sense flips: a first failure (again false) passes true, a repeated one passes false.
        manager->IncrementNumberOfFailed(!again);
    }
}

template <class Self, class Manager>
void ContestantOf<Self, Manager>::ReportEscaped() {
    if (Manager* manager = LevelManager()) {
        manager->PlayerEscaped();
    }
}

template <class Self, class Manager>
void ContestantOf<Self, Manager>::ReportLeft() {
    if (Manager* manager = LevelManager()) {
        manager->PlayerLeftDecrement();
    }
}

template <class Self, class Manager>
void ContestantOf<Self, Manager>::ReportCorrectKill() {
    if (Manager* manager = LevelManager()) {
        manager->KillFailedPlayer();
    }
}

template <class Self, class Manager>
void ContestantOf<Self, Manager>::ReportWrongKill() {
    if (Manager* manager = LevelManager()) {
        manager->LevelFailed();
    }
}

template <class Self, class Manager>
void ContestantOf<Self, Manager>::ReportCountChanged() {
    if (Manager* manager = LevelManager()) {
        manager->UpdatePlayerCountText();
    }
}

// The member bodies are visible only in this source file, so a twin without its own instantiation
// here would not link.
template class ContestantOf<NpcController, GeneralManager>;
template class ContestantOf<NpcTutorial, GameManagerTutorial>;

}  // namespace game
