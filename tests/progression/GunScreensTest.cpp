#include <climits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PrefsFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/UIManager.h"
#include "progression/GunImageDataBank.h"
#include "progression/LevelBarManager.h"
#include "progression/PlayerPrefManager.h"
#include "progression/ProgressUIManager.h"
#include "progression/ShopManager.h"

using game::GunImageDataBank;
using game::LevelBarManager;
using game::PlayerPrefManager;
using game::ProgressUIManager;
using game::ShopManager;
using game::UIManager;

namespace {

constexpr double kStep = 1.0 / 60;

const std::vector<std::string> kGuns(PlayerPrefManager::kGunNames.begin(),
                                     PlayerPrefManager::kGunNames.end());

// The level scene's progression objects: prefs, the prize bank with every
// gun's picture, and a UIManager with the end-screen buttons.
class GunScreensTest : public progression_test::PrefsFixture {
protected:
    GunScreensTest() {
        platform::Scene& scene = engine.ActiveScene();
        scene.CreateObject("Prefs")->AddComponent<PlayerPrefManager>();
        bank = scene.CreateObject("Bank")->AddComponent<GunImageDataBank>();
        bank->gunUnlockOrder = {"Boomstick", "Wildfire"};
        bank->levelBarAndShopButtonImages = kGuns;
        bank->progressImages = kGuns;
        bank->progressBlackOverlayImages = kGuns;
        bank->shopSelectedGunImage = kGuns;
        bank->nullImage = "AllGunsClaimed";
    }
    platform::GameObject* Object(const std::string& name, platform::GameObject* parent = nullptr) {
        return engine.ActiveScene().CreateObject(name, parent);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.Frame(kStep);
        }
    }

    GunImageDataBank* bank = nullptr;
};

class ProgressScreenTest : public GunScreensTest {
protected:
    ProgressScreenTest() {
        ui = Object("Canvas")->AddComponent<UIManager>();
        for (auto* field :
             {&ui->tryAgainButton, &ui->nextLevelButton, &ui->watchAdButton, &ui->loseItButton}) {
            *field = Object("button");
        }
        win = Object("WinUI");
        screenObject = Object("progressUI", win);
        screenObject->SetActive(false);
        screen = screenObject->AddComponent<ProgressUIManager>();
        ui->progressUI = screenObject;
        auto* picture = Object("prizeGunImage", screenObject);
        screen->prizeGunImage = picture->AddComponent<platform::Image>();
        screen->prizeGunBlackOverlayImage = Object("cover", picture)->AddComponent<platform::Image>();
        screen->progressText = Object("progressText", screenObject)->AddComponent<platform::Text>();
        screen->watchAdBtn = ui->watchAdButton;
        screen->gunUnlockBackground = Object("background", screenObject);
        screen->gunUnlockText = Object("unlockText", screenObject);
        screen->gunUnlockText.Get()->AddComponent<platform::Text>()->SetText("NEW GUN!");
        screen->winUI = win;
        score = Object("ScoreUI");
        score->SetActive(false);
        screen->scoreUI = score;
        Frames(1);  // the scene's first frame: the prize is chosen
    }
    // The level just passed sets the prize, then the screen opens.
    void PassAndOpen(int level) {
        Prefs().SetInt("level", level);
        bank->ImproveGunProgress();
        ui->OpenProgressUI();
    }
    // Frames until the score screen shows, or `limit`.
    int FramesUntilScore(int limit) {
        int frames = 0;
        while (!score->ActiveSelf() && frames < limit) {
            engine.Frame(kStep);
            ++frames;
        }
        return frames;
    }

    UIManager* ui = nullptr;
    platform::GameObject* win = nullptr;
    platform::GameObject* screenObject = nullptr;
    platform::GameObject* score = nullptr;
    ProgressUIManager* screen = nullptr;
};

TEST_F(ProgressScreenTest, AHalfPrizeIsRevealedToHalfAndTheScoreFollowsASecondLater) {
    PassAndOpen(2);
    EXPECT_EQ(screen->prizeGunImage.Get()->Picture(), "Boomstick");
    const int frames = FramesUntilScore(600);
    EXPECT_EQ(screen->progressText.Get()->GetText(), "50%");
    EXPECT_LT(screen->prizeGunBlackOverlayImage.Get()->FillAmount(), 0.5f);
    EXPECT_GT(screen->prizeGunBlackOverlayImage.Get()->FillAmount(), 0.45f);
    // Half a cover takes 0.75 s to go, then a second's wait.
    EXPECT_NEAR(frames, 45 + 60, 3);
    EXPECT_FALSE(win->ActiveSelf());
    EXPECT_TRUE(score->ActiveSelf());
}

TEST_F(ProgressScreenTest, ACompletePrizeWaitsForTheChoiceAndIsClaimedOnce) {
    ui->nextLevelButton.Get()->SetActive(true);
    PassAndOpen(4);
    EXPECT_EQ(FramesUntilScore(600), 600);  // nothing moves on by itself
    EXPECT_EQ(screen->progressText.Get()->GetText(), "100%");
    EXPECT_FLOAT_EQ(screen->prizeGunBlackOverlayImage.Get()->FillAmount(), 0.0f);
    EXPECT_TRUE(screen->gunUnlockText.Get()->ActiveSelf());
    // The prize is named.
    EXPECT_EQ(screen->gunUnlockText.Get()->GetComponent<platform::Text>()->GetText(), "NEW GUN!\nBOOMSTICK");
    EXPECT_TRUE(ui->watchAdButton.Get()->ActiveSelf());
    EXPECT_TRUE(ui->loseItButton.Get()->ActiveSelf());
    EXPECT_FALSE(ui->nextLevelButton.Get()->ActiveSelf());

    // Two reward callbacks: one unlock, one hand-over.
    screen->GunTaken();
    screen->GunTaken();
    EXPECT_EQ(Prefs().GetInt("Boomstick"), 1);
    EXPECT_FALSE(ui->watchAdButton.Get()->ActiveSelf());
    int unlockLines = 0;
    for (const std::string& line : InfoLines()) {
        unlockLines += line == "Gun Unlocked [Boomstick]" ? 1 : 0;
    }
    EXPECT_EQ(unlockLines, 1);
    EXPECT_NEAR(FramesUntilScore(600), 60, 1);
}

TEST_F(ProgressScreenTest, GivingThePrizeUpResetsItsProgress) {
    PassAndOpen(4);
    Frames(120);
    screen->LosePrize();
    screen->PrepareForScoreUI();
    EXPECT_FLOAT_EQ(Prefs().GetFloat("Boomstick_progress"), 0.0f);
    EXPECT_EQ(Prefs().GetInt("Boomstick"), 0);
    EXPECT_TRUE(score->ActiveSelf());
}

TEST_F(ProgressScreenTest, WithEveryPrizeCompleteTheScoreShowsAtOnce) {
    Prefs().SetString("nextGunToUnlock", "null");
    ui->OpenProgressUI();
    EXPECT_TRUE(score->ActiveSelf());
    EXPECT_EQ(screen->progressText.Get()->GetText(), "");
}

class LevelBarTest : public GunScreensTest {
protected:
    LevelBarTest() {
        auto* object = Object("LevelBarUI");
        bar = object->AddComponent<LevelBarManager>();
        bar->progressBar = Object("progressBar", object)->AddComponent<platform::Image>();
        for (int i = 0; i < 4; ++i) {
            bar->levelNumbers.emplace_back(
                Object("Level_" + std::to_string(i), object)->AddComponent<platform::Text>());
        }
        bar->prizeImage = Object("prizeImage", object);
        bar->prizeImage.Get()->AddComponent<platform::Image>()->SetPicture("Scene");
    }
    std::vector<std::string> Numbers() {
        std::vector<std::string> numbers;
        for (const auto& text : bar->levelNumbers) {
            numbers.push_back(text.Get()->GetText());
        }
        return numbers;
    }
    std::string Icon() { return bar->prizeImage.Get()->GetComponent<platform::Image>()->Picture(); }

    LevelBarManager* bar = nullptr;
};

TEST_F(LevelBarTest, NumbersFillAndPrizeFollowTheSavedLevel) {
    struct Case {
        int level;
        std::vector<std::string> numbers;
        float fill;
    };
    const std::vector<Case> cases{{1, {"1", "2", "3", "4"}, 0.0f},
                                  {4, {"1", "2", "3", "4"}, 1.0f},
                                  {5, {"5", "6", "7", "8"}, 0.0f},
                                  {7, {"5", "6", "7", "8"}, 0.7f}};
    for (const Case& c : cases) {
        Prefs().SetInt("level", c.level);
        bar->LoadProgressBar();
        bar->UpdateProgressBar();
        EXPECT_EQ(Numbers(), c.numbers) << c.level;
        EXPECT_NEAR(bar->progressBar.Get()->FillAmount(), c.fill, 1e-5) << c.level;
    }
    Frames(1);
    EXPECT_EQ(Icon(), "Boomstick");
}

// A hand-edited save or a recording's saved progress may hold any int: at
// either end of the range the block's numbers run past it, and are shown as
// they are rather than wrapped round.
TEST_F(LevelBarTest, ASavedLevelAtEitherEndOfAnIntShowsItsBlockWithoutWrapping) {
    struct Case {
        int level;
        std::vector<std::string> numbers;
    };
    const std::vector<Case> cases{
        {0, {"-3", "-2", "-1", "0"}},
        {-1, {"-3", "-2", "-1", "0"}},
        {-6, {"-7", "-6", "-5", "-4"}},
        {INT_MAX - 3, {"2147483641", "2147483642", "2147483643", "2147483644"}},
        {INT_MAX - 2, {"2147483645", "2147483646", "2147483647", "2147483648"}},
        {INT_MAX - 1, {"2147483645", "2147483646", "2147483647", "2147483648"}},
        {INT_MAX, {"2147483645", "2147483646", "2147483647", "2147483648"}},
        {INT_MIN, {"-2147483651", "-2147483650", "-2147483649", "-2147483648"}},
        {INT_MIN + 1, {"-2147483647", "-2147483646", "-2147483645", "-2147483644"}},
    };
    for (const Case& c : cases) {
        Prefs().SetInt("level", c.level);
        bar->LoadProgressBar();
        bar->UpdateProgressBar();
        EXPECT_EQ(Numbers(), c.numbers) << c.level;
    }
    // The fill still counts the passed levels of the block at the top.
    Prefs().SetInt("level", INT_MAX);
    bar->UpdateProgressBar();
    EXPECT_NEAR(bar->progressBar.Get()->FillAmount(), 0.7f, 1e-5);
}

TEST_F(LevelBarTest, EveryPrizeCompleteShowsTheNeutralIcon) {
    bank->gunUnlockOrder = {"Classic"};
    Frames(1);
    EXPECT_EQ(Icon(), "AllGunsClaimed");
}

// The shop with a card per gun: Unlocked (child 1), Locked (child 2), Chosen.
class ShopTest : public GunScreensTest {
protected:
    ShopTest() {
        auto* object = Object("shopUI");
        shop = object->AddComponent<ShopManager>();
        shop->pickedGunImage = Object("pickedGunImage", object)->AddComponent<platform::Image>();
        shop->pickedGunText = Object("pickedGunText", object)->AddComponent<platform::Text>();
        shop->primaryGunPage = Object("primary", object);
        shop->secondaryGunPage = Object("secondary", object);
        for (const std::string gun : {"Classic", "Punisher", "Little Guy", "Wildfire"}) {
            platform::GameObject* page = gun == "Classic" || gun == "Punisher" ? shop->primaryGunPage.Get()
                                                                               : shop->secondaryGunPage.Get();
            auto* card = Object("Card_" + gun, page);
            Object("Name", card);
            Object("Unlocked", card)->AddComponent<platform::Image>()->SetPicture(gun);
            Object("Locked", card);
            Object("Chosen", card);
            shop->weapons.emplace_back(card);
        }
    }
    bool Shows(const std::string& gun, const char* child) {
        for (const auto& card : shop->weapons) {
            if (card.Get()->Name() == "Card_" + gun) {
                return card.Get()->GetTransform().Find(child)->GetGameObject().ActiveSelf();
            }
        }
        return false;
    }

    ShopManager* shop = nullptr;
};

TEST_F(ShopTest, AFreshInstallOpensOnTheMainPageWithOnlyTheFirstGunsUnlocked) {
    Frames(1);
    EXPECT_TRUE(Shows("Classic", "Unlocked"));
    EXPECT_TRUE(Shows("Little Guy", "Unlocked"));
    EXPECT_FALSE(Shows("Punisher", "Unlocked"));
    EXPECT_TRUE(Shows("Punisher", "Locked"));
    EXPECT_TRUE(Shows("Classic", "Chosen"));
    EXPECT_FALSE(Shows("Punisher", "Chosen"));
    EXPECT_TRUE(shop->primaryGunPage.Get()->ActiveSelf());
    EXPECT_FALSE(shop->secondaryGunPage.Get()->ActiveSelf());
    EXPECT_EQ(shop->pickedGunText.Get()->GetText(), "CLASSIC");
    EXPECT_EQ(shop->pickedGunImage.Get()->Picture(), "Classic");
}

TEST_F(ShopTest, AChoiceIsStoredForTheOpenPagesSlotOnlyWhenTheGunIsUnlocked) {
    Prefs().SetInt("Wildfire", 1);
    Frames(1);
    const auto before = Store();
    shop->WeaponButtonClick("Classic");   // already chosen
    shop->WeaponButtonClick("Punisher");  // locked
    EXPECT_TRUE(Changed(before, Store()).empty());

    shop->OpenSecondaryGunPage();
    EXPECT_EQ(shop->pickedGunText.Get()->GetText(), "LITTLE GUY");
    shop->WeaponButtonClick("Wildfire");
    EXPECT_EQ(Prefs().GetString("currentSecondaryGun"), "Wildfire");
    EXPECT_EQ(Prefs().GetString("currentMainGun"), "Classic");
    EXPECT_EQ(shop->pickedGunText.Get()->GetText(), "WILDFIRE");
    EXPECT_TRUE(Shows("Wildfire", "Chosen"));
    EXPECT_FALSE(Shows("Little Guy", "Chosen"));
}

TEST_F(ShopTest, ASavedGunTheShopDoesNotKnowIsNamedAndNothingIsMarked) {
    Prefs().SetString("currentMainGun", "Sniper");
    Frames(1);
    EXPECT_EQ(shop->pickedGunText.Get()->GetText(), "SNIPER");
    EXPECT_FALSE(Shows("Classic", "Chosen"));
    bool named = false;
    for (const auto& line : engine.GetLog().Captured()) {
        named = named || line.text.find("'Sniper', a gun the shop does not know") != std::string::npos;
    }
    EXPECT_TRUE(named);
    shop->WeaponButtonClick("Sniper");
    EXPECT_EQ(Prefs().GetString("currentMainGun"), "Sniper");
}

}  // namespace
