#include "platform/audio/ClipRecipe.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <string>

#include "platform/core/JsonFields.h"

namespace platform {
namespace {

using nlohmann::json;

// ln(1000): an exponential that falls by this much has lost 60 dB.
constexpr double kSixtyDb = 6.907755278982137;
// Layers are rendered until they are 80 dB down.
constexpr double kTailFactor = 80.0 / 60.0;

// Reads one JSON object of a recipe, remembering which keys it used so
// anything left over (a typo) is refused rather than silently ignored.
class Reader {
public:
    Reader(const json& value, std::string path, const std::string& file)
        : _value(value), _path(std::move(path)), _file(file) {
        if (!_value.is_object()) {
            Fail(_path, "expected an object");
        }
    }

    [[noreturn]] void Fail(const std::string& where, const std::string& problem) const {
        throw DataError(_file, where, problem);
    }
    std::string Path(const char* key) const { return _path + "/" + key; }
    const std::string& File() const { return _file; }

    const json* Find(const char* key) {
        _used.insert(key);
        auto it = _value.find(key);
        return it != _value.end() ? &*it : nullptr;
    }

    double Number(const char* key, double fallback, double low, double high) {
        const json* value = Find(key);
        if (value == nullptr) {
            return fallback;
        }
        if (!value->is_number()) {
            Fail(Path(key), "expected a number");
        }
        const double number = value->get<double>();
        if (!(number >= low && number <= high)) {
            Fail(Path(key), "expected a number from " + Text(low) + " to " + Text(high));
        }
        return number;
    }
    double Required(const char* key, double low, double high) {
        if (_value.find(key) == _value.end()) {
            Fail(Path(key), "missing");
        }
        return Number(key, 0.0, low, high);
    }
    bool Bool(const char* key, bool fallback) {
        const json* value = Find(key);
        if (value == nullptr) {
            return fallback;
        }
        if (!value->is_boolean()) {
            Fail(Path(key), "expected true or false");
        }
        return value->get<bool>();
    }
    // The index of the chosen name in `names`.
    int Choice(const char* key, int fallback, std::initializer_list<const char*> names) {
        const json* value = Find(key);
        if (value == nullptr) {
            if (fallback < 0) {
                Fail(Path(key), "missing");
            }
            return fallback;
        }
        std::string list;
        int index = 0;
        for (const char* name : names) {
            if (value->is_string() && value->get<std::string>() == name) {
                return index;
            }
            list += (index++ == 0 ? "" : ", ") + std::string(name);
        }
        Fail(Path(key), "expected one of " + list);
    }
    void Finish() const {
        for (const auto& [key, value] : _value.items()) {
            if (_used.count(key) == 0) {
                Fail(_path + "/" + key, "unknown key");
            }
        }
    }

private:
    static std::string Text(double number) {
        std::string text = std::to_string(number);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
        return text;
    }

    const json& _value;
    std::string _path;
    const std::string& _file;
    std::set<std::string> _used;
};

ClipRecipe::Envelope ReadEnvelope(Reader& reader) {
    ClipRecipe::Envelope e;
    e.attack = reader.Number("attack", e.attack, 0.0, 10.0);
    e.hold = reader.Number("hold", e.hold, 0.0, 10.0);
    e.decay = reader.Number("decay", e.decay, 0.0, 30.0);
    e.sustain = reader.Number("sustain", e.sustain, 0.0, 1.0);
    e.duration = reader.Number("duration", e.duration, 0.0, 30.0);
    e.release = reader.Number("release", e.release, 0.0, 30.0);
    if (e.sustain > 0.0 && e.duration < 0.0) {
        reader.Fail(reader.Path("duration"), "a sustained envelope needs a duration");
    }
    reader.Finish();
    return e;
}

ClipRecipe::Filter ReadFilter(Reader& reader) {
    ClipRecipe::Filter f;
    f.type =
        static_cast<ClipRecipe::FilterType>(reader.Choice("type", -1, {"lowpass", "highpass", "bandpass"}));
    f.freq = reader.Required("freq", 10.0, 24000.0);
    f.freqEnd = reader.Number("freqEnd", f.freq, 10.0, 24000.0);
    f.sweep = reader.Number("sweep", 0.0, 0.0, 30.0);
    f.q = reader.Number("q", f.q, 0.1, 50.0);
    reader.Finish();
    return f;
}

ClipRecipe::Layer ReadLayer(Reader& reader) {
    ClipRecipe::Layer layer;
    layer.tone = reader.Choice("type", -1, {"tone", "noise"}) == 0;
    layer.start = reader.Number("start", 0.0, 0.0, ClipRecipe::kMaxLength);
    layer.gain = reader.Number("gain", 1.0, 0.0, 16.0);
    layer.pan = reader.Number("pan", 0.0, -1.0, 1.0);
    layer.drive = reader.Number("drive", 0.0, 0.0, 50.0);
    if (const json* envelope = reader.Find("envelope")) {
        Reader sub(*envelope, reader.Path("envelope"), reader.File());
        layer.envelope = ReadEnvelope(sub);
    }
    if (layer.tone) {
        layer.wave =
            static_cast<ClipRecipe::Wave>(reader.Choice("wave", 0, {"sine", "triangle", "square", "saw"}));
        layer.freq = reader.Required("freq", 1.0, 24000.0);
        layer.freqEnd = reader.Number("freqEnd", layer.freq, 1.0, 24000.0);
        layer.sweep = reader.Number("sweep", 0.0, 0.0, 30.0);
        if (const json* partials = reader.Find("partials")) {
            if (!partials->is_array() || partials->empty()) {
                reader.Fail(reader.Path("partials"), "expected a list of partials");
            }
            for (std::size_t i = 0; i < partials->size(); ++i) {
                Reader sub((*partials)[i], reader.Path("partials") + "/" + std::to_string(i), reader.File());
                ClipRecipe::Partial p;
                p.ratio = sub.Required("ratio", 0.01, 64.0);
                p.gain = sub.Number("gain", 1.0, 0.0, 16.0);
                p.decay = sub.Number("decay", 1.0, 0.01, 100.0);
                sub.Finish();
                layer.partials.push_back(p);
            }
        } else {
            layer.partials.push_back(ClipRecipe::Partial{});
        }
    } else {
        layer.color =
            static_cast<ClipRecipe::Color>(reader.Choice("color", 0, {"white", "pink", "brown", "crackle"}));
        if (layer.color == ClipRecipe::Color::Crackle) {
            layer.density = reader.Number("density", layer.density, 0.1, 20000.0);
        }
    }
    if (const json* filter = reader.Find("filter")) {
        if (filter->is_array()) {
            for (std::size_t i = 0; i < filter->size(); ++i) {
                Reader sub((*filter)[i], reader.Path("filter") + "/" + std::to_string(i), reader.File());
                layer.filters.push_back(ReadFilter(sub));
            }
        } else {
            Reader sub(*filter, reader.Path("filter"), reader.File());
            layer.filters.push_back(ReadFilter(sub));
        }
    }
    if (const json* repeat = reader.Find("repeat")) {
        Reader sub(*repeat, reader.Path("repeat"), reader.File());
        ClipRecipe::Repeat& r = layer.repeat;
        r.count = static_cast<int>(sub.Required("count", 1.0, ClipRecipe::kMaxRepeats));
        r.interval = sub.Number("interval", 0.0, 0.0, ClipRecipe::kMaxLength);
        r.jitter = sub.Number("jitter", 0.0, 0.0, 1.0);
        r.gainJitter = sub.Number("gainJitter", 0.0, 0.0, 1.0);
        r.pitchJitter = sub.Number("pitchJitter", 0.0, 0.0, 0.9);
        r.gainStep = sub.Number("gainStep", 1.0, 0.0, 2.0);
        sub.Finish();
    }
    reader.Finish();
    return layer;
}

}  // namespace

ClipRecipe ClipRecipe::Parse(const json& value, const std::string& file) {
    Reader reader(value, "", file);
    ClipRecipe recipe;
    if (const json* about = reader.Find("about"); about != nullptr && !about->is_string()) {
        reader.Fail("/about", "expected a string");
    }
    recipe.length = reader.Required("length", 0.001, ClipRecipe::kMaxLength);
    recipe.seed = static_cast<std::uint64_t>(reader.Number("seed", 1.0, 0.0, 4294967295.0));
    recipe.stereo = reader.Bool("stereo", false);
    recipe.loop = reader.Bool("loop", false);
    recipe.peak = reader.Number("peak", recipe.peak, 0.01, 1.0);
    recipe.fadeOut = reader.Number("fadeOut", recipe.fadeOut, 0.0, ClipRecipe::kMaxLength);
    recipe.drive = reader.Number("drive", 0.0, 0.0, 50.0);
    const json* layers = reader.Find("layers");
    if (layers == nullptr || !layers->is_array() || layers->empty() || layers->size() > kMaxLayers) {
        reader.Fail("/layers", "expected a list of 1 to " + std::to_string(kMaxLayers) + " layers");
    }
    for (std::size_t i = 0; i < layers->size(); ++i) {
        Reader sub((*layers)[i], "/layers/" + std::to_string(i), file);
        recipe.layers.push_back(ReadLayer(sub));
    }
    if (const json* echoes = reader.Find("echoes")) {
        if (!echoes->is_array()) {
            reader.Fail("/echoes", "expected a list of echoes");
        }
        for (std::size_t i = 0; i < echoes->size(); ++i) {
            Reader sub((*echoes)[i], "/echoes/" + std::to_string(i), file);
            Echo echo;
            echo.delay = sub.Required("delay", 0.001, 5.0);
            echo.gain = sub.Number("gain", echo.gain, 0.0, 2.0);
            echo.lowpass = sub.Number("lowpass", 0.0, 10.0, 24000.0);
            echo.pan = sub.Number("pan", 0.0, -1.0, 1.0);
            sub.Finish();
            recipe.echoes.push_back(echo);
        }
    }
    if (const json* reverb = reader.Find("reverb")) {
        Reader sub(*reverb, "/reverb", file);
        Reverb& r = recipe.reverb;
        r.on = true;
        r.mix = sub.Number("mix", r.mix, 0.0, 2.0);
        r.room = sub.Number("room", r.room, 0.0, 1.0);
        r.damp = sub.Number("damp", r.damp, 0.0, 1.0);
        r.width = sub.Number("width", r.width, 0.0, 1.0);
        r.predelay = sub.Number("predelay", 0.0, 0.0, 1.0);
        sub.Finish();
    }
    reader.Finish();
    return recipe;
}

double ClipRecipe::Envelope::Base(double t, double decayScale) const {
    if (t < attack) {
        return t / attack;
    }
    t -= attack;
    if (t < hold) {
        return 1.0;
    }
    t -= hold;
    const double fall = decay * decayScale;
    return fall > 0.0 ? sustain + (1.0 - sustain) * std::exp(-kSixtyDb * t / fall) : sustain;
}

double ClipRecipe::Envelope::Level(double t, double decayScale) const {
    if (duration < 0.0 || t < duration) {
        return Base(t, decayScale);
    }
    const double from = Base(duration, decayScale);
    return release > 0.0 ? from * std::exp(-kSixtyDb * (t - duration) / release) : 0.0;
}

double ClipRecipe::Envelope::End(double decayScale) const {
    const double natural = attack + hold + decay * decayScale * kTailFactor;
    if (duration < 0.0) {
        return natural;
    }
    const double released = duration + release * kTailFactor;
    return sustain > 0.0 ? released : std::min(natural, released);
}

}  // namespace platform
