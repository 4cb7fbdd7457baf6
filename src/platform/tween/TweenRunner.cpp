#include "platform/tween/TweenRunner.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace platform {

TweenRunner* TweenRunner::For(GameObject& object) {
    if (object.DestroyPending()) {
        return nullptr;
    }
    if (auto* runner = object.GetComponent<TweenRunner>()) {
        return runner;
    }
    return object.AddComponent<TweenRunner>();
}

bool TweenRunner::WatchedAlive(const Entry& entry) {
    if (entry.params.watched.GetHandle() == Handle{}) {
        return true;
    }
    const Component* watched = entry.params.watched.Get();
    return watched != nullptr && !watched->DestroyPending();
}

void TweenRunner::Update() {
    const std::int64_t frame = GetTime().FrameCount();
    const float dt = GetTime().DeltaTime();
    std::vector<std::function<void()>> completions;
    _updating = true;
    // Index loop, re-reading the entry after each step: a Value tween's
    // setter is game code and may start or kill tweens here.
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].ended || _entries[i].startFrame == frame) {
            continue;
        }
        if (!WatchedAlive(_entries[i])) {
            _entries[i].ended = true;
            continue;
        }
        _entries[i].elapsed += dt;
        const float duration = _entries[i].params.duration;
        const float progress = duration > 0.0f ? std::min(_entries[i].elapsed / duration, 1.0f) : 1.0f;
        if (progress >= 1.0f) {
            if (auto callback = Finish(_entries[i])) {
                completions.push_back(std::move(callback));
            }
        } else {
            const Apply apply = _entries[i].params.apply;
            apply(progress, _entries[i].params.ease);
        }
    }
    _updating = false;
    Prune();
    // Callbacks last, once the list is consistent: they may start new tweens
    // here or anywhere else.
    for (auto& callback : completions) {
        callback();
    }
}

std::function<void()> TweenRunner::Finish(Entry& entry) {
    entry.ended = true;
    if (!WatchedAlive(entry)) {
        return {};
    }
    const Apply apply = entry.params.apply;
    std::function<void()> callback = std::move(entry.onComplete);
    apply(1.0f, entry.params.ease);
    return callback;
}

void TweenRunner::Prune() {
    if (_updating) {
        return;
    }
    std::erase_if(_entries, [](const Entry& e) { return e.ended; });
}

void TweenRunner::CompleteKind(Kind kind) {
    if (kind == Kind::Other) {
        return;
    }
    std::vector<std::uint64_t> ids;
    for (const Entry& e : _entries) {
        if (!e.ended && e.params.kind == kind) {
            ids.push_back(e.id);
        }
    }
    for (std::uint64_t id : ids) {
        Kill(id, true);
    }
}

TweenHandle TweenRunner::Begin(Params params) {
    Entry entry;
    entry.id = _nextId++;
    entry.params = std::move(params);
    entry.startFrame = GetTime().FrameCount();
    _entries.push_back(std::move(entry));
    return TweenHandle(Ref<TweenRunner>(this), _entries.back().id);
}

TweenRunner::Entry* TweenRunner::FindActive(std::uint64_t id) {
    for (Entry& e : _entries) {
        if (e.id == id && !e.ended) {
            return &e;
        }
    }
    return nullptr;
}

const TweenRunner::Entry* TweenRunner::FindActive(std::uint64_t id) const {
    for (const Entry& e : _entries) {
        if (e.id == id && !e.ended) {
            return &e;
        }
    }
    return nullptr;
}

bool TweenRunner::IsActive(std::uint64_t id) const {
    const Entry* entry = FindActive(id);
    return entry != nullptr && WatchedAlive(*entry);
}

void TweenRunner::Kill(std::uint64_t id, bool complete) {
    Entry* entry = FindActive(id);
    if (entry == nullptr) {
        return;
    }
    std::function<void()> callback;
    if (complete) {
        callback = Finish(*entry);
    } else {
        entry->ended = true;
    }
    Prune();
    if (callback) {
        callback();
    }
}

void TweenRunner::KillAll(bool complete) {
    std::vector<std::uint64_t> ids;
    for (const Entry& e : _entries) {
        if (!e.ended) {
            ids.push_back(e.id);
        }
    }
    for (std::uint64_t id : ids) {
        Kill(id, complete);
    }
}

void TweenRunner::SetEase(std::uint64_t id, Ease ease) {
    if (Entry* entry = FindActive(id)) {
        entry->params.ease = ease;
    }
}

void TweenRunner::SetOnComplete(std::uint64_t id, std::function<void()> callback) {
    if (Entry* entry = FindActive(id)) {
        entry->onComplete = std::move(callback);
    }
}

int TweenRunner::ActiveCount() const {
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(),
                                          [](const Entry& e) { return !e.ended && WatchedAlive(e); }));
}

}  // namespace platform
