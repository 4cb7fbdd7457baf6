#include "platform/navigation/NavMeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "platform/navigation/NavMesh.h"

namespace platform {

namespace {

// Every walkable polygon carries this flag; Detour's default filter passes
// only polygons with some flag set.
constexpr unsigned short kWalkFlag = 1;
constexpr int kVertsPerPoly = 6;
// The checkerboard's second area kind and its squares' side.
constexpr unsigned char kCheckerArea = RC_WALKABLE_AREA - 1;
constexpr float kBlockSize = 20.0f;

// Keeps Recast's error lines so a failed build can say what went wrong.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string errors;

protected:
    void doLog(const rcLogCategory category, const char* message, const int length) override {
        if (category == RC_LOG_ERROR) {
            if (!errors.empty()) {
                errors += "; ";
            }
            errors.append(message, static_cast<size_t>(length));
        }
    }
};

struct FreeHeightfield {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct FreeCompact {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct FreeContours {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct FreePolyMesh {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct FreeDetail {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Faces by corner index (see NavMeshBox::WorldCorners) with the local axis
// each one faces along.
struct Face {
    std::array<int, 4> corners;
    int axis;
    float sign;
};
constexpr std::array<Face, 6> kFaces{{
    {{0, 2, 6, 4}, 0, -1.0f},
    {{1, 3, 7, 5}, 0, 1.0f},
    {{0, 1, 5, 4}, 1, -1.0f},
    {{2, 3, 7, 6}, 1, 1.0f},
    {{0, 1, 3, 2}, 2, -1.0f},
    {{4, 5, 7, 6}, 2, 1.0f},
}};

// Appends the box's twelve triangles wound outward, as Recast reads slope
// from the winding. Outward is judged against the pose's own axes rather
// than the box's centre, so a box of no height still has an up side and a
// mirroring scale still turns its top upward.
void AppendBox(const NavMeshBox& box, float walkableCos, std::vector<float>& verts,
               std::vector<unsigned char>& areas) {
    const std::array<Vec3, 8> c = box.WorldCorners();
    const glm::mat3 linear(box.toWorld);
    for (const Face& face : kFaces) {
        Vec3 axis(0.0f);
        axis[face.axis] = face.sign;
        const Vec3 outward = linear * axis;
        const std::array<std::array<int, 3>, 2> tris{{{face.corners[0], face.corners[1], face.corners[2]},
                                                      {face.corners[0], face.corners[2], face.corners[3]}}};
        for (auto tri : tris) {
            const Vec3& a = c[static_cast<size_t>(tri[0])];
            Vec3 normal = glm::cross(c[static_cast<size_t>(tri[1])] - a, c[static_cast<size_t>(tri[2])] - a);
            if (glm::dot(normal, outward) < 0.0f) {
                std::swap(tri[1], tri[2]);
                normal = -normal;
            }
            const float length = glm::length(normal);
            const bool walkable = !box.obstacle && length > 0.0f && normal.y / length > walkableCos;
            areas.push_back(walkable ? RC_WALKABLE_AREA : RC_NULL_AREA);
            for (int index : tri) {
                const Vec3& v = c[static_cast<size_t>(index)];
                verts.insert(verts.end(), {v.x, v.y, v.z});
            }
        }
    }
}

// The box's outline seen from above, as Recast's area marking takes it
// (x, y, z triples; y unused). Monotone chain, so equal input gives equal
// output.
std::vector<float> Footprint(const std::array<Vec3, 8>& corners) {
    std::vector<Vec2> points;
    points.reserve(corners.size());
    for (const Vec3& corner : corners) {
        points.emplace_back(corner.x, corner.z);
    }
    std::sort(points.begin(), points.end(),
              [](const Vec2& a, const Vec2& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    auto turn = [](const Vec2& o, const Vec2& a, const Vec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<Vec2> hull(points.size() * 2);
    size_t k = 0;
    for (const Vec2& p : points) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0.0f) {
            --k;
        }
        hull[k++] = p;
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        const Vec2& p = points[i];
        while (k >= lower && turn(hull[k - 2], hull[k - 1], p) <= 0.0f) {
            --k;
        }
        hull[k++] = p;
    }
    std::vector<float> outline;
    for (size_t i = 0; i + 1 < k; ++i) {
        outline.insert(outline.end(), {hull[i].x, 0.0f, hull[i].y});
    }
    return outline;
}

}  // namespace

std::shared_ptr<NavMesh> NavMeshBuilder::Build(const std::vector<NavMeshBox>& boxes,
                                               const NavMeshBuildSettings& settings,
                                               NavMeshBuildError& error) {
    if (settings.cellSize <= 0.0f || settings.cellHeight <= 0.0f || settings.agentHeight <= 0.0f) {
        error.text = "cell size, cell height and agent height must be positive";
        return nullptr;
    }
    const float walkableCos = std::cos(glm::radians(std::clamp(settings.agentMaxSlope, 0.0f, 89.9f)));
    std::vector<float> verts;
    std::vector<unsigned char> areas;
    verts.reserve(boxes.size() * 12 * 9);
    areas.reserve(boxes.size() * 12);
    for (const NavMeshBox& box : boxes) {
        AppendBox(box, walkableCos, verts, areas);
    }
    Vec3 bmin(0.0f);
    Vec3 bmax(0.0f);
    float lowestFloor = 0.0f;
    bool anyWalkable = false;
    for (size_t t = 0; t < areas.size(); ++t) {
        if (areas[t] == RC_NULL_AREA) {
            continue;
        }
        for (size_t v = 0; v < 3; ++v) {
            const Vec3 p(verts[t * 9 + v * 3], verts[t * 9 + v * 3 + 1], verts[t * 9 + v * 3 + 2]);
            bmin = anyWalkable ? glm::min(bmin, p) : p;
            bmax = anyWalkable ? glm::max(bmax, p) : p;
            lowestFloor = anyWalkable ? std::min(lowestFloor, p.y) : p.y;
            anyWalkable = true;
        }
    }
    if (!anyWalkable) {
        error.text = "no walkable source";
        return nullptr;
    }
    // From just under the lowest floor: nobody stands lower, so the undersides
    // of floor slabs need not be rasterised (that was a third of the build).
    bmin.y = lowestFloor - std::max(settings.agentMaxClimb, 2.0f * settings.cellHeight);
    // Room over the highest floor for an agent to stand in.
    bmax.y += settings.agentHeight + settings.cellHeight;

    rcConfig cfg{};
    cfg.cs = settings.cellSize;
    cfg.ch = settings.cellHeight;
    cfg.walkableSlopeAngle = settings.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = kVertsPerPoly;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    const double across = std::ceil((static_cast<double>(bmax.x) - bmin.x) / cfg.cs);
    const double along = std::ceil((static_cast<double>(bmax.z) - bmin.z) / cfg.cs);
    if (!(across * along <= kMaxGridCells)) {  // also for a box too large to measure
        std::ostringstream why;
        why << "the grid would be " << static_cast<long long>(std::min(across, 1e18)) << " x "
            << static_cast<long long>(std::min(along, 1e18)) << " cells, more than the limit of "
            << static_cast<long long>(kMaxGridCells) << " (a larger cellSize, or a smaller map)";
        error.text = why.str();
        error.tooLarge = true;
        return nullptr;
    }
    rcVcopy(cfg.bmin, &bmin.x);
    rcVcopy(cfg.bmax, &bmax.x);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0) {
        error.text = "the walkable sources cover no area";
        return nullptr;
    }

    BuildContext ctx;
    auto fail = [&](const char* step) {
        error.text = std::string(step) + " failed" + (ctx.errors.empty() ? "" : ": " + ctx.errors);
        return nullptr;
    };

    std::unique_ptr<rcHeightfield, FreeHeightfield> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        return fail("heightfield");
    }
    if (!rcRasterizeTriangles(&ctx, verts.data(), areas.data(), static_cast<int>(areas.size()), *solid,
                              cfg.walkableClimb)) {
        return fail("rasterising");
    }
    // No ledge filter: a drop higher than a climb leaves the spans on either
    // side unconnected, and the erosion keeps a radius off unconnected edges
    // already; the filter only took one more cell, for 14 ms of the build.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, FreeCompact> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        return fail("compact heightfield");
    }
    solid.reset();

    // Recast sees a closed box as a shell: the floor inside it has head room
    // and would stay walkable. Cut every obstacle's footprint out before the
    // erosion, so the agents' clearance is kept around it too.
    for (const NavMeshBox& box : boxes) {
        if (!box.obstacle) {
            continue;
        }
        const std::array<Vec3, 8> corners = box.WorldCorners();
        float low = corners[0].y;
        float high = corners[0].y;
        for (const Vec3& corner : corners) {
            low = std::min(low, corner.y);
            high = std::max(high, corner.y);
        }
        std::vector<float> outline = Footprint(corners);
        if (outline.size() >= 9) {
            rcMarkConvexPolyArea(&ctx, outline.data(), static_cast<int>(outline.size() / 3),
                                 low - settings.agentMaxClimb, high + cfg.ch, RC_NULL_AREA, *chf);
        }
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        return fail("erosion");
    }
    // Cut the floor into a checkerboard of two (equally walkable) area kinds,
    // so no region, and so no polygon edge, runs longer than a block; see
    // the partitioning below for why.
    const int blocksX = static_cast<int>(std::ceil((cfg.bmax[0] - cfg.bmin[0]) / kBlockSize));
    const int blocksZ = static_cast<int>(std::ceil((cfg.bmax[2] - cfg.bmin[2]) / kBlockSize));
    for (int bx = 0; bx < blocksX; ++bx) {
        for (int bz = (bx + 1) % 2; bz < blocksZ; bz += 2) {
            const float low[3] = {cfg.bmin[0] + static_cast<float>(bx) * kBlockSize, cfg.bmin[1],
                                  cfg.bmin[2] + static_cast<float>(bz) * kBlockSize};
            const float high[3] = {low[0] + kBlockSize, cfg.bmax[1], low[2] + kBlockSize};
            rcMarkBoxArea(&ctx, low, high, kCheckerArea, *chf);
        }
    }
    // Monotone partitioning: a single sweep. Watershed regions give rounder
    // polygons but flood level by level, and an open course has a great many
    // levels (it cost 70 ms of a 130 ms build of the 100 x 300 course, against
    // 7 ms). Left alone, monotone regions run as strips across the whole
    // course, and the path search, which costs a polygon by the midpoints of
    // its edges, then sent plans across the middle and back (routes 10% too
    // long); the checkerboard keeps every edge within a block.
    if (!rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        return fail("regions");
    }

    std::unique_ptr<rcContourSet, FreeContours> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        return fail("contours");
    }
    std::unique_ptr<rcPolyMesh, FreePolyMesh> polys(rcAllocPolyMesh());
    if (!polys || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys)) {
        return fail("polygon mesh");
    }
    if (polys->npolys == 0) {
        error.text = "nothing is walkable once the obstacles and the agents' clearance are taken out";
        return nullptr;
    }
    std::unique_ptr<rcPolyMeshDetail, FreeDetail> detail(rcAllocPolyMeshDetail());
    if (!detail ||
        !rcBuildPolyMeshDetail(&ctx, *polys, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
        return fail("detail mesh");
    }
    for (int i = 0; i < polys->npolys; ++i) {
        polys->flags[i] = polys->areas[i] != RC_NULL_AREA ? kWalkFlag : 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentMaxClimb;
    rcVcopy(params.bmin, polys->bmin);
    rcVcopy(params.bmax, polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error.text = "Detour could not take the polygons (too many vertices for one tile?)";
        return nullptr;
    }
    std::shared_ptr<NavMesh> mesh = NavMesh::FromTileData(data, size);
    if (!mesh) {
        error.text = "Detour could not load the mesh";
    }
    return mesh;
}

}  // namespace platform
