/*
 * Loads clip lengths into one library, then offers it a series of bad documents and checks that
 * each is refused with its place named while the first lengths survive.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioClipLibrary.h"
#include "platform/core/JsonFields.h"

using platform::AudioClipLibrary;
using platform::DataError;

namespace {

TEST(AudioClipLibraryTest, LoadsLengthsAndRefusesBadFilesWhole) {
    AudioClipLibrary clips;
    clips.Load(nlohmann::json::parse(R"({"Light": 0.8, "Shot": 2})"), "clips.json");
    EXPECT_FLOAT_EQ(clips.Length("Light"), 0.8f);
    EXPECT_FLOAT_EQ(clips.Length("Shot"), 2.0f);
    EXPECT_FLOAT_EQ(clips.Length("Other"), AudioClipLibrary::kDefaultLength);

    struct Case {
        const char* text;
        const char* where;
    };
    // Where Light appears here it is 0.1, not the 0.8 loaded above, so a partly kept file would
    // show.
    const Case cases[] = {
        {R"([0.5])", "clips.json: : "},
        {R"({"Light": 0.1, "Bad": "long"})", "clips.json: /Bad: "},
        {R"({"Light": 0.1, "Zero": 0})", "clips.json: /Zero: "},
        {R"({"Light": 0.1, "Negative": -1})", "clips.json: /Negative: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            clips.Load(nlohmann::json::parse(c.text), "clips.json");
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            // A search fixed at position 0 is a starts-with test; the wording after the place is
            // left open.
            EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
        }
        EXPECT_FLOAT_EQ(clips.Length("Light"), 0.8f);  // nothing of a refused file is kept
    }
}

}  // namespace
