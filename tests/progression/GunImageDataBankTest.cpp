#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PrefsFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "progression/GunImageDataBank.h"
#include "progression/PlayerPrefManager.h"

using game::GunImageDataBank;
using game::PlayerPrefManager;
using progression_test::Value;
using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

constexpr double kStep = 1.0 / 60;

// Reads the prize in its own Start, as the level bar and the shop do.
class PrizeReader : public platform::Component {
public:
    FREEZESHOT_COMPONENT(PrizeReader)
    void Start() override { seen = GetPrefs().GetString("nextGunToUnlock"); }
    std::string seen;
};

// A level scene's progression objects over a first-run store. The bank's
// Start (the scene start) runs on the first Frame().
class GunPrizeTest : public progression_test::PrefsFixture {
protected:
    GunPrizeTest() { engine.ActiveScene().CreateObject("Prefs")->AddComponent<PlayerPrefManager>(); }

    GunImageDataBank* MakeBank(std::vector<std::string> order) {
        auto* bank = engine.ActiveScene().CreateObject("Bank")->AddComponent<GunImageDataBank>();
        bank->gunUnlockOrder = std::move(order);
        return bank;
    }
    GunImageDataBank* StartScene(std::vector<std::string> order) {
        GunImageDataBank* bank = MakeBank(std::move(order));
        engine.Frame(kStep);
        return bank;
    }
    std::string Next() { return Prefs().GetString("nextGunToUnlock"); }
    float Progress(const std::string& gun) { return Prefs().GetFloat(gun + "_progress"); }

    const std::vector<std::string> order{"Classic", "Boomstick", "Little Guy", "Wildfire", "Ray Driver"};
};

TEST_F(GunPrizeTest, FirstSceneStartChoosesTheFirstIncompleteGunOfTheOrder) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"Classic", "Boomstick", "Wildfire"}, "Boomstick"},
        {{"Little Guy", "Wildfire", "Boomstick"}, "Wildfire"},
        // Guns complete from the start count as complete wherever they stand.
        {{"Demolisher", "Classic"}, "Demolisher"},
    };
    for (const auto& [prizeOrder, expected] : cases) {
        Prefs().SetString("nextGunToUnlock", "Boomstick");
        GunImageDataBank* bank = MakeBank(prizeOrder);
        bank->CheckIfCurrentPrizeCorrect();
        EXPECT_EQ(Next(), expected);
    }
    // And the scene start itself runs the choice.
    StartScene({"Little Guy", "Punisher"});
    EXPECT_EQ(Next(), "Punisher");
    EXPECT_EQ(Prefs().GetInt("numberOfUnlockedGuns"), 0);
}

TEST_F(GunPrizeTest, ReadersStartingInTheSameFrameSeeThisScenesChoice) {
    // Created before the bank, so only the bank's earlier Start order helps.
    auto* reader = engine.ActiveScene().CreateObject("LevelBar")->AddComponent<PrizeReader>();
    StartScene({"Classic", "Wildfire"});
    EXPECT_EQ(reader->seen, "Wildfire");
}

TEST_F(GunPrizeTest, PassedLevelSetsProgressByItsPlaceInItsBlockOfFour) {
    GunImageDataBank* bank = StartScene(order);
    ASSERT_EQ(Next(), "Boomstick");
    const std::vector<std::pair<int, float>> cases{{1, 25.0f},  {2, 50.0f}, {3, 75.0f},  {4, 100.0f},
                                                   {5, 25.0f},  {6, 50.0f}, {8, 100.0f}, {13, 25.0f},
                                                   {0, 100.0f}, {-1, 75.0f}};
    for (const auto& [level, expected] : cases) {
        Prefs().SetInt("level", level);
        Prefs().SetFloat("Boomstick_progress", 90.0f);  // replaced, never added to
        bank->ImproveGunProgress();
        EXPECT_EQ(Progress("Boomstick"), expected) << "level " << level;
    }
    EXPECT_EQ(Prefs().GetInt("level"), -1) << "the level number is not advanced here";
    EXPECT_EQ(Progress("Wildfire"), 0.0f);
}

TEST_F(GunPrizeTest, EveryPrizeCompleteMeansNullNoProgressAndEverythingClaimedEachStart) {
    for (const std::string& gun : order) {
        Prefs().SetFloat(gun + "_progress", 100.0f);
    }
    GunImageDataBank* bank = StartScene(order);
    EXPECT_EQ(Next(), "null");
    EXPECT_FALSE(bank->GetNextPrize());

    engine.GetTrace().ClearCaptured();
    Prefs().SetInt("level", 3);
    engine.GetTrace().ClearCaptured();
    bank->ImproveGunProgress();
    bank->LosePrize();
    EXPECT_THAT(TracedSets(), IsEmpty()) << "nothing is stored once every prize is complete";
    EXPECT_FALSE(Prefs().HasKey("null_progress"));

    // The next scene start says so.
    engine.GetLog().ClearCaptured();
    bank->CheckIfCurrentPrizeCorrect();
    EXPECT_THAT(InfoLines(), Contains("Everything is claimed"));
    EXPECT_EQ(Next(), "null");
}

TEST_F(GunPrizeTest, CompletedPrizeIsCountedAndPassedOverWhetherClaimedOrNot) {
    GunImageDataBank* bank = StartScene(order);
    Prefs().SetInt("level", 4);
    bank->ImproveGunProgress();
    ASSERT_EQ(Progress("Boomstick"), 100.0f);

    // Not claimed: the next scene start counts it, moves on and leaves it locked.
    bank->CheckIfCurrentPrizeCorrect();
    EXPECT_EQ(Prefs().GetInt("numberOfUnlockedGuns"), 1);
    EXPECT_EQ(Next(), "Wildfire");
    EXPECT_EQ(Prefs().GetInt("Boomstick"), 0);

    // Claimed: the flag is set, the progress stays, and the choice moves on.
    Prefs().SetInt("level", 8);
    bank->ImproveGunProgress();
    bank->UnlockPrize();
    EXPECT_EQ(Prefs().GetInt("Wildfire"), 1);
    EXPECT_EQ(Progress("Wildfire"), 100.0f);
    bank->CheckIfCurrentPrizeCorrect();
    EXPECT_EQ(Prefs().GetInt("numberOfUnlockedGuns"), 2);
    EXPECT_EQ(Next(), "Ray Driver");
}

TEST_F(GunPrizeTest, PrizeGivenUpIsChosenAgainAndRestartsAtAQuarter) {
    GunImageDataBank* bank = StartScene(order);
    Prefs().SetInt("level", 4);
    bank->ImproveGunProgress();
    bank->LosePrize();
    EXPECT_EQ(Progress("Boomstick"), 0.0f);
    EXPECT_EQ(Prefs().GetInt("Boomstick"), 0);

    bank->CheckIfCurrentPrizeCorrect();
    EXPECT_EQ(Next(), "Boomstick");
    EXPECT_EQ(Prefs().GetInt("numberOfUnlockedGuns"), 0);
    Prefs().SetInt("level", 5);
    bank->ImproveGunProgress();
    EXPECT_EQ(Progress("Boomstick"), 25.0f);
}

TEST_F(GunPrizeTest, GunWithoutKeysIsOfferedButClaimingItUnlocksNothing) {
    GunImageDataBank* bank = StartScene({"Classic", "Sniper", "Boomstick"});
    EXPECT_EQ(Next(), "Sniper");
    engine.GetLog().ClearCaptured();
    bank->UnlockPrize();
    EXPECT_THAT(InfoLines(), Contains("[Sniper] No such gun available to unlock!"));
    EXPECT_FALSE(Prefs().HasKey("Sniper"));
}

TEST_F(GunPrizeTest, PictureLookupsMatchTheGunNameExactly) {
    GunImageDataBank* bank = MakeBank(order);
    bank->levelBarAndShopButtonImages = {"Classic", "Boomstick"};
    bank->levelBarAndShopButtonBlackOverlayImages = {"Boomstick"};
    bank->progressImages = {"Wildfire", "Ray Driver"};
    bank->progressBlackOverlayImages = {"Ray Driver"};
    bank->shopSelectedGunImage = {"Little Guy"};
    bank->nullImage = "AllClaimed";

    struct Case {
        std::string (GunImageDataBank::*lookup)(const std::string&) const;
        std::string gun;
        std::string picture;
    };
    const std::vector<Case> cases{
        {&GunImageDataBank::GetLevelBarAndShopButtonImage, "Boomstick", "Boomstick"},
        {&GunImageDataBank::GetLevelBarAndShopButtonImage, "boomstick", ""},
        {&GunImageDataBank::GetLevelBarAndShopButtonImage, "Wildfire", ""},
        {&GunImageDataBank::GetLevelBarAndShopButtonBlackOverlayImage, "Boomstick", "Boomstick"},
        {&GunImageDataBank::GetLevelBarAndShopButtonBlackOverlayImage, "Classic", ""},
        {&GunImageDataBank::GetProgressImage, "Ray Driver", "Ray Driver"},
        {&GunImageDataBank::GetProgressImage, "Ray", ""},
        {&GunImageDataBank::GetProgressBlackOverlayImages, "Ray Driver", "Ray Driver"},
        {&GunImageDataBank::GetProgressBlackOverlayImages, "Wildfire", ""},
        {&GunImageDataBank::GetShopSelectedGunImage, "Little Guy", "Little Guy"},
        {&GunImageDataBank::GetShopSelectedGunImage, "null", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((bank->*c.lookup)(c.gun), c.picture) << c.gun;
    }
    EXPECT_EQ(bank->GetNullImage(), "AllClaimed");
}

TEST_F(GunPrizeTest, LaterBankReplacesTheInstance) {
    GunImageDataBank* first = MakeBank(order);
    EXPECT_EQ(GunImageDataBank::Instance.Get(), first);
    GunImageDataBank* second = MakeBank(order);
    EXPECT_EQ(GunImageDataBank::Instance.Get(), second);
    EXPECT_FALSE(first->DestroyPending());
}

}  // namespace
