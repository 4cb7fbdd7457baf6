#pragma once

// Private to the physics folder: names Bullet types.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/physics/PhysicsRecords.h"

namespace platform {

class PhysicsWorld;
class TransformTracker;

// A rag-doll figure standing or running is many kinematic bodies moved on
// every frame. Kinematic bodies under one topmost kinematic body (none of
// them jointed to a dynamic body, and no trigger or dynamic body below the
// top) are one Bullet object while they stay kinematic: a compound of all
// their solid colliders, placed where the top body is, so a crowd of figures
// is a few hundred broadphase entries and no pairs among its limbs. Their
// own bodies leave Bullet until the figure breaks up. Rays still test each
// limb where its own body stands, and triggers and contacts name the limb
// that touched.
class FigureCompounds {
public:
    using BodyRecord = PhysicsRecords::BodyRecord;
    using FigureRecord = PhysicsRecords::FigureRecord;

    // The world whose bodies the figures take out of Bullet and give back.
    explicit FigureCompounds(PhysicsWorld& world) : _physics(world) {}
    FigureCompounds(const FigureCompounds&) = delete;
    FigureCompounds& operator=(const FigureCompounds&) = delete;

    // Bodies came, went, changed kind or joints: the groups are looked at again.
    void MarkDirty() { _dirty = true; }
    bool Dirty() const { return _dirty; }
    // Breaks up the figures whose members changed and forms the new ones.
    void Regroup(const PhysicsRecords& records);
    // Its bodies go back into Bullet on their own.
    void BreakUp(FigureRecord& figure);

    // A member moved: the figure is placed again (Place).
    void NoteMoved(FigureRecord& figure) {
        if (!figure.moved) {
            figure.moved = true;
            _moved.push_back(&figure);
        }
    }
    // Figures whose limbs moved follow their top body, and their children go
    // where the limbs' own bodies stand.
    void Place(const TransformTracker& tracker, bool refreshBoxes);

    // By the top body's id.
    const std::map<std::uint64_t, std::unique_ptr<FigureRecord>>& All() const { return _figures; }
    // Forgets every figure; the Bullet world that held them is gone.
    void Clear();

private:
    void Form(std::vector<BodyRecord*> members);

    PhysicsWorld& _physics;
    std::map<std::uint64_t, std::unique_ptr<FigureRecord>> _figures;
    bool _dirty = true;
    std::vector<FigureRecord*> _moved;
};

}  // namespace platform
