#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

enum class PrefType { Int, Float, String };

const char* PrefTypeName(PrefType type);

// One stored value with the type it was stored with.
struct PrefEntry {
    std::string key;
    std::variant<int, float, std::string> value;

    PrefType Type() const { return static_cast<PrefType>(value.index()); }
};

// The saved-progress store: int, float and string values under string keys,
// with the type kept beside each value. A get of a missing key, or of a key
// stored with another type, yields the default. Every set is durable when it
// returns (file stores commit each one). Main thread only.
class PrefsStore {
public:
    using SetObserver = std::function<void(const PrefEntry&)>;

    virtual ~PrefsStore() = default;

    virtual bool HasKey(const std::string& key) const = 0;
    virtual int GetInt(const std::string& key, int fallback = 0) const = 0;
    virtual float GetFloat(const std::string& key, float fallback = 0.0f) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& fallback = {}) const = 0;
    // Removes the key; false when it was not there.
    virtual bool DeleteKey(const std::string& key) = 0;
    // Every entry, sorted by key.
    virtual std::vector<PrefEntry> List() const = 0;

    void SetInt(const std::string& key, int value) { Set({key, value}); }
    void SetFloat(const std::string& key, float value) { Set({key, value}); }
    void SetString(const std::string& key, const std::string& value) { Set({key, value}); }
    void Set(const PrefEntry& entry);
    // Adds one to an int counter (a missing key, or one held as another type,
    // counts from 0). It stops at the int limit instead of wrapping: a
    // counter that has run that far must not turn negative.
    void IncrementInt(const std::string& key);

    // The first reason progress did not reach the store's file (the file
    // could not be opened, or a set failed), or empty. A run reports it at
    // its end, so a player or a script never takes an unsaved run for a saved one.
    const std::string& SaveProblem() const { return _saveProblem; }
    void NoteSaveProblem(const std::string& why);

    // Called after every successful set (the trace listens here).
    void SetObserverCallback(SetObserver observer) { _observer = std::move(observer); }

protected:
    // Keeps the entry; false when it could not be kept (the store has already
    // said why), so the observer never hears of a value that was not saved.
    virtual bool Store(const PrefEntry& entry) = 0;
    // Keeps key's incremented value and returns it (nullopt, already said
    // why, when it could not be kept). A file store does it in one step, so
    // two processes counting on one file never lose a count.
    virtual std::optional<int> StoreIncrement(const std::string& key);

private:
    SetObserver _observer;
    std::string _saveProblem;
};

}  // namespace platform
