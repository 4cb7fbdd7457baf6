#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "platform/physics/Physics.h"
#include "platform/physics/ShapeGeometry.h"

namespace platform::testing {
namespace {

using RaycastTest = PhysicsFixture;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(RaycastTest, ReportsTheNearestColliderAlongTheRay) {
    Sphere("Far", Vec3(0, 0, 10), 1.0f);
    Sphere("Near", Vec3(0, 0, 5), 0.5f);
    Box("Wall", Vec3(0, 0, 20), Vec3(4, 4, 1));
    Sphere("Aside", Vec3(3, 0, 2), 0.5f);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(GetScene(), Vec3(0), Vec3(0, 0, 7), hit));
    EXPECT_EQ(hit.gameObject->Name(), "Near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    ExpectNear(hit.point, Vec3(0, 0, 4.5f));
    ExpectNear(hit.normal, Vec3(0, 0, -1));

    ASSERT_TRUE(Physics::Raycast(GetScene(), Ray{Vec3(0, 0, 30), Vec3(0, 0, -1)}, hit));
    EXPECT_EQ(hit.gameObject->Name(), "Wall");
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    ExpectNear(hit.normal, Vec3(0, 0, 1));

    EXPECT_FALSE(Physics::Raycast(GetScene(), Vec3(0), Vec3(0, 0, 1), hit, 4.4f));
    EXPECT_FALSE(Physics::Raycast(GetScene(), Vec3(0), Vec3(0, 1, 0), hit));
    EXPECT_FALSE(Physics::Raycast(GetScene(), Vec3(0), Vec3(0), hit));
}

TEST_F(RaycastTest, TheClosestHitAmongManyIsTheNearestOfAllShapesTestedOneByOne) {
    Random& random = engine.GetRandom();
    std::vector<Collider*> colliders;
    for (int i = 0; i < 300; ++i) {
        const float x = random.Range(-20.0f, 20.0f);
        const float y = random.Range(-20.0f, 20.0f);
        const float z = random.Range(-20.0f, 20.0f);
        GameObject* object = Object("Thing" + std::to_string(i), Vec3(x, y, z));
        const float pitch = random.Range(0.0f, 360.0f);
        const float yaw = random.Range(0.0f, 360.0f);
        object->GetTransform().SetLocalRotation(QuatFromEuler(Vec3(pitch, yaw, 0)));
        const float size = random.Range(0.2f, 2.0f);
        Collider* collider = nullptr;
        switch (i % 3) {
            case 0:
                collider = object->AddComponent<SphereCollider>();
                static_cast<SphereCollider*>(collider)->SetRadius(size);
                break;
            case 1: {
                auto* capsule = object->AddComponent<CapsuleCollider>();
                capsule->SetRadius(size * 0.4f);
                capsule->SetHeight(size * 3.0f);
                capsule->SetDirection(i % 4 == 1 ? 2 : 1);
                collider = capsule;
                break;
            }
            default:
                collider = object->AddComponent<BoxCollider>();
                static_cast<BoxCollider*>(collider)->SetSize(Vec3(size, size * 0.5f, size * 2.0f));
                break;
        }
        collider->SetCenter(Vec3(0, size * 0.3f, 0));
        if (i % 4 == 0) {
            object->AddComponent<Rigidbody>()->SetKinematic(true);  // a compound child this time
        }
        colliders.push_back(collider);
    }
    Frames(1);

    int hits = 0;
    for (int ray = 0; ray < 300; ++ray) {
        const Vec3 origin(random.Range(-30.0f, 30.0f), random.Range(-30.0f, 30.0f),
                          random.Range(-30.0f, 30.0f));
        const Vec3 target(random.Range(-20.0f, 20.0f), random.Range(-20.0f, 20.0f),
                          random.Range(-20.0f, 20.0f));
        const Vec3 direction = glm::normalize(target - origin);
        Collider* nearest = nullptr;
        float best = Physics::kInfinity;
        for (Collider* collider : colliders) {
            const Transform& t = collider->GetTransform();
            const Quat toLocal = glm::inverse(t.Rotation());
            const Vec3 center = t.TransformPoint(collider->Center());
            float distance;
            Vec3 normal;
            if (ShapeGeometry::Raycast(collider->BuildShape(t.LossyScale()), toLocal * (origin - center),
                                       toLocal * direction, best, distance, normal) &&
                distance < best) {
                best = distance;
                nearest = collider;
            }
        }
        RaycastHit hit;
        const bool found = Physics::Raycast(GetScene(), origin, direction, hit);
        ASSERT_EQ(found, nearest != nullptr) << "ray " << ray;
        if (found) {
            ++hits;
            EXPECT_NEAR(hit.distance, best, 1e-2f) << "ray " << ray;  // grazing hits magnify rounding
            EXPECT_EQ(hit.collider, nearest) << "ray " << ray;
        }
    }
    EXPECT_GT(hits, 100) << "enough rays hit something to mean something";
}

// The game's field: figures spread wide, each one Bullet object while its
// limbs are kinematic, the ground and long walls, and shots straight down,
// along the axes and skimming at chest height: each limb is hit where its
// own body stands.
TEST_F(RaycastTest, ShotsAcrossAFieldOfFiguresHitWhatEachShapeTestedOneByOneHits) {
    Random& random = engine.GetRandom();
    std::vector<Collider*> colliders;
    colliders.push_back(Ground());
    colliders.push_back(Box("WallWest", Vec3(-61, 1.5f, 0), Vec3(1, 3, 120)));
    colliders.push_back(Box("WallEast", Vec3(61, 1.5f, 0), Vec3(1, 3, 120)));
    for (int i = 0; i < 150; ++i) {
        const Vec3 at(random.Range(-55.0f, 55.0f), 0, random.Range(-55.0f, 55.0f));
        GameObject* figure = Figure("Figure" + std::to_string(i), at, colliders);
        figure->GetTransform().SetRotation(AngleAxis(random.Range(0.0f, 360.0f), kUp));
    }
    Frames(1);
    std::vector<std::pair<Vec3, Vec3>> rays;
    for (int i = 0; i < 400; ++i) {
        const Vec3 origin(random.Range(-70.0f, 70.0f), random.Range(0.2f, 12.0f),
                          random.Range(-70.0f, 70.0f));
        const Vec3 target(random.Range(-55.0f, 55.0f), random.Range(0.0f, 2.0f), random.Range(-55.0f, 55.0f));
        rays.emplace_back(origin, glm::normalize(target - origin));
    }
    for (int i = 0; i < 60; ++i) {
        const float x = std::floor(random.Range(-50.0f, 50.0f));
        const float z = std::floor(random.Range(-50.0f, 50.0f));
        rays.emplace_back(Vec3(x, 1.2f, -70.0f), Vec3(0, 0, 1));
        rays.emplace_back(Vec3(70.0f, 1.0f, z + 0.5f), Vec3(-1, 0, 0));
        rays.emplace_back(Vec3(x + 0.3f, 5.0f, z), Vec3(0, -1, 0));
    }
    int figureHits = 0;
    int checked = 0;
    for (size_t r = 0; r < rays.size(); ++r) {
        const auto& [origin, direction] = rays[r];
        // Nearest and next nearest, so a ray grazing two shapes at once is not judged.
        Collider* nearest = nullptr;
        float best = Physics::kInfinity;
        float second = Physics::kInfinity;
        for (Collider* collider : colliders) {
            if (collider->IsTrigger()) {
                continue;  // shots pass through the figures' triggers
            }
            const Placed placed = PlacedOf(*collider);
            const glm::mat3 back = glm::transpose(placed.rotation);
            float distance;
            Vec3 normal;
            if (ShapeGeometry::Raycast(placed.shape, back * (origin - placed.center), back * direction,
                                       Physics::kInfinity, distance, normal)) {
                if (distance < best) {
                    second = best;
                    best = distance;
                    nearest = collider;
                } else {
                    second = std::min(second, distance);
                }
            }
        }
        if (second - best < 1e-3f) {
            continue;
        }
        ++checked;
        RaycastHit hit;
        const bool found = Physics::Raycast(GetScene(), origin, direction, hit);
        ASSERT_EQ(found, nearest != nullptr) << "ray " << r;
        if (found) {
            EXPECT_EQ(hit.collider, nearest) << "ray " << r;
            // Far off, the entry into a round shape is the difference of two
            // large squares: rounding moves it by centimetres, here and in
            // the world alike, unless the ray meets the shape head on.
            const bool grazing = std::abs(glm::dot(hit.normal, direction)) < 0.5f;
            EXPECT_NEAR(hit.distance, best, grazing ? std::max(1e-2f, 1e-3f * best) : 1e-2f) << "ray " << r;
            figureHits += hit.rigidbody != nullptr ? 1 : 0;
        }
    }
    EXPECT_GT(checked, 550);
    EXPECT_GT(figureHits, 60) << "enough shots find a figure to mean something";
}

TEST_F(RaycastTest, SkipsTheColliderItStartsInside) {
    Sphere("Shell", Vec3(0), 2.0f);
    Sphere("Beyond", Vec3(0, 0, 6), 1.0f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(GetScene(), Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.gameObject->Name(), "Beyond");
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
}

struct ShapeCase {
    const char* name;
    ColliderShape shape;
    Vec3 origin;
    Vec3 direction;
    bool hits;
    float distance;
    Vec3 normal;
};

TEST(ShapeGeometryTest, RaysEnterEachShapeWhereItsSurfaceIs) {
    const ColliderShape ball = ColliderShape::Sphere(1.0f);
    const ColliderShape upright = ColliderShape::Capsule(0.5f, 1.0f, 1);
    const ColliderShape lying = ColliderShape::Capsule(0.5f, 1.0f, 0);
    const ColliderShape box = ColliderShape::Box(Vec3(1, 2, 3));
    const float capX = -std::sqrt(0.25f - 0.04f);
    const ShapeCase cases[] = {
        {"ball front", ball, Vec3(0, 0, -5), Vec3(0, 0, 1), true, 4.0f, Vec3(0, 0, -1)},
        {"ball missed", ball, Vec3(0, 1.01f, -5), Vec3(0, 0, 1), false, 0, Vec3(0)},
        {"ball behind", ball, Vec3(0, 0, 5), Vec3(0, 0, 1), false, 0, Vec3(0)},
        {"ball from inside", ball, Vec3(0, 0.5f, 0), Vec3(0, 0, 1), false, 0, Vec3(0)},
        {"capsule side", upright, Vec3(-5, 0.7f, 0), Vec3(1, 0, 0), true, 4.5f, Vec3(-1, 0, 0)},
        {"capsule cap from the side", upright, Vec3(-5, 1.2f, 0), Vec3(1, 0, 0), true, 5.0f + capX,
         Vec3(capX, 0.2f, 0) / 0.5f},
        {"capsule down its axis", upright, Vec3(0, 5, 0), Vec3(0, -1, 0), true, 3.5f, Vec3(0, 1, 0)},
        {"capsule up its axis", upright, Vec3(0, -5, 0), Vec3(0, 1, 0), true, 3.5f, Vec3(0, -1, 0)},
        {"capsule above the cap", upright, Vec3(-5, 1.51f, 0), Vec3(1, 0, 0), false, 0, Vec3(0)},
        {"capsule from inside", upright, Vec3(0, 1.2f, 0), Vec3(1, 0, 0), false, 0, Vec3(0)},
        {"lying capsule top", lying, Vec3(0.9f, 5, 0), Vec3(0, -1, 0), true, 4.5f, Vec3(0, 1, 0)},
        {"lying capsule past its end", lying, Vec3(1.6f, 5, 0), Vec3(0, -1, 0), false, 0, Vec3(0)},
        {"box x face", box, Vec3(-5, 1.9f, 2.9f), Vec3(1, 0, 0), true, 4.0f, Vec3(-1, 0, 0)},
        {"box y face", box, Vec3(0.5f, 5, 0), Vec3(0, -1, 0), true, 3.0f, Vec3(0, 1, 0)},
        {"box z face", box, Vec3(0, 0, 9), Vec3(0, 0, -1), true, 6.0f, Vec3(0, 0, 1)},
        {"box slanted", box, Vec3(-3, 0, -3), glm::normalize(Vec3(1, 0, 1)), true, std::sqrt(8.0f),
         Vec3(-1, 0, 0)},
        {"box missed", box, Vec3(-5, 2.01f, 0), Vec3(1, 0, 0), false, 0, Vec3(0)},
        {"box from inside", box, Vec3(0.5f, 0, 0), Vec3(1, 0, 0), false, 0, Vec3(0)},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        float distance = -1.0f;
        Vec3 normal(0.0f);
        const bool hit = ShapeGeometry::Raycast(c.shape, c.origin, c.direction, 100.0f, distance, normal);
        ASSERT_EQ(hit, c.hits);
        if (c.hits) {
            EXPECT_NEAR(distance, c.distance, 1e-4f);
            ExpectNear(normal, c.normal);
            EXPECT_FALSE(
                ShapeGeometry::Raycast(c.shape, c.origin, c.direction, c.distance - 1e-3f, distance, normal))
                << "a hit beyond maxDistance must not count";
        }
    }
}

TEST_F(RaycastTest, CollidersTakeTheirObjectsRotationOffsetAndScale) {
    // A capsule lying along world x (its local y turned by 90 degrees about z),
    // shifted by its centre, on a scaled parent.
    GameObject* parent = Object("Parent", Vec3(10, 0, 0));
    parent->GetTransform().SetLocalScale(Vec3(2.0f));
    GameObject* child = Object("Lying", Vec3(10, 0, 0), parent);
    child->GetTransform().SetLocalRotation(QuatFromEuler(Vec3(0, 0, 90)));
    auto* capsule = child->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.25f);          // 0.5 once scaled
    capsule->SetHeight(2.0f);           // 4 long, caps included
    capsule->SetCenter(Vec3(0, 1, 0));  // local y is world -x: the centre is 2 m toward -x

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(GetScene(), Vec3(8.0f, 10, 0), Vec3(0, -1, 0), hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    ExpectNear(hit.normal, Vec3(0, 1, 0), 1e-3f);
    // Its segment runs over x = 6.5 .. 9.5 and its caps reach x = 6 and x = 10.
    EXPECT_TRUE(Physics::Raycast(GetScene(), Vec3(6.5f, 10, 0), Vec3(0, -1, 0), hit));
    EXPECT_FALSE(Physics::Raycast(GetScene(), Vec3(5.4f, 10, 0), Vec3(0, -1, 0), hit));
    EXPECT_FALSE(Physics::Raycast(GetScene(), Vec3(10.6f, 10, 0), Vec3(0, -1, 0), hit));
}

TEST_F(RaycastTest, HitReportsTheObjectOfTheBodyTheColliderBelongsTo) {
    SphereCollider* lone = Sphere("Lone", Vec3(0, 0, 5));

    GameObject* hips = Object("Hips", Vec3(3, 0, 0));
    auto* hipsBody = hips->AddComponent<Rigidbody>();
    hipsBody->SetKinematic(true);
    SphereCollider* pelvis = Sphere("Pelvis", Vec3(3, 0, 5), 0.5f, hips);
    GameObject* spine = Object("Spine", Vec3(6, 0, 0), hips);
    auto* spineBody = spine->AddComponent<Rigidbody>();
    spineBody->SetKinematic(true);
    SphereCollider* chest = Sphere("Chest", Vec3(6, 0, 5), 0.5f, spine);
    hips->AddComponent<SphereCollider>()->SetCenter(Vec3(0, 0, 10));

    struct Case {
        Vec3 origin;
        Collider* collider;
        GameObject* bodyObject;
        Rigidbody* body;
    };
    const Case cases[] = {
        {Vec3(0, 0, 0), lone, &lone->GetGameObject(), nullptr},
        {Vec3(3, 0, 0), pelvis, hips, hipsBody},
        {Vec3(6, 0, 0), chest, spine, spineBody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collider->GetGameObject().Name());
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(GetScene(), c.origin, Vec3(0, 0, 1), hit));
        EXPECT_EQ(hit.collider, c.collider);
        EXPECT_EQ(hit.gameObject, &c.collider->GetGameObject());
        EXPECT_EQ(hit.bodyObject, c.bodyObject);
        EXPECT_EQ(hit.rigidbody, c.body);
        EXPECT_EQ(c.collider->AttachedRigidbody(), c.body);
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(GetScene(), Vec3(3, 0, 8), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.gameObject, hips) << "a collider on the body's own object";
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);

    // A body that arrives later takes in the lone collider; when it goes, the collider stands alone again.
    auto* late = lone->GetGameObject().AddComponent<Rigidbody>();
    late->SetKinematic(true);
    ASSERT_TRUE(Physics::Raycast(GetScene(), Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.rigidbody, late);
    GetScene().Destroy(spineBody);
    Frames(1);
    ASSERT_TRUE(Physics::Raycast(GetScene(), Vec3(6, 0, 0), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.rigidbody, hipsBody) << "the chest falls back to the next body up";
    EXPECT_EQ(hit.bodyObject, hips);
}

TEST_F(RaycastTest, LayerMaskAndTriggerSettingChooseWhatRaysSee) {
    SphereCollider* ignored = Sphere("Ignored", Vec3(0, 0, 2));
    ignored->GetGameObject().SetLayer(Physics::kIgnoreRaycastLayer);
    SphereCollider* trigger = Sphere("Trigger", Vec3(0, 0, 4));
    trigger->SetTrigger(true);
    SphereCollider* onFive = Sphere("OnFive", Vec3(0, 0, 6));
    onFive->GetGameObject().SetLayer(5);
    Sphere("Plain", Vec3(0, 0, 8));

    auto first = [&](std::uint32_t mask) {
        RaycastHit hit;
        return Physics::Raycast(GetScene(), Vec3(0), Vec3(0, 0, 1), hit, Physics::kInfinity, mask)
                   ? hit.gameObject->Name()
                   : std::string("nothing");
    };
    EXPECT_EQ(first(Physics::kDefaultRaycastLayers), "OnFive");
    EXPECT_EQ(first(Physics::kAllLayers), "Ignored");
    EXPECT_EQ(first(Physics::LayerBit(0)), "Plain");
    EXPECT_EQ(first(Physics::LayerBit(7)), "nothing");

    physics->queriesHitTriggers = true;
    EXPECT_EQ(first(Physics::kDefaultRaycastLayers), "Trigger");
    physics->queriesHitTriggers = false;

    onFive->GetGameObject().SetLayer(Physics::kIgnoreRaycastLayer);  // read at query time
    EXPECT_EQ(first(Physics::kDefaultRaycastLayers), "Plain");
}

TEST_F(RaycastTest, RaysSeeObjectsWhereTheyAreThisFrame) {
    SphereCollider* target = Sphere("Target", Vec3(0, 0, 5));
    GameObject* walker = Object("Walker", Vec3(10, 0, 5));
    walker->AddComponent<Rigidbody>()->SetKinematic(true);
    walker->AddComponent<CapsuleCollider>();
    Frames(2);

    RaycastHit hit;
    target->GetTransform().SetPosition(Vec3(0, 0, 3));
    walker->GetTransform().SetPosition(Vec3(0, 0, 1));
    // Same frame as the last query-free step: the first query of a frame takes the poses.
    ASSERT_TRUE(Physics::Raycast(GetScene(), Vec3(0, 0, -5), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.gameObject, walker);
    EXPECT_NEAR(hit.distance, 5.5f, 1e-4f);

    walker->GetTransform().SetPosition(Vec3(10, 0, 1));
    ASSERT_TRUE(Physics::Raycast(GetScene(), Vec3(0, 0, -5), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.gameObject, walker) << "later moves in the same frame wait for a sync";
    physics->SyncTransforms(engine);
    ASSERT_TRUE(Physics::Raycast(GetScene(), Vec3(0, 0, -5), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.gameObject, &target->GetGameObject());
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
}

TEST_F(RaycastTest, OverlapSphereListsTouchingCollidersInJoiningOrder) {
    SphereCollider* b = Sphere("B", Vec3(1.4f, 0, 0));
    BoxCollider* a = Box("A", Vec3(-1.9f, 0, 0), Vec3(2.0f));  // face at x = -0.9
    SphereCollider* far = Sphere("Far", Vec3(0, 3, 0));
    SphereCollider* trigger = Sphere("Trigger", Vec3(0, 0, 1));
    trigger->SetTrigger(true);
    GameObject* body = Object("Body", Vec3(0, -5, 0));
    body->AddComponent<Rigidbody>()->SetKinematic(true);
    SphereCollider* limb = Sphere("Limb", Vec3(0, -1.4f, 0), 0.5f, body);
    (void)far;

    EXPECT_EQ(Physics::OverlapSphere(GetScene(), Vec3(0), 1.0f), (std::vector<Collider*>{b, a, limb}));
    physics->queriesHitTriggers = true;
    EXPECT_EQ(Physics::OverlapSphere(GetScene(), Vec3(0), 1.0f),
              (std::vector<Collider*>{b, a, trigger, limb}));
    EXPECT_EQ(Physics::OverlapSphere(GetScene(), Vec3(0), 0.85f), (std::vector<Collider*>{trigger}));
    a->GetGameObject().SetLayer(Physics::kIgnoreRaycastLayer);
    EXPECT_EQ(Physics::OverlapSphere(GetScene(), Vec3(0), 1.0f), (std::vector<Collider*>{b, trigger, limb}));
}

// Rays and overlap spheres walk the broadphase alike: whatever holds a
// collider (nothing, a body of either kind, a figure, however its limb moved
// since the figure formed), both find it where it stands, or both pass it by.
TEST_F(RaycastTest, RaysAndSpheresFindAColliderWhateverHoldsIt) {
    auto body = [](GameObject& object, bool kinematic) {
        auto* rigidbody = object.AddComponent<Rigidbody>();
        rigidbody->SetKinematic(kinematic);
        rigidbody->SetUseGravity(false);
    };
    std::vector<std::function<void()>> afterFirstFrame;
    struct Case {
        const char* name;
        std::function<Collider*(const Vec3& at)> build;  // a ball of 0.5 m at `at`
        bool trigger;
        bool ignored;  // on the layer queries leave out by default
    };
    const Case cases[] = {
        {"a collider of its own", [&](const Vec3& at) { return Sphere("Own", at); }, false, false},
        {"a trigger of its own",
         [&](const Vec3& at) {
             SphereCollider* ball = Sphere("Trigger", at);
             ball->SetTrigger(true);
             return ball;
         },
         true, false},
        {"a dynamic body's",
         [&](const Vec3& at) {
             SphereCollider* ball = Sphere("Dynamic", at);
             body(ball->GetGameObject(), false);
             return ball;
         },
         false, false},
        {"a lone kinematic body's",
         [&](const Vec3& at) {
             SphereCollider* ball = Sphere("Kinematic", at);
             body(ball->GetGameObject(), true);
             return ball;
         },
         false, false},
        {"a trigger below a body",
         [&](const Vec3& at) {
             GameObject* holder = Object("Holder", at + Vec3(0, 3, 0));
             body(*holder, true);
             SphereCollider* ball = Sphere("Held", at, 0.5f, holder);
             ball->SetTrigger(true);
             return ball;
         },
         true, false},
        {"a figure's top limb",
         [&](const Vec3& at) {
             SphereCollider* ball = Sphere("Top", at);
             body(ball->GetGameObject(), true);
             body(*Object("Below", at + Vec3(0, 3, 0), &ball->GetGameObject()), true);
             return ball;
         },
         false, false},
        {"a figure's limb moved against its top",
         [&](const Vec3& at) {
             GameObject* top = Object("Top", at + Vec3(0, 3, 0));
             body(*top, true);
             SphereCollider* ball = Sphere("Limb", at + Vec3(2, 0, 0), 0.5f, top);
             body(ball->GetGameObject(), true);
             afterFirstFrame.push_back([ball, at] { ball->GetTransform().SetPosition(at); });
             return ball;
         },
         false, false},
        {"a collider the masks leave out",
         [&](const Vec3& at) {
             SphereCollider* ball = Sphere("Ignored", at);
             ball->GetGameObject().SetLayer(Physics::kIgnoreRaycastLayer);
             return ball;
         },
         false, true},
    };
    std::vector<Collider*> built;
    for (size_t i = 0; i < std::size(cases); ++i) {
        built.push_back(cases[i].build(Vec3(10.0f * static_cast<float>(i), 0, 0)));
    }
    Frames(1);
    for (const auto& move : afterFirstFrame) {
        move();
    }
    for (const bool hitTriggers : {false, true}) {
        physics->queriesHitTriggers = hitTriggers;
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(std::string(c.name) + (hitTriggers ? ", triggers seen" : ""));
            const Vec3 at(10.0f * static_cast<float>(i), 0, 0);
            const bool seen = !c.ignored && (!c.trigger || hitTriggers);
            RaycastHit hit;
            ASSERT_EQ(Physics::Raycast(GetScene(), at - Vec3(0, 0, 5), Vec3(0, 0, 1), hit, 10.0f), seen);
            if (seen) {
                EXPECT_EQ(hit.collider, built[i]);
                EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
            }
            EXPECT_EQ(Physics::OverlapSphere(GetScene(), at - Vec3(0, 0, 0.45f), 0.1f),
                      seen ? std::vector<Collider*>{built[i]} : std::vector<Collider*>{});
        }
    }
}

// Balls of one size in one place, held in every way: an overlap lists them,
// and a ray picks among them, by the order they joined the world, whatever
// shape the broadphase trees took.
TEST_F(RaycastTest, CollidersInOnePlaceComeInJoiningOrder) {
    const std::vector<std::string> orders[] = {
        {"Own", "Kinematic", "Figure", "Dynamic"},
        {"Dynamic", "Figure", "Kinematic", "Own"},
        {"Figure", "Own", "Dynamic", "Kinematic"},
        {"Kinematic", "Dynamic", "Own", "Figure"},
    };
    std::vector<std::vector<Collider*>> joined;
    for (size_t i = 0; i < std::size(orders); ++i) {
        const Vec3 at(10.0f * static_cast<float>(i), 0, 0);
        std::map<std::string, Collider*> balls;
        for (const char* name : {"Own", "Kinematic", "Figure", "Dynamic"}) {
            balls[name] = Sphere(name, at);
        }
        balls["Kinematic"]->GetGameObject().AddComponent<Rigidbody>()->SetKinematic(true);
        GameObject& top = balls["Figure"]->GetGameObject();
        top.AddComponent<Rigidbody>()->SetKinematic(true);
        Object("Below", at + Vec3(0, 3, 0), &top)->AddComponent<Rigidbody>()->SetKinematic(true);
        balls["Dynamic"]->GetGameObject().AddComponent<Rigidbody>();
        // Join again in this case's order.
        for (const std::string& name : orders[i]) {
            balls[name]->SetEnabled(false);
        }
        joined.emplace_back();
        for (const std::string& name : orders[i]) {
            balls[name]->SetEnabled(true);
            joined.back().push_back(balls[name]);
        }
    }
    physics->SyncTransforms(engine);
    ASSERT_EQ(physics->WorldCounts().simulated, static_cast<int>(4 * std::size(orders)))
        << "each case's figure is one Bullet object";
    for (size_t i = 0; i < std::size(orders); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const Vec3 at(10.0f * static_cast<float>(i), 0, 0);
        EXPECT_EQ(Physics::OverlapSphere(GetScene(), at, 0.1f), joined[i]);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(GetScene(), at - Vec3(0, 0, 5), Vec3(0, 0, 1), hit));
        EXPECT_EQ(hit.collider, joined[i].front()) << hit.gameObject->Name();
    }
}

TEST(PhysicsWithoutSystemTest, QueriesFindNothingAndBodiesKeepVelocities) {
    Engine engine;
    GameObject* object = engine.ActiveScene().CreateObject("Loose");
    object->AddComponent<SphereCollider>();
    auto* body = object->AddComponent<Rigidbody>();
    body->SetMass(2.0f);
    body->AddForce(Vec3(4, 0, 0), ForceMode::Impulse);
    EXPECT_EQ(body->Velocity(), Vec3(2, 0, 0));
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(engine, Vec3(0, 0, -5), Vec3(0, 0, 1), hit));
    EXPECT_TRUE(Physics::OverlapSphere(engine.ActiveScene(), Vec3(0), 5.0f).empty());
    engine.Frame(1.0 / 60.0);
}

}  // namespace
}  // namespace platform::testing
