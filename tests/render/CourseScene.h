#pragma once

#include <string>

#include "FigureBuilder.h"
#include "platform/animation/Animator.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/render/components/FigurePoses.h"
#include "platform/render/components/Light.h"
#include "platform/render/components/MeshRenderer.h"
#include "platform/render/components/SkinnedMeshRenderer.h"

namespace render_test {

// A scene like a level of the game, for looking at and for timing: the last
// map (60 contestants, its guards and boss), extra blocks up to `boxes` box
// renderers on the course, the tower with its guard and the killer guard,
// lit by a sun, seen from the tower 12 m up. Most contestants run, some
// are frozen mid-stride, a few lie dead, some dance.
struct CourseScene {
    platform::Camera* camera = nullptr;
    platform::GameObject* towerGuard = nullptr;
    platform::GameObject* killerGuard = nullptr;
    int boxes = 0;

    static CourseScene Build(platform::Engine& engine, const platform::Resources& resources, int boxes,
                             const std::string& map = "Maps/Map_5") {
        using namespace platform;
        CourseScene made;
        Scene& scene = engine.ActiveScene();
        Random random(7);

        GameObject* sun = scene.CreateObject("Sun");
        // Behind the player's right shoulder, as the game's levels light it.
        sun->GetTransform().SetEulerAngles(Vec3(53.0f, -146.0f, 0.0f));
        sun->AddComponent<Light>();

        InstantiateLook(scene, resources, map, Vec3(0.0f));
        for (const auto* renderer : scene.FindObjectsOfType<MeshRenderer>()) {
            made.boxes += renderer->mesh == "box" ? 1 : 0;
        }
        static const char* kBlockColours[] = {"block", "wallYellow", "wallTeal", "wallPink"};
        for (int i = 0; made.boxes < boxes; ++i, ++made.boxes) {
            GameObject* block = scene.CreateObject("Block_" + std::to_string(i));
            const float x = random.Range(-10.5f, 10.5f);
            const float z = random.Range(-62.0f, -4.0f);
            const Vec3 size(random.Range(0.4f, 1.6f), random.Range(0.3f, 1.4f), random.Range(0.4f, 1.6f));
            block->GetTransform().SetPosition(Vec3(x, 0.5f * size.y, z));
            block->GetTransform().SetEulerAngles(Vec3(0.0f, random.Range(0.0f, 90.0f), 0.0f));
            auto* mesh = block->AddComponent<MeshRenderer>();
            mesh->mesh = "box";
            mesh->size = size;
            mesh->materials = {kBlockColours[i % 4]};
        }

        GameObject* tower = scene.CreateObject("SniperTower");
        tower->GetTransform().SetPosition(Vec3(0.0f, 0.0f, 18.0f));
        auto* towerMesh = tower->AddComponent<MeshRenderer>();
        towerMesh->model = "Tower";
        towerMesh->materials = {"tower", "towerDark"};
        towerMesh->castShadow = true;
        // Hidden, as in the game until a level ends.
        made.towerGuard = InstantiateLook(scene, resources, "templates/TowerGuard", Vec3(0.0f, 10.2f, 18.0f),
                                          QuatFromEuler(Vec3(0.0f, 180.0f, 0.0f)));
        made.killerGuard = InstantiateLook(scene, resources, "templates/KillerGuard", Vec3(5.0f, 0.0f, 11.0f),
                                           QuatFromEuler(Vec3(0.0f, -35.0f, 0.0f)));
        int i = 0;
        for (auto* animator : scene.FindObjectsOfType<Animator>()) {
            GameObject& figure = animator->GetGameObject();
            if (figure.Tag() == "OldMan") {
                animator->SetBool("Run", true);
            }
            if (figure.Tag() != "NPC") {
                continue;
            }
            const int kind = i++ % 12;
            if (kind == 5) {
                // Fallen: the rag-doll has the bones, tipped over.
                animator->SetEnabled(false);
                if (Transform* hips = figure.GetTransform().Find("mixamorig:Hips")) {
                    hips->SetLocalPosition(Vec3(0.0f, 0.18f, 0.0f));
                    hips->SetLocalEulerAngles(Vec3(-88.0f, random.Range(0.0f, 360.0f), 0.0f));
                }
                for (auto* body : figure.GetComponentsInChildren<SkinnedMeshRenderer>()) {
                    std::vector<std::string> dead(body->Materials().size(), "mortSkin");
                    if (dead.size() > 1) {
                        dead[1] = "mortClothing";
                    }
                    body->SetMaterials(dead);
                }
            } else if (kind == 9) {
                animator->SetBool("Dance", true);
            } else if (kind == 2 || kind == 7) {
                // Stopped on red: still in the running pose.
                animator->SetBool("Run", true);
                animator->SetSpeed(0.0f);
            } else {
                animator->SetBool("Run", true);
                animator->SetSpeed(random.Range(0.9f, 1.3f));
            }
        }

        GameObject* eye = scene.CreateObject("Main Camera");
        eye->SetTag("MainCamera");
        eye->GetTransform().SetPosition(Vec3(0.0f, 12.0f, 18.0f));
        eye->GetTransform().SetRotation(QuatFromEuler(Vec3(0.0f, 180.0f, 0.0f)) *
                                        QuatFromEuler(Vec3(10.0f, 0.0f, 0.0f)));
        made.camera = eye->AddComponent<Camera>();
        made.camera->cullingMask = ~(1 << 8);
        return made;
    }
};

}  // namespace render_test

namespace render_test {

// Every figure of the game side by side on a patch of sand, for looking at
// the models and poses up close.
inline platform::Camera* BuildLineup(platform::Engine& engine, const platform::Resources& resources) {
    using namespace platform;
    Scene& scene = engine.ActiveScene();
    GameObject* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetEulerAngles(Vec3(53.0f, -146.0f, 0.0f));
    sun->AddComponent<Light>();
    GameObject* ground = scene.CreateObject("Ground");
    ground->GetTransform().SetPosition(Vec3(0.0f, -0.5f, 0.0f));
    auto* sand = ground->AddComponent<MeshRenderer>();
    sand->mesh = "box";
    sand->size = Vec3(40.0f, 1.0f, 40.0f);
    sand->materials = {"ground"};

    struct Figure {
        const char* path;
        const char* state;
        float speed;
    };
    const Figure figures[] = {
        {"templates/Contestant", "Run", 1.0f},   {"templates/Contestant", "Frozen", 0.0f},
        {"templates/Contestant", "Dance", 1.0f}, {"templates/Contestant", "Dead", 1.0f},
        {"templates/Contestant", "Idle", 1.0f},  {"templates/Guard", "", 1.0f},
        {"templates/KillerGuard", "", 1.0f},     {"templates/TowerGuard", "Dance", 1.0f},
        {"templates/Boss", "Run", 1.0f},
    };
    float x = -4.8f;
    for (const Figure& f : figures) {
        GameObject* figure = InstantiateLook(scene, resources, f.path, Vec3(x, 0.0f, 0.0f));
        x += 1.2f;
        if (figure == nullptr) {
            continue;
        }
        figure->SetActive(true);
        auto* animator = figure->GetComponent<Animator>();
        const std::string state = f.state;
        if (state == "Run" || state == "Frozen") {
            animator->SetBool("Run", true);
        } else if (const auto* poses = figure->GetComponent<FigurePoses>();
                   state == "Dance" && !poses->celebrateOn.empty()) {
            animator->SetTrigger(poses->celebrateOn);
        } else if (state == "Dance") {
            animator->SetBool("Dance", true);
        } else if (state == "Dead") {
            animator->SetEnabled(false);
            if (Transform* hips = figure->GetTransform().Find("mixamorig:Hips")) {
                hips->SetLocalPosition(Vec3(0.0f, 0.2f, 0.3f));
                hips->SetLocalEulerAngles(Vec3(-85.0f, 20.0f, 0.0f));
            }
            for (auto* body : figure->GetComponentsInChildren<SkinnedMeshRenderer>()) {
                std::vector<std::string> dead(body->Materials().size(), "mortSkin");
                if (dead.size() > 1) {
                    dead[1] = "mortClothing";
                }
                body->SetMaterials(dead);
            }
        }
        animator->SetSpeed(f.speed);
    }
    GameObject* eye = scene.CreateObject("Main Camera");
    eye->SetTag("MainCamera");
    eye->GetTransform().SetPosition(Vec3(0.0f, 1.6f, 7.5f));
    eye->GetTransform().SetRotation(QuatFromEuler(Vec3(0.0f, 180.0f, 0.0f)) *
                                    QuatFromEuler(Vec3(6.0f, 0.0f, 0.0f)));
    auto* camera = eye->AddComponent<Camera>();
    camera->fieldOfView = 50.0f;
    return camera;
}

}  // namespace render_test
