#pragma once

namespace game {

// Registers every component type of the game with the registry, so the
// scene, map and template files can name them. Each subsystem keeps its own
// list (RegisterLevelComponents in level/, and so on); this calls them all.
void RegisterGameComponents();

void RegisterLevelComponents();
void RegisterContestantComponents();
void RegisterWeaponComponents();
void RegisterProgressionComponents();
void RegisterPresentationComponents();
void RegisterServiceComponents();

}  // namespace game
