#pragma once

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameRun.h"
#include "platform/core/Math.h"
#include "platform/ui/UiRect.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace play_test {

// A PNG the program wrote, with rows flipped so (0, 0) is the bottom-left
// corner, as the game's screen points are.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    static std::optional<Picture> Load(const std::filesystem::path& file) {
        int w = 0;
        int h = 0;
        int channels = 0;
        unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 3);
        if (data == nullptr) {
            return std::nullopt;
        }
        Picture picture{w, h, std::vector<unsigned char>(static_cast<size_t>(w * h * 3))};
        for (int y = 0; y < h; ++y) {
            std::copy_n(data + static_cast<size_t>((h - 1 - y) * w * 3), w * 3,
                        picture.rgb.begin() + static_cast<long>(y * w * 3));
        }
        stbi_image_free(data);
        return picture;
    }

    platform::Vec3 At(int x, int y) const {
        const unsigned char* p = &rgb[static_cast<size_t>((y * width + x) * 3)];
        return platform::Vec3(p[0], p[1], p[2]);
    }

    // Mean colour over a rectangle of screen pixels.
    platform::Vec3 Mean(platform::UiRect rect) const {
        platform::Vec3 sum{0.0f};
        int count = 0;
        for (int y = std::max(0, int(rect.min.y)); y < std::min(height, int(rect.max.y)); ++y) {
            for (int x = std::max(0, int(rect.min.x)); x < std::min(width, int(rect.max.x)); ++x) {
                sum += At(x, y);
                ++count;
            }
        }
        return count > 0 ? sum / float(count) : sum;
    }

    // Pixels in the rectangle for which `test(r, g, b)` holds.
    template <typename Test>
    int Count(platform::UiRect rect, Test test) const {
        int count = 0;
        for (int y = std::max(0, int(rect.min.y)); y < std::min(height, int(rect.max.y)); ++y) {
            for (int x = std::max(0, int(rect.min.x)); x < std::min(width, int(rect.max.x)); ++x) {
                const platform::Vec3 p = At(x, y);
                count += test(int(p.r), int(p.g), int(p.b)) ? 1 : 0;
            }
        }
        return count;
    }
};

inline float Brightness(platform::Vec3 colour) {
    return (colour.r + colour.g + colour.b) / 3.0f;
}

inline platform::UiRect Shrunk(platform::UiRect rect, float fraction) {
    const platform::Vec2 inset = rect.Size() * fraction * 0.5f;
    return {rect.min + inset, rect.max - inset};
}

// One windowed run of the game scene at 1280 x 720, rendered offscreen from
// a script and photographed at the given game times, with its trace. Every
// frame steps a sixtieth of a second of game time, so a slow or loaded
// machine takes the same pictures of the same run, only later.
struct PhotographedRun {
    static constexpr const char* kStep = "0.016666666666666666";

    struct Shot {
        double time;
        std::optional<Picture> picture;
    };

    testing_support::TempDir dir;
    testing_support::ProgramResult result;
    std::vector<Shot> shots;
    std::vector<nlohmann::json> trace;

    PhotographedRun(const std::string& script, double seconds, const std::vector<double>& times,
                    const std::vector<std::string>& extra = {}) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("LP_NUM_THREADS", "2", 0);
        const auto scriptFile = dir.Write("script.jsonl", script);
        std::vector<std::string> args = {"play",
                                         "--size",
                                         "1280x720",
                                         "--start-scene",
                                         "1",
                                         "--seed",
                                         "3",
                                         "--assets",
                                         scene_test::AssetsDir().string(),
                                         "--script",
                                         scriptFile.string(),
                                         "--trace",
                                         (dir.Path() / "trace.jsonl").string(),
                                         "--seconds",
                                         std::to_string(seconds),
                                         "--dt",
                                         kStep};
        // Quiet unless the run asks for a level of its own.
        if (std::find(extra.begin(), extra.end(), "--log-level") == extra.end()) {
            args.insert(args.end(), {"--log-level", "error"});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        // Nothing is kept unless the run names a save of its own.
        if (std::find(extra.begin(), extra.end(), "--prefs") == extra.end()) {
            args.insert(args.end(), {"--prefs", ":memory:"});
        }
        for (double t : times) {
            args.push_back("--screenshot");
            args.push_back(std::to_string(t) + ":" + (dir.Path() / (std::to_string(t) + ".png")).string());
        }
        result = testing_support::RunProgram(FREEZESHOT_EXE, args);
        for (double t : times) {
            shots.push_back({t, Picture::Load(dir.Path() / (std::to_string(t) + ".png"))});
        }
        std::ifstream lines(dir.Path() / "trace.jsonl");
        for (std::string line; std::getline(lines, line);) {
            trace.push_back(nlohmann::json::parse(line));
        }
    }

    const Picture& At(double time) const {
        for (const Shot& shot : shots) {
            if (std::abs(shot.time - time) < 1e-6 && shot.picture) {
                return *shot.picture;
            }
        }
        throw std::runtime_error("no shot at " + std::to_string(time));
    }

    // Game time of the first trace event whose fields all match, or -1.
    double TimeOf(const nlohmann::json& match) const {
        for (const nlohmann::json& event : trace) {
            bool all = true;
            for (const auto& [key, value] : match.items()) {
                all = all && event.contains(key) && event[key] == value;
            }
            if (all) {
                return event["t"].get<double>();
            }
        }
        return -1.0;
    }
};

}  // namespace play_test
