#pragma once

namespace platform {

// How hard the crowd works at steering agents around each other. The
// defaults suit an open race course, where everyone runs the same way at
// similar speeds: little to avoid, many agents to pay for.
struct CrowdSettings {
    // Velocity sampling when dodging other agents: 0 turns avoidance off
    // (agents only push each other apart), 1 to 4 sample ever more finely.
    // At 2, a block of 500 runners gets a third more of them through the
    // course in the first minute than at 1, for about a tenth more time.
    int avoidanceQuality = 2;
    // How far an agent looks for others and for walls, in its own radii.
    float collisionQueryRadii = 4.0f;
    // How far ahead an agent checks whether it can cut a corner, in its radii.
    float pathOptimizationRadii = 30.0f;
    // Cut corners when a straight run is clear ahead (a raycast per agent
    // and frame), and re-plan the path's polygons now and then.
    bool optimizeVisibility = false;
    bool optimizeTopology = true;
    // Curve into corners rather than touching each one.
    bool anticipateTurns = true;
    // Keep agents apart beyond avoidance; 0 leaves it out.
    float separationWeight = 0.0f;
    // In a crush, avoidance is cut down: an agent with at least this many
    // others within its reach counts as in one (until fewer than half as
    // many are left there), and then looks only denseQueryRadii radii about
    // and samples at denseAvoidanceQuality. In a block of runners going one
    // way, dodging more than the nearest is wasted: a block of 500 a metre
    // apart runs a quarter cheaper, and half as many again get through in a
    // minute and a half. 0 turns this off.
    int denseNeighbours = 4;
    int denseAvoidanceQuality = 1;
    float denseQueryRadii = 2.5f;
    // The crowd walks every polygon of an agent's corridor each frame to find
    // its next corners, so a corridor the length of the course costs on every
    // frame (about a third of a 500-agent update). Agents are led along their
    // planned route in legs of this length instead, the next asked for when
    // half of the current one is left; 0 hands the crowd the whole route.
    float legLength = 40.0f;
    // Agents the crowd holds before it has to grow (a growth re-plans everyone).
    int initialCapacity = 64;
};

}  // namespace platform
