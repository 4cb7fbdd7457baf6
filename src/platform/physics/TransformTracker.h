#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Transform;

// Follows the world poses of a set of transforms from step to step, telling
// which ones moved without recomputing the ones that did not. Transforms are
// kept as a tree of nodes, parents first; each node remembers the local
// poses from itself up to its nearest tracked ancestor, so a standing figure
// costs one comparison per tracked limb, and a moving one one composition
// per limb rather than one per level of its chain.
//
// A move counts when any remembered local pose changes bit for bit, or when
// a tracked ancestor moved; the first Update after a Rebuild counts every
// node as moved. A change of parents is noticed too: Update then answers
// false and the caller rebuilds the tree. World poses are always composed the
// same way from the same values, so a caller may compare them exactly.
class TransformTracker {
public:
    struct Pose {
        Vec3 position{0.0f};
        Quat rotation = IdentityQuat();
        bool operator==(const Pose&) const = default;
    };

    // Tracks exactly these transforms (duplicates are merged); returns the
    // node of each, in the same order. Nodes start as moved.
    std::vector<int> Rebuild(const std::vector<const Transform*>& transforms);
    void Clear();

    // Reads the local poses again. False when some transform changed parents.
    bool Update();

    // Whether the node's world pose may have changed at the last Update.
    bool Moved(int node) const { return _nodes[static_cast<size_t>(node)].moved; }
    // Whether it may have changed for a reason other than write-backs
    // (Accept) of the node or its tracked ancestors.
    bool Shifted(int node) const { return _nodes[static_cast<size_t>(node)].shifted; }
    // Whether the node's own local poses (those up to its nearest tracked
    // ancestor) changed at the last Update: it moved against that ancestor.
    bool OwnChanged(int node) const { return _nodes[static_cast<size_t>(node)].ownChanged; }
    // The nearest tracked ancestor's node, or -1.
    int ParentNode(int node) const { return _nodes[static_cast<size_t>(node)].parent; }
    // The nodes that moved, parents first.
    const std::vector<int>& MovedNodes() const { return _moved; }
    const Pose& WorldPose(int node) const { return _nodes[static_cast<size_t>(node)].pose; }
    // Whether a tracked ancestor took a write-back (Accept) since the last Update.
    bool ParentAccepted(int node) const;

    // The node's transform was just written to match its body: take its new
    // local pose and recompute its world pose. Call parents before children.
    void Accept(int node);

    int NodeCount() const { return static_cast<int>(_nodes.size()); }

private:
    struct Link {
        const Transform* transform = nullptr;
        Vec3 position{0.0f};
        Quat rotation = IdentityQuat();
        Vec3 scale{1.0f};
    };
    struct Node {
        int parent = -1;
        // The node's own transform first, up to (not including) the parent's.
        int firstLink = 0;
        int linkCount = 0;
        Pose pose;
        glm::mat3 linear{1.0f};    // rotation and scale of the world frame, for placing children
        bool hasChildren = false;  // a leaf never needs `linear` past its own links
        bool moved = true;
        bool shifted = true;
        bool ownChanged = true;
        bool accepted = false;
    };

    static bool Remember(Link& link);
    void Compose(Node& node);

    std::vector<Node> _nodes;
    std::vector<Link> _links;  // every node's in one run, so Update reads them in order
    std::vector<int> _moved;
    bool _fresh = false;
};

}  // namespace platform
