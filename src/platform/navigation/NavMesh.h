#pragma once

#include <memory>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/core/Math.h"

namespace platform {

// A point on the mesh with the polygon it lies in.
struct NavPoint {
    Vec3 position{0.0f};
    dtPolyRef polygon = 0;
};

// A built Detour mesh with a query object of its own. Internal to the
// navigation folder (it shows Detour types); shared between the surface that
// built it and the crowd running on it, so a rebuild never leaves the crowd
// pointing at freed polygons.
class NavMesh {
public:
    // Takes the tile data (made by dtCreateNavMeshData) whatever happens.
    static std::shared_ptr<NavMesh> FromTileData(unsigned char* data, int size);
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;
    ~NavMesh();

    dtNavMesh& Detour() { return *_mesh; }
    int PolygonCount() const { return _polygonCount; }

    // The nearest point, if it lies within the box of `halfExtents` about `point`.
    bool Nearest(const Vec3& point, const Vec3& halfExtents, NavPoint& out) const;
    // The nearest point no farther than `maxDistance`, searched from small
    // boxes outward (a query over the whole mesh costs every polygon).
    bool NearestWithin(const Vec3& point, float maxDistance, NavPoint& out) const;
    // Polygons joined by walkable edges share an island; a path never leaves one.
    int IslandOf(dtPolyRef polygon) const;
    // The nearest point to `point` on the given island (every polygon of it is
    // tried, so keep this for when the plain nearest lies elsewhere).
    bool NearestOnIsland(const Vec3& point, int island, NavPoint& out) const;
    // True when a straight walk from `from` reaches `to` without leaving the mesh.
    bool StraightWalk(const NavPoint& from, const NavPoint& to) const;
    // Corners of the shortest path, both ends included; the path ends as near
    // the target as the mesh allows. Empty when no path starts.
    std::vector<Vec3> FindPath(const NavPoint& from, const NavPoint& to) const;

    const dtQueryFilter& Filter() const { return _filter; }

private:
    NavMesh() = default;
    void FindIslands();

    dtNavMesh* _mesh = nullptr;
    dtNavMeshQuery* _query = nullptr;
    dtQueryFilter _filter;
    int _polygonCount = 0;
    dtPolyRef _polygonBase = 0;
    std::vector<int> _islands;  // by polygon index
};

}  // namespace platform
