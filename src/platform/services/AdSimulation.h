#pragma once

#include <string>

#include "platform/core/FieldVisitor.h"

namespace platform {

// How the local ad mediation behaves: set from "adSimulation" in the settings
// file, then by --set AdSimulation.field=value. Times are real (unscaled)
// seconds. Failures are deterministic by default (the first N loads of each
// unit fail), so a retry path can be walked frame by frame; failProbability
// adds draws from the engine's Random, and only when it is above 0, so the
// default leaves the game's random sequence alone.
struct AdSimulation : FieldOwner {
    float initDelaySeconds = 0.0f;
    float loadDelaySeconds = 1.0f;
    int failFirstLoads = 0;
    float failProbability = 0.0f;
    float showSeconds = 3.0f;
    // Share of loads that find an ad (the rest fail with no fill), drawn
    // from the engine's Random only when below 1.
    float fillRate = 1.0f;
    // Chance that a ready ad fails to show, drawn only when above 0.
    float displayFailProbability = 0.0f;
    // Seconds into an ad after which the player may close it.
    float closeAfterSeconds = 1.5f;
    bool rewardedSkipped = false;  // closed early: no reward, still paid and hidden
    bool clickOnShow = false;      // the player taps the ad as soon as it shows
    std::string rewardLabel = "reward";
    int rewardAmount = 1;
    float revenue = 0.01f;  // paid per rewarded impression

    const char* TypeName() const override { return "AdSimulation"; }
    void DescribeFields(FieldVisitor& fields) override;
};

}  // namespace platform
