#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace game {

// The shooter's four ranks: adds each passed level's score to the saved rank
// state, carrying a surplus over into the following ranks (the last rank
// grows without bound), and fills the start screen's rank block once, before
// the first frame, with the state of the moment the scene was loaded.
// Rank pictures are found by name ("Rank_1" ... "Rank_4") in rankImages,
// whose length is the number of ranks.
//
// The first live manager is Instance; a later one destroys itself on
// creation. Main thread only.
class RankManager : public platform::Component {
public:
    FREEZESHOT_COMPONENT(RankManager)

    static inline platform::Ref<RankManager> Instance;

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void Start() override;

    // Called once per passed level, when the score screen's count ends. A
    // negative or non-finite score is refused with a warning.
    void AddScoreToRank(float newScore);
    // The first picture of rankImages named exactly rankName, or the empty
    // name (no picture) with a warning when there is none.
    std::string GetRankImage(const std::string& rankName) const;
    bool CheckIfLastRank() const;
    void UpdateCurrentProgress(int currentRank, float newScore);
    void ConstructCorrectRankInfo();

    // Set in the scene.
    platform::Ref<platform::Image> currentRankImage;
    platform::Ref<platform::Image> experienceFillBar;
    platform::Ref<platform::Text> experienceText;
    platform::Ref<platform::Text> rankNameText;
    std::vector<std::string> rankImages;
};

}  // namespace game
