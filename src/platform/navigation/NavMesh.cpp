#include "platform/navigation/NavMesh.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>

namespace platform {

namespace {
constexpr int kQueryNodes = 4096;
constexpr int kMaxPathPolygons = 1024;
// A ray that stops this close to its end has reached it.
constexpr float kCornerSlack = 0.02f;
// Heights closer than this are the same floor.
constexpr float kSameFloor = 0.5f;
}  // namespace

std::shared_ptr<NavMesh> NavMesh::FromTileData(unsigned char* data, int size) {
    std::shared_ptr<NavMesh> mesh(new NavMesh());
    mesh->_mesh = dtAllocNavMesh();
    if (mesh->_mesh == nullptr) {
        dtFree(data);
        return nullptr;
    }
    // DT_TILE_FREE_DATA: the mesh owns the data from here on, failed or not
    // (a failed init frees nothing, so that case frees it here).
    if (dtStatusFailed(mesh->_mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return nullptr;
    }
    mesh->_query = dtAllocNavMeshQuery();
    if (mesh->_query == nullptr || dtStatusFailed(mesh->_query->init(mesh->_mesh, kQueryNodes))) {
        return nullptr;
    }
    mesh->FindIslands();
    return mesh;
}

void NavMesh::FindIslands() {
    const dtNavMesh& mesh = *_mesh;
    const dtMeshTile* tile = mesh.getTile(0);
    if (tile == nullptr || tile->header == nullptr) {
        return;
    }
    _polygonCount = tile->header->polyCount;
    _polygonBase = mesh.getPolyRefBase(tile);
    _islands.assign(static_cast<size_t>(_polygonCount), -1);
    std::vector<int> open;
    int island = 0;
    for (int start = 0; start < _polygonCount; ++start) {
        if (_islands[static_cast<size_t>(start)] >= 0) {
            continue;
        }
        _islands[static_cast<size_t>(start)] = island;
        open.assign(1, start);
        while (!open.empty()) {
            const int index = open.back();
            open.pop_back();
            const dtPoly& poly = tile->polys[index];
            for (unsigned int link = poly.firstLink; link != DT_NULL_LINK; link = tile->links[link].next) {
                const int next = static_cast<int>(mesh.decodePolyIdPoly(tile->links[link].ref));
                if (next >= 0 && next < _polygonCount && _islands[static_cast<size_t>(next)] < 0) {
                    _islands[static_cast<size_t>(next)] = island;
                    open.push_back(next);
                }
            }
        }
        ++island;
    }
}

int NavMesh::IslandOf(dtPolyRef polygon) const {
    if (polygon == 0) {
        return -1;
    }
    const auto index = static_cast<size_t>(_mesh->decodePolyIdPoly(polygon));
    return index < _islands.size() ? _islands[index] : -1;
}

bool NavMesh::NearestOnIsland(const Vec3& point, int island, NavPoint& out) const {
    const float target[3] = {point.x, point.y, point.z};
    float best = 0.0f;
    bool found = false;
    for (int i = 0; i < _polygonCount; ++i) {
        if (_islands[static_cast<size_t>(i)] != island) {
            continue;
        }
        const dtPolyRef ref = _polygonBase | static_cast<dtPolyRef>(i);
        float closest[3];
        if (dtStatusFailed(_query->closestPointOnPoly(ref, target, closest, nullptr))) {
            continue;
        }
        const Vec3 candidate(closest[0], closest[1], closest[2]);
        const float distance = glm::length(candidate - point);
        if (!found || distance < best) {
            best = distance;
            found = true;
            out.position = candidate;
            out.polygon = ref;
        }
    }
    return found;
}

NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(_query);
    dtFreeNavMesh(_mesh);
}

bool NavMesh::Nearest(const Vec3& point, const Vec3& halfExtents, NavPoint& out) const {
    dtPolyRef ref = 0;
    float nearest[3];
    const float center[3] = {point.x, point.y, point.z};
    const float extents[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    if (dtStatusFailed(_query->findNearestPoly(center, extents, &_filter, &ref, nearest)) || ref == 0) {
        return false;
    }
    // Detour picks polygons by their bounds, so a polygon merely reaching
    // round the box (beside a turned block, say) answers with a point outside it.
    const Vec3 found(nearest[0], nearest[1], nearest[2]);
    const Vec3 off = glm::abs(found - point);
    if (off.x > halfExtents.x || off.y > halfExtents.y || off.z > halfExtents.z) {
        return false;
    }
    out.position = found;
    out.polygon = ref;
    return true;
}

bool NavMesh::NearestWithin(const Vec3& point, float maxDistance, NavPoint& out) const {
    float reach = std::min(2.0f, maxDistance);
    for (;;) {
        NavPoint found;
        if (Nearest(point, Vec3(reach), found)) {
            const float distance = glm::length(found.position - point);
            if (distance <= reach) {
                // Every point as near as this one lies in the box searched.
                out = found;
                return true;
            }
            if (reach >= maxDistance) {
                return false;
            }
            // The nearest lies no farther than this one: a box that size holds it.
            reach = std::min(distance * 1.001f + 1e-4f, maxDistance);
            continue;
        }
        if (reach >= maxDistance) {
            return false;
        }
        reach = std::min(reach * 8.0f, maxDistance);
    }
}

bool NavMesh::StraightWalk(const NavPoint& from, const NavPoint& to) const {
    float hit = 0.0f;
    float normal[3];
    std::array<dtPolyRef, kMaxPathPolygons> visited;
    int visitedCount = 0;
    if (from.polygon == 0 ||
        dtStatusFailed(_query->raycast(from.polygon, &from.position.x, &to.position.x, &_filter, &hit, normal,
                                       visited.data(), &visitedCount, kMaxPathPolygons)) ||
        visitedCount == 0) {
        return false;
    }
    // Corners lie on the mesh's edge, where a ray may stop a hair short.
    const float length = glm::length(to.position - from.position);
    if (hit <= 1.0f && (1.0f - hit) * length > kCornerSlack) {
        return false;
    }
    // The ray runs over the floor it starts on; make sure it ends on the
    // target's, not under or over it.
    const dtPolyRef last = visited[static_cast<size_t>(visitedCount - 1)];
    if (last == to.polygon) {
        return true;
    }
    float closest[3];
    return dtStatusSucceed(_query->closestPointOnPoly(last, &to.position.x, closest, nullptr)) &&
           glm::length(Vec3(closest[0], closest[1], closest[2]) - to.position) <= kSameFloor;
}

std::vector<Vec3> NavMesh::FindPath(const NavPoint& from, const NavPoint& to) const {
    std::vector<Vec3> corners;
    if (from.polygon == 0 || to.polygon == 0) {
        return corners;
    }
    // In plain sight: no search needed.
    if (StraightWalk(from, to)) {
        return {from.position, to.position};
    }
    std::array<dtPolyRef, kMaxPathPolygons> path;
    int pathCount = 0;
    const float start[3] = {from.position.x, from.position.y, from.position.z};
    float end[3] = {to.position.x, to.position.y, to.position.z};
    if (dtStatusFailed(_query->findPath(from.polygon, to.polygon, start, end, &_filter, path.data(),
                                        &pathCount, kMaxPathPolygons)) ||
        pathCount == 0) {
        return corners;
    }
    if (path[static_cast<size_t>(pathCount - 1)] != to.polygon) {
        // Partial (out of reach, or the search ran out of nodes): head for
        // the nearest point of the last polygon the search got to.
        float clamped[3];
        if (dtStatusSucceed(_query->closestPointOnPoly(path[static_cast<size_t>(pathCount - 1)], end, clamped,
                                                       nullptr))) {
            std::copy(clamped, clamped + 3, end);
        }
    }
    std::vector<float> straight(static_cast<size_t>(kMaxPathPolygons) * 3);
    std::vector<dtPolyRef> entered(static_cast<size_t>(kMaxPathPolygons));
    int straightCount = 0;
    if (dtStatusFailed(_query->findStraightPath(start, end, path.data(), pathCount, straight.data(), nullptr,
                                                entered.data(), &straightCount, kMaxPathPolygons)) ||
        straightCount == 0) {
        return corners;
    }
    std::vector<NavPoint> points(static_cast<size_t>(straightCount));
    for (size_t i = 0; i < points.size(); ++i) {
        points[i].position = Vec3(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
        points[i].polygon = entered[i];
    }
    points.front().polygon = from.polygon;
    points.back().polygon = path[static_cast<size_t>(pathCount - 1)];
    // The search costs polygons by the midpoints of their edges, which on
    // long polygons lie far off the line walked, so its corridor may bend
    // needlessly. From each corner, go straight to the farthest later corner
    // in plain sight.
    corners.push_back(points.front().position);
    for (size_t at = 0; at + 1 < points.size();) {
        size_t next = points.size() - 1;
        while (next > at + 1 && !StraightWalk(points[at], points[next])) {
            --next;
        }
        corners.push_back(points[next].position);
        at = next;
    }
    return corners;
}

}  // namespace platform
