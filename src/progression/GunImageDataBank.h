#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace game {

// The gun prizes: keeps the prize order, chooses the gun being earned
// ("nextGunToUnlock"), sets its progress after each passed level, unlocks or
// resets it on the player's choice, and holds the gun pictures the level bar,
// the gun progress screen and the shop look up by gun name. Pictures are
// picture names (platform::Image::SetPicture); every picture is named after
// the gun it shows, so a lookup answers the gun's own name when the list
// holds it and the empty name (no picture) when it does not.
//
// The newest live object is Instance. Before its first frame it settles the
// previous prize and chooses the next one; that Start runs ahead of ordinary
// behaviours (ExecutionOrder -10), so the level bar, the gun progress screen
// and the shop read this scene's "nextGunToUnlock" whatever their order in
// the scene file.
class GunImageDataBank : public platform::Component {
public:
    FREEZESHOT_COMPONENT(GunImageDataBank)

    static inline platform::Ref<GunImageDataBank> Instance;

    int ExecutionOrder() const override { return -10; }
    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void Start() override;

    // Progress for the level just passed: 25, 50, 75 or 100 by the level's
    // place in its block of four; replaces the old value.
    void ImproveGunProgress();
    void UnlockPrize();
    void LosePrize();
    bool GetNextPrize() const;
    void UpdateCurrentProgress(float val);
    // Counts a completed prize, then chooses the next one in prize order.
    void CheckIfCurrentPrizeCorrect();
    void SetNextPrize();
    void GetToNextPrizeBasedOnOrder();

    const std::string& GetNullImage() const { return nullImage; }
    std::string GetLevelBarAndShopButtonImage(const std::string& gunName) const;
    std::string GetLevelBarAndShopButtonBlackOverlayImage(const std::string& gunName) const;
    std::string GetProgressImage(const std::string& gunName) const;
    std::string GetProgressBlackOverlayImages(const std::string& gunName) const;
    std::string GetShopSelectedGunImage(const std::string& gunName) const;

    // Set in the scene.
    std::vector<std::string> levelBarAndShopButtonImages;
    std::vector<std::string> levelBarAndShopButtonBlackOverlayImages;
    std::vector<std::string> progressImages;
    std::vector<std::string> progressBlackOverlayImages;
    std::vector<std::string> shopSelectedGunImage;
    std::string nullImage;
    std::vector<std::string> gunUnlockOrder;

private:
    static std::string FindPicture(const std::vector<std::string>& pictures, const std::string& gunName);
    bool IsComplete(const std::string& gunName) const;
    std::string NextGunToUnlock() const;
};

}  // namespace game
