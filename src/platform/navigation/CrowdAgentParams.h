#pragma once

namespace platform {

// What one agent asks of the crowd; the system pushes it again whenever a
// field of the agent changes.
struct CrowdAgentParams {
    float radius = 0.4f;
    float height = 1.8f;
    float speed = 3.5f;
    float acceleration = 8.0f;
    // A switched-off agent: it keeps its place in the crowd as something the
    // others steer around, but neither moves nor is pushed.
    bool frozen = false;
    // On the last stretch to its destination the agent stops dodging: the
    // avoidance treats the mesh's edge as a wall a radius thick, and would
    // hold the agent that far off any destination on the edge.
    bool closing = false;
    // Runs its path as if alone: neither steers round other agents nor is
    // held off them (they still steer round it).
    bool alone = false;

    bool operator==(const CrowdAgentParams&) const = default;
};

}  // namespace platform
