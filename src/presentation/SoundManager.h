#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "presentation/Sound.h"

namespace game {

// Plays the game's sounds by name. Each entry of the bank has exactly one
// audio source (made on creation), so playing a sound that is already
// playing restarts it: two copies never overlap. Names are compared exactly;
// when two entries share a name only the first is ever addressed, and a name
// no entry has is ignored without a word.
//
// The first live manager is Instance; a second one removes its whole object
// (its sources too) and leaves the first one's sources alone.
//
// In data the bank is described as parallel lists, one per entry field:
// "sounds.name", "sounds.Clip", "sounds.Volume", "sounds.Pitch" and
// "sounds.loop" (0 or 1). The name list sets the number of entries; a value
// missing from a shorter list takes the entry's default.
class SoundManager : public platform::Component {
public:
    FREEZESHOT_COMPONENT(SoundManager)

    static inline platform::Ref<SoundManager> Instance;

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;

    void Play(const std::string& clipName);
    void Stop(const std::string& clipName);
    void SetVolume(const std::string& clipName, float volume);
    void StopAll();

    std::vector<Sound> sounds;

private:
    Sound* Find(const std::string& clipName);
};

}  // namespace game
