#include "platform/render/components/RenderComponents.h"

#include "platform/data/ComponentRegistry.h"
#include "platform/render/components/Beam.h"
#include "platform/render/components/FigurePoses.h"
#include "platform/render/components/Light.h"
#include "platform/render/components/MeshRenderer.h"
#include "platform/render/components/ParticleEffect.h"
#include "platform/render/components/SkinnedMeshRenderer.h"
#include "platform/render/components/Trail.h"

namespace platform {

void RegisterRenderComponents() {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<MeshRenderer>();
    registry.Register<SkinnedMeshRenderer>();
    registry.Register<Light>();
    registry.Register<ParticleEffect>();
    registry.Register<FigurePoses>();
    registry.Register<Trail>();
    registry.Register<LaserBeam>();
    registry.Register<PulseBeam>();
}

}  // namespace platform
