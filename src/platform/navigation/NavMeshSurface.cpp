#include "platform/navigation/NavMeshSurface.h"

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavigationSystem.h"

namespace platform {

NavMeshSurface::NavMeshSurface() = default;
NavMeshSurface::~NavMeshSurface() = default;

void NavMeshSurface::DescribeFields(FieldVisitor& fields) {
    fields.Field("agentRadius", agentRadius);
    fields.Field("agentHeight", agentHeight);
    fields.Field("agentMaxClimb", agentMaxClimb);
    fields.Field("agentMaxSlope", agentMaxSlope);
    // Below these the voxels cost memory out of all proportion (the grid's
    // own limit still holds for a large map).
    fields.Field("cellSize", cellSize, kMinCellSize);
    fields.Field("cellHeight", cellHeight, kMinCellHeight);
}

NavigationSystem* NavMeshSurface::System() const {
    if (_system == nullptr) {
        _system = GetEngine().GetSystem<NavigationSystem>();
    }
    return _system;
}

void NavMeshSurface::OnEnable() {
    _needsBuild = true;
    if (NavigationSystem* system = System()) {
        system->SurfaceEnabled(*this);
    } else {
        GetLog().Error("NavMeshSurface on '" + Name() + "' is unused: the engine has no NavigationSystem");
    }
}

void NavMeshSurface::OnDisable() {
    if (NavigationSystem* system = System()) {
        system->SurfaceDisabled(*this);
    }
    _needsBuild = false;
    _mesh.reset();
}

bool NavMeshSurface::Build() {
    _needsBuild = false;
    std::vector<NavMeshBox> boxes;
    for (const NavMeshSource* source : GetGameObject().GetComponentsInChildren<NavMeshSource>()) {
        if (source->Enabled()) {
            boxes.push_back(source->WorldBox());
        }
    }
    const NavMeshBuildSettings settings{agentRadius,   agentHeight, agentMaxClimb,
                                        agentMaxSlope, cellSize,    cellHeight};
    NavMeshBuildError error;
    _mesh = NavMeshBuilder::Build(boxes, settings, error);
    if (!_mesh) {
        const std::string line = "NavMeshSurface on '" + Name() + "' has no nav mesh: " + error.text;
        GetLog().Error(line);
        if (error.tooLarge) {
            // Bad data, like a cell size refused as the file is read: the
            // program stops on it, naming the file and the field.
            GetEngine().ReportDataError(DataOrigin().empty() ? line
                                                             : DataOrigin() + "/fields/cellSize: " + line);
        }
        return false;
    }
    GetLog().Info("NavMeshSurface on '" + Name() + "' built " + std::to_string(_mesh->PolygonCount()) +
                  " polygons from " + std::to_string(boxes.size()) + " sources");
    return true;
}

int NavMeshSurface::PolygonCount() const {
    return _mesh != nullptr ? _mesh->PolygonCount() : 0;
}

}  // namespace platform
