#include "presentation/SoundManager.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace game {

void SoundManager::DescribeFields(platform::FieldVisitor& fields) {
    // The field visitor knows no lists of records, so the bank travels as
    // one list per entry field. The visitor reads and writes values while it
    // visits, so copying out, visiting and copying back serves loading and
    // dumping alike.
    std::vector<std::string> names;
    std::vector<std::string> clips;
    std::vector<float> volumes;
    std::vector<float> pitches;
    std::vector<int> loops;
    for (const Sound& sound : sounds) {
        names.push_back(sound.name);
        clips.push_back(sound.Clip);
        volumes.push_back(sound.Volume);
        pitches.push_back(sound.Pitch);
        loops.push_back(sound.loop ? 1 : 0);
    }
    fields.Field("sounds.name", names);
    fields.Field("sounds.Clip", clips);
    fields.Field("sounds.Volume", volumes);
    fields.Field("sounds.Pitch", pitches);
    fields.Field("sounds.loop", loops);

    sounds.resize(names.size());
    const Sound defaults;
    for (size_t i = 0; i < sounds.size(); ++i) {
        Sound& sound = sounds[i];
        sound.name = names[i];
        sound.Clip = i < clips.size() ? clips[i] : defaults.Clip;
        sound.Volume = i < volumes.size() ? volumes[i] : defaults.Volume;
        sound.Pitch = i < pitches.size() ? pitches[i] : defaults.Pitch;
        sound.loop = i < loops.size() ? loops[i] != 0 : defaults.loop;
    }
}

void SoundManager::Awake() {
    if (!platform::ClaimInstance(Instance, this)) {
        GetScene().Destroy(&GetGameObject());
        return;
    }
    for (Sound& sound : sounds) {
        // Each source sits on a child object named after its entry: a source
        // traces under its object's name, so the trace says "Light", not the
        // manager's name, and the children end with the manager's object.
        platform::GameObject* holder = GetScene().CreateObject(sound.name, &GetGameObject());
        auto* source = holder->AddComponent<platform::AudioSource>();
        source->SetClip(sound.Clip);
        // Volume changes are traced; the source starts at full volume, so
        // only an entry that wants another one shows up in the trace.
        if (source->Volume() != sound.Volume) {
            source->SetVolume(sound.Volume);
        }
        source->SetPitch(sound.Pitch);
        source->SetLoop(sound.loop);
        sound.source = source;
    }
}

Sound* SoundManager::Find(const std::string& clipName) {
    const auto found = std::find_if(sounds.begin(), sounds.end(),
                                    [&clipName](const Sound& s) { return s.name == clipName; });
    return found != sounds.end() ? &*found : nullptr;
}

void SoundManager::Play(const std::string& clipName) {
    if (Sound* sound = Find(clipName)) {
        if (platform::AudioSource* source = sound->source.Get()) {
            source->Play();
        }
    }
}

void SoundManager::Stop(const std::string& clipName) {
    if (Sound* sound = Find(clipName)) {
        if (platform::AudioSource* source = sound->source.Get()) {
            source->Stop();
        }
    }
}

void SoundManager::SetVolume(const std::string& clipName, float volume) {
    if (Sound* sound = Find(clipName)) {
        if (platform::AudioSource* source = sound->source.Get()) {
            source->SetVolume(volume);
        }
    }
}

void SoundManager::StopAll() {
    // The audio service silences every source of the scene with one
    // "stopall" event; all of the game's sounds are this bank's.
    if (platform::AudioSystem* audio = GetEngine().GetSystem<platform::AudioSystem>()) {
        audio->StopAll();
        return;
    }
    for (Sound& sound : sounds) {
        if (platform::AudioSource* source = sound.source.Get()) {
            source->Stop();
        }
    }
}

}  // namespace game
