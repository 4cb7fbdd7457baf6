// Behaviour every PrefsStore must share, run against each implementation so
// the in-memory store stays a faithful stand-in for the file.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FixedNow.h"

#include "TempDir.h"
#include "platform/prefs/MemoryPrefsStore.h"
#include "platform/prefs/SqlitePrefsStore.h"

namespace platform {
namespace {

using Value = decltype(PrefEntry::value);

struct MemoryFactory {
    static std::unique_ptr<PrefsStore> Make(const TempDir&) { return std::make_unique<MemoryPrefsStore>(); }
};

struct SqliteFactory {
    static std::unique_ptr<PrefsStore> Make(const TempDir& dir) {
        return SqlitePrefsStore::Open(
            dir / "prefs.sqlite", [](const std::string& line) { ADD_FAILURE() << "warned: " << line; },
            FixedNow);
    }
};

template <typename Factory>
class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        _store = Factory::Make(_dir);
        ASSERT_NE(_store, nullptr);
    }

    PrefsStore& Store() { return *_store; }

private:
    TempDir _dir;
    std::unique_ptr<PrefsStore> _store;
};

using StoreFactories = ::testing::Types<MemoryFactory, SqliteFactory>;
TYPED_TEST_SUITE(PrefsStoreTest, StoreFactories);

// Floats compare by bits so that -0.0 against 0.0, or a value rounded on the
// way through a double, counts as a difference.
bool SameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) {
        return false;
    }
    if (const float* fa = std::get_if<float>(&a)) {
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    return a == b;
}

std::vector<PrefEntry> AwkwardValues() {
    using F = std::numeric_limits<float>;
    using I = std::numeric_limits<int>;
    return {
        {"int.zero", 0},
        {"int.negative", -1},
        {"int.max", I::max()},
        {"int.min", I::min()},
        {"float.tenth", 0.1f},
        {"float.whole", 1.0f},  // a whole number must come back a float, not an int
        {"float.negative-zero", -0.0f},
        {"float.max", F::max()},
        {"float.lowest", F::lowest()},
        {"float.smallest-normal", F::min()},
        {"float.denormal", F::denorm_min()},
        {"float.infinity", F::infinity()},
        {"float.minus-infinity", -F::infinity()},
        {"float.2^24+2", 16777218.0f},
        {"string.empty", std::string()},
        {"string.digits", std::string("42")},
        {"string.inner-nul", std::string("before\0after", 12)},
        {"string.unicode", std::string("sn\xc3\xb8 \xe2\x98\x83")},
        {"string.not-utf8", std::string("\xff\xfe\x80")},
        {"string.quote", std::string("'); DROP TABLE prefs; --")},
        {"string.large", std::string(200000, 'x')},
    };
}

TYPED_TEST(PrefsStoreTest, EveryValueComesBackExactlyAsStored) {
    const std::vector<PrefEntry> values = AwkwardValues();
    for (const PrefEntry& entry : values) {
        this->Store().Set(entry);
    }
    for (const PrefEntry& entry : values) {
        SCOPED_TRACE(entry.key);
        Value read;
        switch (entry.Type()) {
            case PrefType::Int:
                read = this->Store().GetInt(entry.key, 12345);
                break;
            case PrefType::Float:
                read = this->Store().GetFloat(entry.key, 12345.0f);
                break;
            case PrefType::String:
                read = this->Store().GetString(entry.key, "fallback");
                break;
        }
        EXPECT_TRUE(SameValue(read, entry.value));
    }

    const std::vector<PrefEntry> listed = this->Store().List();
    ASSERT_EQ(listed.size(), values.size());
    for (const PrefEntry& entry : values) {
        SCOPED_TRACE(entry.key);
        const auto found = std::find_if(listed.begin(), listed.end(),
                                        [&](const PrefEntry& e) { return e.key == entry.key; });
        ASSERT_NE(found, listed.end());
        EXPECT_TRUE(SameValue(found->value, entry.value));
    }
}

TYPED_TEST(PrefsStoreTest, ReadingWithAnotherTypeGivesTheFallback) {
    const int intFallback = -777;
    const float floatFallback = -7.5f;
    const std::string stringFallback = "fallback";
    // Look-alike values: none of these may be converted to a neighbouring type.
    const std::vector<PrefEntry> stored = {
        {"int", 42}, {"zero", 0}, {"float", 42.0f}, {"digits", std::string("42")}, {"empty", std::string()},
    };
    for (const PrefEntry& entry : stored) {
        this->Store().Set(entry);
    }
    for (const PrefEntry& entry : stored) {
        SCOPED_TRACE(entry.key);
        EXPECT_TRUE(this->Store().HasKey(entry.key));
        const auto* i = std::get_if<int>(&entry.value);
        const auto* f = std::get_if<float>(&entry.value);
        const auto* s = std::get_if<std::string>(&entry.value);
        EXPECT_EQ(this->Store().GetInt(entry.key, intFallback), i ? *i : intFallback);
        EXPECT_EQ(this->Store().GetFloat(entry.key, floatFallback), f ? *f : floatFallback);
        EXPECT_EQ(this->Store().GetString(entry.key, stringFallback), s ? *s : stringFallback);
    }

    EXPECT_FALSE(this->Store().HasKey("missing"));
    EXPECT_EQ(this->Store().GetInt("missing", intFallback), intFallback);
    EXPECT_EQ(this->Store().GetFloat("missing", floatFallback), floatFallback);
    EXPECT_EQ(this->Store().GetString("missing", stringFallback), stringFallback);
}

TYPED_TEST(PrefsStoreTest, SettingAnotherTypeReplacesValueAndType) {
    this->Store().SetInt("level", 3);
    this->Store().SetString("level", "three");
    EXPECT_EQ(this->Store().GetInt("level", -1), -1);
    EXPECT_EQ(this->Store().GetString("level"), "three");
    this->Store().SetFloat("level", 3.5f);
    EXPECT_EQ(this->Store().GetString("level", "none"), "none");
    EXPECT_EQ(this->Store().GetFloat("level"), 3.5f);

    const std::vector<PrefEntry> listed = this->Store().List();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].Type(), PrefType::Float);
}

TYPED_TEST(PrefsStoreTest, ListIsSortedByKeyBytesAndDeleteRemoves) {
    // Upper case before lower, and a multi-byte character after both: the
    // order is by raw bytes in every store.
    for (const char* key : {"\xc3\xa9t\xc3\xa9", "b", "B", "a", "a.b", "ab", ""}) {
        this->Store().SetString(key, key);
    }
    EXPECT_TRUE(this->Store().DeleteKey("ab"));
    EXPECT_FALSE(this->Store().DeleteKey("ab"));
    EXPECT_FALSE(this->Store().DeleteKey("never-set"));
    EXPECT_FALSE(this->Store().HasKey("ab"));

    std::vector<std::string> keys;
    for (const PrefEntry& entry : this->Store().List()) {
        keys.push_back(entry.key);
        EXPECT_EQ(std::get<std::string>(entry.value), entry.key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "a", "a.b", "b", "\xc3\xa9t\xc3\xa9"}));
}

TYPED_TEST(PrefsStoreTest, ObserverHearsEachSetInOrder) {
    std::vector<PrefEntry> heard;
    this->Store().SetObserverCallback([&](const PrefEntry& entry) { heard.push_back(entry); });
    this->Store().SetInt("a", 1);
    this->Store().SetFloat("b", 2.5f);
    this->Store().SetString("a", "x");
    this->Store().DeleteKey("a");

    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].key, "a");
    EXPECT_EQ(heard[0].value, Value(1));
    EXPECT_EQ(heard[1].key, "b");
    EXPECT_EQ(heard[1].value, Value(2.5f));
    EXPECT_EQ(heard[2].value, Value(std::string("x")));
}

// A counter that has run to the int limit stays there: wrapping would turn
// a veteran's statistics negative.
TYPED_TEST(PrefsStoreTest, IncrementCountsFromWhatIsStoredAndStopsAtTheIntLimit) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        const char* name;
        std::optional<Value> before;  // nullopt: the key is absent
        int after;
    };
    const std::vector<Case> cases{
        {"Absent", std::nullopt, 1},
        {"Negative", Value(-5), -4},
        {"BelowTheLimit", Value(kMax - 1), kMax},
        {"AtTheLimit", Value(kMax), kMax},
        {"HeldAsAFloat", Value(7.5f), 1},
        {"HeldAsAString", Value(std::string("9")), 1},
    };
    std::vector<PrefEntry> heard;
    this->Store().SetObserverCallback([&](const PrefEntry& entry) { heard.push_back(entry); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        this->Store().DeleteKey("count");
        if (c.before) {
            this->Store().Set({"count", *c.before});
        }
        heard.clear();
        this->Store().IncrementInt("count");
        const std::vector<PrefEntry> listed = this->Store().List();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_TRUE(SameValue(listed[0].value, Value(c.after)));
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_TRUE(SameValue(heard[0].value, Value(c.after)));
    }
}

}  // namespace
}  // namespace platform
