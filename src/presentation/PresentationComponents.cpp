#include "level/GameComponents.h"

#include "platform/data/ComponentRegistry.h"
#include "platform/ui/OperationArgument.h"
#include "platform/ui/OperationRegistry.h"
#include "presentation/AdPanel.h"
#include "presentation/GraphicRaycastControl.h"
#include "presentation/HitMarker.h"
#include "presentation/PauseMenu.h"
#include "presentation/PointerWording.h"
#include "presentation/SettingsPanel.h"
#include "presentation/SoundManager.h"
#include "presentation/TargetMarkers.h"
#include "presentation/TutorialEndUI.h"
#include "presentation/TutorialOffer.h"
#include "presentation/UIManager.h"
#include "presentation/UiConfetti.h"

namespace game {

namespace {

// Every public operation of UIManager, so the scene's controls and
// animations can call any of them by name.
void RegisterUiManagerOperations(platform::OperationRegistry& operations) {
    using Op = void (UIManager::*)();
    const std::pair<const char*, Op> plain[] = {
        {"OpenStartUI", &UIManager::OpenStartUI},
        {"CloseStartUI", &UIManager::CloseStartUI},
        {"OpenInGameUI", &UIManager::OpenInGameUI},
        {"CloseInGameUI", &UIManager::CloseInGameUI},
        {"OpenShopUI", &UIManager::OpenShopUI},
        {"CloseShopUI", &UIManager::CloseShopUI},
        {"OpenGameOverUI", &UIManager::OpenGameOverUI},
        {"CloseGameOverUI", &UIManager::CloseGameOverUI},
        {"OpenWinUI", &UIManager::OpenWinUI},
        {"CloseWinUI", &UIManager::CloseWinUI},
        {"OpenFailUI", &UIManager::OpenFailUI},
        {"CloseFailUI", &UIManager::CloseFailUI},
        {"OpenProgressUI", &UIManager::OpenProgressUI},
        {"CloseProgressUI", &UIManager::CloseProgressUI},
        {"OpenStats", &UIManager::OpenStats},
        {"CloseStats", &UIManager::CloseStats},
        {"OpenLightUI", &UIManager::OpenLightUI},
        {"CloseLightUI", &UIManager::CloseLightUI},
        {"OpenGreenLight", &UIManager::OpenGreenLight},
        {"OpenRedLight", &UIManager::OpenRedLight},
        {"OpenPlayerCountText", &UIManager::OpenPlayerCountText},
        {"ClosePlayerCountText", &UIManager::ClosePlayerCountText},
        {"OpenKillIndicator", &UIManager::OpenKillIndicator},
        {"CloseKillIndicator", &UIManager::CloseKillIndicator},
        {"OpenAllFailWarning", &UIManager::OpenAllFailWarning},
        {"OpenWarningBloodUI", &UIManager::OpenWarningBloodUI},
        {"CloseTutorialUI", &UIManager::CloseTutorialUI},
        {"OpenMainTutorialUI", &UIManager::OpenMainTutorialUI},
        {"CloseMainTutorialUI", &UIManager::CloseMainTutorialUI},
        {"OpenMoveRightUI", &UIManager::OpenMoveRightUI},
        {"OpenMoveLeftUI", &UIManager::OpenMoveLeftUI},
        {"OpenMoveBottomUI", &UIManager::OpenMoveBottomUI},
        {"CloseMoveHorizontalUI", &UIManager::CloseMoveHorizontalUI},
        {"CloseMoveVerticalUI", &UIManager::CloseMoveVerticalUI},
        {"PlayHeadshotAnimation", &UIManager::PlayHeadshotAnimation},
        {"OpenGunSwitchBtn", &UIManager::OpenGunSwitchBtn},
        {"OpenPrimaryGunSwitchButton", &UIManager::OpenPrimaryGunSwitchButton},
        {"OpenSecondaryGunSwitchButton", &UIManager::OpenSecondaryGunSwitchButton},
        {"CloseGunSwitchBtn", &UIManager::CloseGunSwitchBtn},
        {"OpenTryAgainButton", &UIManager::OpenTryAgainButton},
        {"OpenNextLevelButton", &UIManager::OpenNextLevelButton},
        {"NextLevelButton", &UIManager::NextLevelButton},
        {"OpenWatchAdButton", &UIManager::OpenWatchAdButton},
        {"CloseWatchAdButton", &UIManager::CloseWatchAdButton},
        {"OpenLoseItButton", &UIManager::OpenLoseItButton},
        {"OpenCorrectUI", &UIManager::OpenCorrectUI},
        {"PlayerEscapedWarning", &UIManager::PlayerEscapedWarning},
        {"UpdateStats", &UIManager::UpdateStats},
        {"UpdateTotalKillText", &UIManager::UpdateTotalKillText},
        {"UpdateLevelText", &UIManager::UpdateLevelText},
        {"UpdateMistakesMadeText", &UIManager::UpdateMistakesMadeText},
        {"UpdateBulletsFiredText", &UIManager::UpdateBulletsFiredText},
        {"UpdateBulletsHitText", &UIManager::UpdateBulletsHitText},
        {"UpdateHeadshotText", &UIManager::UpdateHeadshotText},
    };
    for (const auto& [name, op] : plain) {
        operations.Register<UIManager>(name, op);
    }
    operations.Register<UIManager>("UpdatePlayerEscapeUI", &UIManager::UpdatePlayerEscapeUI);
    operations.Register<UIManager>("UpdatePlayerCount", &UIManager::UpdatePlayerCount);
    // A binding's argument is text: "true" (or any non-zero number) is a guard kill.
    operations.Register(UIManager::StaticTypeName, "FailResultTextControl",
                        [](platform::Component& target, const platform::OperationArgument& argument) {
                            if (auto* ui = dynamic_cast<UIManager*>(&target)) {
                                ui->FailResultTextControl(argument.Text() == "true" || argument.AsInt() != 0);
                            }
                        });
}

}  // namespace

void RegisterPresentationComponents() {
    auto& registry = platform::ComponentRegistry::Instance();
    registry.Register<UIManager>();
    registry.Register<SoundManager>();
    registry.Register<GraphicRaycastControl>();
    registry.Register<TutorialEndUI>();
    registry.Register<TutorialOffer>();
    registry.Register<PointerWording>();
    registry.Register<UiConfetti>();
    registry.Register<AdPanel>();
    registry.Register<HitMarker>();
    registry.Register<TargetMarkers>();

    RegisterUiManagerOperations(platform::OperationRegistry::Instance());
    // Sounds by name, for controls and animations that want one.
    auto& operations = platform::OperationRegistry::Instance();
    operations.Register<SoundManager>("Play", &SoundManager::Play);
    operations.Register<SoundManager>("Stop", &SoundManager::Stop);
    operations.Register<SoundManager>("StopAll", &SoundManager::StopAll);
    operations.Register<TutorialOffer>("PlayTutorial", &TutorialOffer::PlayTutorial);
    operations.Register<TutorialOffer>("CloseOffer", &TutorialOffer::CloseOffer);
    operations.Register<AdPanel>("CloseAd", &AdPanel::CloseAd);

    registry.Register<PauseMenu>();
    registry.Register<SettingsPanel>();
    operations.Register<PauseMenu>("Pause", &PauseMenu::Pause);
    operations.Register<PauseMenu>("Resume", &PauseMenu::Resume);
    operations.Register<PauseMenu>("OpenSettings", &PauseMenu::OpenSettings);
    operations.Register<PauseMenu>("QuitToStartScreen", &PauseMenu::QuitToStartScreen);
    operations.Register<PauseMenu>("Quit", &PauseMenu::Quit);
    using Step = void (SettingsPanel::*)();
    for (const auto& [name, step] : std::initializer_list<std::pair<const char*, Step>>{
             {"Open", &SettingsPanel::Open},
             {"Close", &SettingsPanel::Close},
             {"VolumeDown", &SettingsPanel::VolumeDown},
             {"VolumeUp", &SettingsPanel::VolumeUp},
             {"ToggleEffects", &SettingsPanel::ToggleEffects},
             {"SensitivityDown", &SettingsPanel::SensitivityDown},
             {"SensitivityUp", &SettingsPanel::SensitivityUp},
             {"ScopedSensitivityDown", &SettingsPanel::ScopedSensitivityDown},
             {"ScopedSensitivityUp", &SettingsPanel::ScopedSensitivityUp},
             {"ToggleMarkTargets", &SettingsPanel::ToggleMarkTargets},
             {"ToggleInvertY", &SettingsPanel::ToggleInvertY},
             {"ToggleFullscreen", &SettingsPanel::ToggleFullscreen},
             {"ToggleVsync", &SettingsPanel::ToggleVsync},
             {"ToggleHaptics", &SettingsPanel::ToggleHaptics},
         }) {
        operations.Register<SettingsPanel>(name, step);
    }
}

}  // namespace game
