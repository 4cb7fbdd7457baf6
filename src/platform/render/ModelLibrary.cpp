#include "platform/render/ModelLibrary.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/JsonFields.h"
#include "platform/data/Resources.h"

namespace platform {

// A model file:
//   {"format": 1,
//    "parts": [{"bone": "mixamorig:Spine", "mesh": "capsule", "size": [0.32, 0.5, 0.22],
//               "offset": [0, 0.1, 0], "rotation": [0, 0, 0], "slot": 1, "limb": "torso"}, ...],
//    "pivots": {"leftShin": [0, -0.45, 0]},
//    "rest": {"leftArm": [0, 0, 80]},
//    "waist": [0, 1.0, 0]}
// Each part is one primitive mesh ("box", "sphere", "capsule", "cylinder",
// "cone", "plane") of full extents `size`, placed by `offset` and `rotation`
// (Euler degrees) in the frame of its bone: an object found by name under the
// figure's root (a part without one follows the root, or the object of a
// plain mesh renderer). `slot` picks the renderer's material. `limb` says
// which part of the body a pose moves it with; by default the bone's name
// tells (LeftUpLeg is the left leg). `pivots` are the limbs' joints in their
// bone's frame (the bone's origin by default), `rest` turns a limb from the
// rig's rest to arms-at-the-sides, `waist` is where the upper body bends in
// the root's frame. Only "parts" is required; unknown keys are errors, so a
// misspelt one does not pass unnoticed.

namespace {

Vec3 ReadVec3(const nlohmann::json& value, const std::string& file, const std::string& path) {
    if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_number() ||
        !value[2].is_number()) {
        throw DataError(file, path, "expected [x, y, z]");
    }
    return Vec3(value[0].get<float>(), value[1].get<float>(), value[2].get<float>());
}

Limb ReadLimb(const std::string& name, const std::string& file, const std::string& path) {
    const std::optional<Limb> limb = LimbFromName(name);
    if (!limb) {
        throw DataError(file, path, "unknown limb \"" + name + "\"");
    }
    return *limb;
}

void CheckKeys(const nlohmann::json& object, std::initializer_list<const char*> known,
               const std::string& file, const std::string& path) {
    for (const auto& item : object.items()) {
        const std::string& key = item.key();
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; })) {
            throw DataError(file, path + "/" + key, "unknown key");
        }
    }
}

ModelPart ReadPart(const nlohmann::json& json, const std::string& file, const std::string& path) {
    if (!json.is_object()) {
        throw DataError(file, path, "a part is an object");
    }
    CheckKeys(json, {"bone", "mesh", "size", "offset", "rotation", "slot", "limb"}, file, path);
    ModelPart part;
    if (!json.contains("mesh") || !json["mesh"].is_string()) {
        throw DataError(file, path + "/mesh", "a part needs a mesh name");
    }
    const std::string meshName = json["mesh"].get<std::string>();
    const std::optional<PrimitiveMesh> mesh = PrimitiveMeshFromName(meshName);
    if (!mesh) {
        throw DataError(file, path + "/mesh",
                        "unknown mesh \"" + meshName + "\" (box, sphere, capsule, cylinder, cone, plane)");
    }
    part.mesh = *mesh;
    if (json.contains("bone")) {
        if (!json["bone"].is_string()) {
            throw DataError(file, path + "/bone", "expected a bone name");
        }
        part.bone = json["bone"].get<std::string>();
    }
    if (json.contains("size")) {
        part.size = ReadVec3(json["size"], file, path + "/size");
        if (part.size.x < 0.0f || part.size.y < 0.0f || part.size.z < 0.0f) {
            throw DataError(file, path + "/size", "sizes cannot be negative");
        }
    }
    if (json.contains("offset")) {
        part.offset = ReadVec3(json["offset"], file, path + "/offset");
    }
    if (json.contains("rotation")) {
        part.rotation = ReadVec3(json["rotation"], file, path + "/rotation");
    }
    if (json.contains("slot")) {
        if (!json["slot"].is_number_integer() || json["slot"].get<int>() < 0) {
            throw DataError(file, path + "/slot", "expected a material slot number (0 or more)");
        }
        part.slot = json["slot"].get<int>();
    }
    part.limb = LimbForBone(part.bone);
    if (json.contains("limb")) {
        if (!json["limb"].is_string()) {
            throw DataError(file, path + "/limb", "expected a limb name");
        }
        part.limb = ReadLimb(json["limb"].get<std::string>(), file, path + "/limb");
    }
    part.local = glm::translate(Mat4(1.0f), part.offset) * glm::mat4_cast(QuatFromEuler(part.rotation)) *
                 glm::scale(Mat4(1.0f), part.size);
    return part;
}

float Footprint(const std::vector<ModelPart>& parts) {
    float reach = 0.0f;
    for (const ModelPart& part : parts) {
        // The corners of the part's box, in the model's frame.
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 unit((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                            (corner & 4) ? 0.5f : -0.5f);
            const Vec4 p = part.local * Vec4(unit, 1.0f);
            reach = std::max(reach, std::max(std::fabs(p.x), std::fabs(p.z)));
        }
    }
    return reach;
}

}  // namespace

Model ModelLibrary::Parse(const nlohmann::json& document, const std::string& name, const std::string& file) {
    if (!document.is_object()) {
        throw DataError(file, "", "a model is an object with \"parts\"");
    }
    CheckKeys(document, {"format", "parts", "pivots", "rest", "waist"}, file, "");
    if (document.contains("format") && document["format"] != 1) {
        throw DataError(file, "/format", "unsupported format (expected 1)");
    }
    if (!document.contains("parts") || !document["parts"].is_array()) {
        throw DataError(file, "/parts", "a model needs a list of parts");
    }
    Model model;
    model.name = name;
    const auto& parts = document["parts"];
    for (std::size_t i = 0; i < parts.size(); ++i) {
        model.parts.push_back(ReadPart(parts[i], file, "/parts/" + std::to_string(i)));
    }
    if (document.contains("pivots")) {
        const auto& pivots = document["pivots"];
        if (!pivots.is_object()) {
            throw DataError(file, "/pivots", "expected {\"limb\": [x, y, z], ...}");
        }
        for (const auto& [key, value] : pivots.items()) {
            const Limb limb = ReadLimb(key, file, "/pivots/" + key);
            model.pivots[static_cast<std::size_t>(limb)] = ReadVec3(value, file, "/pivots/" + key);
        }
    }
    if (document.contains("rest")) {
        const auto& rest = document["rest"];
        if (!rest.is_object()) {
            throw DataError(file, "/rest", "expected {\"limb\": [x, y, z] degrees, ...}");
        }
        for (const auto& [key, value] : rest.items()) {
            const Limb limb = ReadLimb(key, file, "/rest/" + key);
            model.rest[static_cast<std::size_t>(limb)] = QuatFromEuler(ReadVec3(value, file, "/rest/" + key));
        }
    }
    if (document.contains("waist")) {
        model.waist = ReadVec3(document["waist"], file, "/waist");
    }
    model.footprint = Footprint(model.parts);
    return model;
}

const Model* ModelLibrary::Find(const Resources& resources, const std::string& name, std::string* error) {
    if (auto it = _models.find(name); it != _models.end()) {
        return it->second.get();
    }
    std::unique_ptr<Model> model;
    const std::string file = (resources.AssetsDir() / "models" / (name + ".json")).string();
    try {
        if (std::optional<nlohmann::json> document = resources.LoadJson("models/" + name)) {
            model = std::make_unique<Model>(Parse(*document, name, file));
        } else if (error != nullptr) {
            *error = file + ": no such model";
        }
    } catch (const DataError& e) {
        if (error != nullptr) {
            *error = e.what();
        }
    }
    const Model* found = model.get();
    _models.emplace(name, std::move(model));
    return found;
}

}  // namespace platform
