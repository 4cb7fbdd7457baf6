#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PrefsFixture.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/UiConfetti.h"
#include "progression/InfoPanelManager.h"
#include "progression/PlayerPrefManager.h"
#include "progression/RankManager.h"
#include "progression/ScoreUIManager.h"

using game::PlayerPrefManager;
using game::RankManager;
using game::ScoreUIManager;
using ::testing::HasSubstr;

namespace {

constexpr double kStep = 1.0 / 60;

// A level scene's rank state over a first-run store: the prefs manager and a
// RankManager with the four rank pictures.
class RankTest : public progression_test::PrefsFixture {
protected:
    RankTest() {
        engine.ActiveScene().CreateObject("Prefs")->AddComponent<PlayerPrefManager>();
        ranks = engine.ActiveScene().CreateObject("Ranks")->AddComponent<RankManager>();
        ranks->rankImages = {"Rank_1", "Rank_2", "Rank_3", "Rank_4"};
    }
    void SetRank(int rank, float progress) {
        Prefs().SetInt("currentRank", rank);
        Prefs().SetFloat("Rank_" + std::to_string(rank) + "_progress", progress);
    }
    float Progress(int rank) { return Prefs().GetFloat("Rank_" + std::to_string(rank) + "_progress"); }
    std::vector<std::string> Warnings() {
        std::vector<std::string> lines;
        for (const auto& line : engine.GetLog().Captured()) {
            if (line.level == platform::LogLevel::Warning) {
                lines.push_back(line.text);
            }
        }
        return lines;
    }

    RankManager* ranks = nullptr;
};

TEST_F(RankTest, AScoreFillsTheRankAndCarriesTheSurplusOn) {
    struct Case {
        int rank;
        float progress;
        float score;
        int endRank;
        std::vector<float> endProgress;  // of ranks 1 to 4
    };
    const std::vector<Case> cases{
        {1, 0, 2500, 3, {1000, 1000, 500, 0}}, {1, 990, 10, 2, {1000, 0, 0, 0}},
        {4, 1400, 300, 4, {0, 0, 0, 1700}},    {1, 995, 9, 2, {1000, 4, 0, 0}},
        {2, 10, 0, 2, {0, 10, 0, 0}},
    };
    for (const Case& c : cases) {
        for (int r = 1; r <= 4; ++r) {
            Prefs().SetFloat("Rank_" + std::to_string(r) + "_progress", 0.0f);
        }
        SetRank(c.rank, c.progress);
        ranks->AddScoreToRank(c.score);
        EXPECT_EQ(Prefs().GetInt("currentRank"), c.endRank) << c.rank << "+" << c.score;
        for (int r = 1; r <= 4; ++r) {
            EXPECT_FLOAT_EQ(Progress(r), c.endProgress[static_cast<size_t>(r - 1)]) << "rank " << r;
        }
    }
}

TEST_F(RankTest, WithThreePicturesTheThirdRankIsTheLast) {
    ranks->rankImages = {"Rank_1", "Rank_2", "Rank_3"};
    SetRank(3, 1400);
    ranks->AddScoreToRank(300);
    EXPECT_EQ(Prefs().GetInt("currentRank"), 3);
    EXPECT_FLOAT_EQ(Progress(3), 1700);
}

TEST_F(RankTest, TheStartScreenShowsTheStoredRankByNameAndAFullBarPastTheLastRequirement) {
    auto* canvas = engine.ActiveScene().CreateObject("Rank");
    ranks->currentRankImage = canvas->AddComponent<platform::Image>();
    ranks->experienceFillBar = engine.ActiveScene().CreateObject("Bar")->AddComponent<platform::Image>();
    ranks->experienceText = engine.ActiveScene().CreateObject("Text")->AddComponent<platform::Text>();
    ranks->rankNameText = engine.ActiveScene().CreateObject("Name")->AddComponent<platform::Text>();
    SetRank(4, 1700);
    engine.Frame(kStep);
    EXPECT_EQ(ranks->currentRankImage.Get()->Picture(), "Rank_4");
    EXPECT_FLOAT_EQ(ranks->experienceFillBar.Get()->FillAmount(), 1.0f);
    EXPECT_EQ(ranks->experienceText.Get()->GetText(), "1700/1500");
    EXPECT_EQ(ranks->rankNameText.Get()->GetText(), "THE FRONT MAN");
}

TEST_F(RankTest, ABadSaveIsNamedInAWarningAndTheCountGoesOn) {
    // Hand edits through the prefs tool: a negative progress, one that is not
    // a number, one of the wrong type, and a rank that does not exist.
    SetRank(1, -50);
    ranks->AddScoreToRank(10);
    EXPECT_FLOAT_EQ(Progress(1), 10);

    SetRank(1, std::numeric_limits<float>::quiet_NaN());
    ranks->AddScoreToRank(10);
    EXPECT_FLOAT_EQ(Progress(1), 10);

    Prefs().SetString("Rank_1_progress", "lots");
    ranks->AddScoreToRank(10);
    EXPECT_FLOAT_EQ(Progress(1), 10);

    Prefs().SetInt("currentRank", 9);
    ranks->AddScoreToRank(10);
    EXPECT_EQ(Prefs().GetInt("currentRank"), 4);
    EXPECT_FLOAT_EQ(Progress(4), 10);

    const std::vector<std::string> warnings = Warnings();
    ASSERT_EQ(warnings.size(), 4u);
    EXPECT_THAT(warnings[0], HasSubstr("\"Rank_1_progress\" is -50"));
    EXPECT_THAT(warnings[1], HasSubstr("not a number"));
    EXPECT_THAT(warnings[2], HasSubstr("\"Rank_1_progress\""));
    EXPECT_THAT(warnings[3], HasSubstr("\"currentRank\" is 9"));
}

TEST_F(RankTest, AMissingRankPictureIsNamedAndLeavesTheImageAlone) {
    ranks->rankImages = {"Rank_1", "Rank_3", "Rank_4", "Rank_5"};
    ranks->currentRankImage = engine.ActiveScene().CreateObject("Rank")->AddComponent<platform::Image>();
    ranks->currentRankImage.Get()->SetPicture("Rank_1");
    SetRank(2, 0);
    engine.Frame(kStep);
    EXPECT_EQ(ranks->currentRankImage.Get()->Picture(), "Rank_1");
    EXPECT_THAT(Warnings(), ::testing::Contains(HasSubstr("no rank picture named 'Rank_2'")));
}

TEST_F(RankTest, TheInfoPanelReadsTheRankEachTimeItOpens) {
    auto* panel = engine.ActiveScene().CreateObject("InfoPannel");
    panel->SetActive(false);
    auto* info = panel->AddComponent<game::InfoPanelManager>();
    info->rankImage = engine.ActiveScene().CreateObject("rankImage", panel)->AddComponent<platform::Image>();
    info->rankScoreText = engine.ActiveScene().CreateObject("score", panel)->AddComponent<platform::Text>();
    info->fillImage = engine.ActiveScene().CreateObject("fill", panel)->AddComponent<platform::Image>();
    info->rankNameText = engine.ActiveScene().CreateObject("name", panel)->AddComponent<platform::Text>();
    SetRank(3, 750.4f);
    panel->SetActive(true);
    EXPECT_EQ(info->rankNameText.Get()->GetText(), "THE SQUARES");
    EXPECT_EQ(info->rankScoreText.Get()->GetText(), "750/1500");
    EXPECT_NEAR(info->fillImage.Get()->FillAmount(), 0.5f, 1e-3);
    EXPECT_EQ(info->rankImage.Get()->Picture(), "Rank_3");
    // Closed, the rank moves on, opened again: the new state.
    panel->SetActive(false);
    SetRank(4, 0);
    panel->SetActive(true);
    EXPECT_EQ(info->rankNameText.Get()->GetText(), "THE FRONT MAN");
    EXPECT_EQ(info->rankScoreText.Get()->GetText(), "0/1500");
}

// The score screen of a passed level, hidden until shown, with its widgets.
class ScoreScreenTest : public RankTest {
protected:
    ScoreScreenTest() {
        platform::Scene& scene = engine.ActiveScene();
        screenObject = scene.CreateObject("ScoreUI");
        screenObject->SetActive(false);
        screen = screenObject->AddComponent<ScoreUIManager>();
        screen->rankImage = scene.CreateObject("rankImage", screenObject)->AddComponent<platform::Image>();
        screen->rankBarFillImage = scene.CreateObject("fill", screenObject)->AddComponent<platform::Image>();
        screen->rankScoreText =
            scene.CreateObject("rankScoreText", screenObject)->AddComponent<platform::Text>();
        screen->scoreText = scene.CreateObject("scoreText", screenObject)->AddComponent<platform::Text>();
        screen->rankNameText =
            scene.CreateObject("rankNameText", screenObject)->AddComponent<platform::Text>();
        auto* bar = scene.CreateObject("rankBar", screenObject);
        screen->rankBarAnimator = bar->AddComponent<platform::Animator>();
        screen->rankFillAnimator =
            scene.CreateObject("fillAnimator", screenObject)->AddComponent<platform::Animator>();
        screen->confettiParticle =
            scene.CreateObject("confetti", screenObject)->AddComponent<game::UiConfetti>();
        button = scene.CreateObject("nextLevelButton");
        button->SetActive(false);
        screen->nextLevelButton = button;
    }
    void Session(int kills, int headshots, int allowance) {
        Prefs().SetInt("session_kill", kills);
        Prefs().SetInt("session_headshot", headshots);
        Prefs().SetInt("session_escape_allowance", allowance);
    }
    // Shows the screen and runs frames until the count ends (or `limit` frames).
    int ShowAndCount(int limit = 5000) {
        engine.Frame(kStep);  // the level scene's first frame
        screenObject->SetActive(true);
        int frames = 0;
        while (!button->ActiveSelf() && frames < limit) {
            engine.Frame(kStep);
            ++frames;
        }
        return frames;
    }

    platform::GameObject* screenObject = nullptr;
    platform::GameObject* button = nullptr;
    ScoreUIManager* screen = nullptr;
};

TEST_F(ScoreScreenTest, TheScoreIsKillsAndHeadshotsTimesTheEscapeAllowanceTimesThree) {
    struct Case {
        int kills, headshots, allowance, score;
    };
    for (const Case& c : std::vector<Case>{{10, 4, 3, 126}, {10, 4, 1, 42}, {0, 0, 3, 0}, {5, 0, 2, 30}}) {
        Session(c.kills, c.headshots, c.allowance);
        EXPECT_EQ(screen->GetScore(), c.score);
    }
    // A hand-edited allowance below 0 counts nothing rather than taking coins away.
    Session(10, 4, -3);
    EXPECT_EQ(screen->GetScore(), 0);
}

TEST_F(ScoreScreenTest, TheCountEndsByStoringHalfAsCoinsAndTheWholeInTheRank) {
    Session(10, 4, 3);
    const int frames = ShowAndCount();
    // A second's wait, then one point per frame.
    EXPECT_NEAR(frames, 60 + 126, 2);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("coin"), 100.0f + 63.0f);
    EXPECT_FLOAT_EQ(Progress(1), 126.0f);
    // The score text goes on the step that shows the button.
    EXPECT_FALSE(screen->scoreText.Get()->GetGameObject().ActiveSelf());
    EXPECT_EQ(screen->rankScoreText.Get()->GetText(), "126/1000");
    // Showing it again counts nothing more.
    screenObject->SetActive(false);
    screenObject->SetActive(true);
    for (int i = 0; i < 300; ++i) {
        engine.Frame(kStep);
    }
    EXPECT_FLOAT_EQ(Prefs().GetFloat("coin"), 163.0f);
}

TEST_F(ScoreScreenTest, ARankFilledDuringTheCountMovesOnWithAFlourish) {
    SetRank(1, 995);
    Session(1, 2, 1);  // 9 points
    engine.Frame(kStep);
    screenObject->SetActive(true);
    std::vector<std::string> shown;
    bool rankUp = false;
    while (!button->ActiveSelf()) {
        engine.Frame(kStep);
        rankUp = rankUp || screen->rankBarAnimator.Get()->IsTriggerSet(ScoreUIManager::RankUp);
        const std::string text = screen->rankScoreText.Get()->GetText();
        if (shown.empty() || shown.back() != text) {
            shown.push_back(text);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"995/1000", "996/1000", "997/1000", "998/1000", "999/1000",
                                               "1000/1000", "1/1000", "2/1000", "3/1000", "4/1000"}));
    EXPECT_TRUE(rankUp);
    EXPECT_EQ(screen->confettiParticle.Get()->PlayCount(), 1);
    EXPECT_EQ(screen->rankImage.Get()->Picture(), "Rank_2");
    EXPECT_EQ(screen->rankNameText.Get()->GetText(), "THE TRIANGLES");
    EXPECT_EQ(Prefs().GetInt("currentRank"), 2);
    EXPECT_FLOAT_EQ(Progress(2), 4.0f);
}

TEST_F(ScoreScreenTest, AScoreOfNothingLeavesTheBarWhereTheRankStoodUnderTheRanksName) {
    Session(0, 0, 3);
    ShowAndCount();
    EXPECT_EQ(screen->rankNameText.Get()->GetText(), "THE CIRCLES");
    EXPECT_EQ(screen->rankScoreText.Get()->GetText(), "0/1000");
    EXPECT_FLOAT_EQ(screen->rankBarFillImage.Get()->FillAmount(), 0.0f);
    EXPECT_FLOAT_EQ(Progress(1), 0.0f);
    EXPECT_FALSE(screen->scoreText.Get()->GetGameObject().ActiveSelf());
}

TEST_F(ScoreScreenTest, TheLastRankNeverRises) {
    SetRank(4, 1490);
    Session(20, 0, 1);  // 60 points
    ShowAndCount();
    EXPECT_EQ(screen->rankScoreText.Get()->GetText(), "1550/1500");
    EXPECT_FLOAT_EQ(screen->rankBarFillImage.Get()->FillAmount(), 1.0f);
    EXPECT_EQ(screen->confettiParticle.Get()->PlayCount(), 0);
    EXPECT_EQ(Prefs().GetInt("currentRank"), 4);
    EXPECT_FLOAT_EQ(Progress(4), 1550.0f);
}

}  // namespace
