#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace testing_support {

// Writes every hook it receives, tagged with its name, into a shared journal.
class Recorder : public platform::Component {
public:
    FREEZESHOT_COMPONENT(Recorder)

    static std::vector<std::string>& Journal() {
        static std::vector<std::string> journal;
        return journal;
    }

    void DescribeFields(platform::FieldVisitor& fields) override {
        fields.Field("label", label);
        fields.Field("order", order);
        fields.Field("speed", speed);
        fields.Field("other", other);
        fields.Field("others", others);
    }
    int ExecutionOrder() const override { return order; }

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }

    void Note(const std::string& what) { Journal().push_back(label + "." + what); }

    std::string label = "r";
    int order = 0;
    float speed = 1.0f;
    platform::Ref<platform::GameObject> other;
    std::vector<platform::Ref<Recorder>> others;
};

}  // namespace testing_support
