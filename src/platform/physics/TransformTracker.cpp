#include "platform/physics/TransformTracker.h"

#include <algorithm>
#include <map>

#include "platform/core/Transform.h"

namespace platform {
namespace {

int DepthOf(const Transform& transform) {
    int depth = 0;
    for (const Transform* t = transform.Parent(); t != nullptr; t = t->Parent()) {
        ++depth;
    }
    return depth;
}

}  // namespace

void TransformTracker::Clear() {
    _nodes.clear();
    _links.clear();
    _moved.clear();
    _fresh = false;
}

std::vector<int> TransformTracker::Rebuild(const std::vector<const Transform*>& transforms) {
    // Parents before children; among equals, the order the caller listed them
    // in (never addresses, so two runs build the same tree).
    struct Entry {
        const Transform* transform;
        int depth;
        size_t first;
    };
    std::map<const Transform*, size_t> firstSeen;  // looked up only
    std::vector<Entry> entries;
    for (size_t i = 0; i < transforms.size(); ++i) {
        if (firstSeen.emplace(transforms[i], entries.size()).second) {
            entries.push_back(Entry{transforms[i], DepthOf(*transforms[i]), i});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
    std::map<const Transform*, int> nodeOf;
    _nodes.assign(entries.size(), Node{});
    _links.clear();
    _moved.clear();
    for (size_t n = 0; n < entries.size(); ++n) {
        nodeOf[entries[n].transform] = static_cast<int>(n);
        Node& node = _nodes[n];
        node.firstLink = static_cast<int>(_links.size());
        for (const Transform* t = entries[n].transform; t != nullptr; t = t->Parent()) {
            if (t != entries[n].transform) {
                auto found = nodeOf.find(t);
                if (found != nodeOf.end()) {
                    node.parent = found->second;
                    break;
                }
            }
            Link link;
            link.transform = t;
            Remember(link);
            _links.push_back(link);
        }
        node.linkCount = static_cast<int>(_links.size()) - node.firstLink;
        if (node.parent >= 0) {
            _nodes[static_cast<size_t>(node.parent)].hasChildren = true;
        }
    }
    // Parents come first, so each one knows by now whether it has children.
    for (Node& node : _nodes) {
        Compose(node);
    }
    _fresh = true;
    std::vector<int> result(transforms.size());
    for (size_t i = 0; i < transforms.size(); ++i) {
        result[i] = nodeOf[transforms[i]];
    }
    return result;
}

bool TransformTracker::Remember(Link& link) {
    const Transform& t = *link.transform;
    if (t.LocalPosition() == link.position && t.LocalRotation() == link.rotation &&
        t.LocalScale() == link.scale) {
        return false;
    }
    link.position = t.LocalPosition();
    link.rotation = t.LocalRotation();
    link.scale = t.LocalScale();
    return true;
}

void TransformTracker::Compose(Node& node) {
    Vec3 position(0.0f);
    Quat rotation = IdentityQuat();
    glm::mat3 linear(1.0f);
    if (node.parent >= 0) {
        const Node& parent = _nodes[static_cast<size_t>(node.parent)];
        position = parent.pose.position;
        rotation = parent.pose.rotation;
        linear = parent.linear;
    }
    for (int i = node.linkCount - 1; i >= 0; --i) {
        const Link& link = _links[static_cast<size_t>(node.firstLink + i)];
        position += linear * link.position;
        if (i > 0 || node.hasChildren) {
            const glm::mat3 turn = glm::mat3_cast(link.rotation);
            linear =
                linear * glm::mat3(turn[0] * link.scale.x, turn[1] * link.scale.y, turn[2] * link.scale.z);
        }
        rotation = rotation * link.rotation;
    }
    node.pose = Pose{position, node.linkCount > 1 || node.parent >= 0 ? glm::normalize(rotation) : rotation};
    node.linear = linear;
}

bool TransformTracker::Update() {
    bool intact = true;
    _moved.clear();
    constexpr size_t kAhead = 8;
    for (size_t n = 0; n < _nodes.size(); ++n) {
        // The transforms live all over the heap; ask for them a few nodes early.
        if (n + kAhead < _nodes.size()) {
            __builtin_prefetch(_links[static_cast<size_t>(_nodes[n + kAhead].firstLink)].transform);
        }
        Node& node = _nodes[n];
        bool changed = _fresh;
        const Node* parent = node.parent >= 0 ? &_nodes[static_cast<size_t>(node.parent)] : nullptr;
        const Transform* above =
            parent != nullptr ? _links[static_cast<size_t>(parent->firstLink)].transform : nullptr;
        for (int i = 0; i < node.linkCount; ++i) {
            Link& link = _links[static_cast<size_t>(node.firstLink + i)];
            const Transform* expected = i + 1 < node.linkCount
                                            ? _links[static_cast<size_t>(node.firstLink + i + 1)].transform
                                            : above;
            if (link.transform->Parent() != expected) {
                intact = false;
            }
            changed = Remember(link) || changed;
        }
        node.ownChanged = changed;
        node.shifted = changed || (parent != nullptr && parent->shifted);
        node.moved = node.shifted || node.accepted || (parent != nullptr && parent->moved);
        node.accepted = false;
        if (node.moved) {
            Compose(node);
            _moved.push_back(static_cast<int>(n));
        }
    }
    _fresh = false;
    return intact;
}

bool TransformTracker::ParentAccepted(int node) const {
    const int parent = _nodes[static_cast<size_t>(node)].parent;
    return parent >= 0 && _nodes[static_cast<size_t>(parent)].accepted;
}

void TransformTracker::Accept(int index) {
    Node& node = _nodes[static_cast<size_t>(index)];
    Remember(_links[static_cast<size_t>(node.firstLink)]);
    node.accepted = true;
    Compose(node);
}

}  // namespace platform
