#pragma once

#include <array>

#include "platform/core/Math.h"

namespace navtest {

// The 100 x 300 race course that the navigation benchmark times and the
// surface tests check for holes: side walls, a few blocks and some turned
// walls across the course. One table, so both look at the same course.
struct CourseBox {
    platform::Vec3 position;
    platform::Vec3 size;
    float yaw;
};

inline constexpr float kCourseHalfWidth = 50.0f;
inline constexpr float kCourseHalfLength = 150.0f;

inline constexpr std::array<CourseBox, 16> kCourseObstacles{{
    {{-kCourseHalfWidth, 1.5f, 0.0f}, {1.0f, 3.0f, 2.0f * kCourseHalfLength}, 0.0f},
    {{kCourseHalfWidth, 1.5f, 0.0f}, {1.0f, 3.0f, 2.0f * kCourseHalfLength}, 0.0f},
    {{-30.0f, 1.0f, -90.0f}, {4.0f, 2.0f, 4.0f}, 0.0f},
    {{0.0f, 1.0f, -80.0f}, {6.0f, 2.0f, 3.0f}, 20.0f},
    {{28.0f, 1.0f, -95.0f}, {3.0f, 2.0f, 5.0f}, 0.0f},
    {{-20.0f, 1.0f, -40.0f}, {14.0f, 2.0f, 1.0f}, 0.0f},
    {{20.0f, 1.0f, -30.0f}, {14.0f, 2.0f, 1.0f}, -30.0f},
    {{0.0f, 1.0f, 0.0f}, {8.0f, 2.0f, 8.0f}, 45.0f},
    {{-35.0f, 1.0f, 10.0f}, {5.0f, 2.0f, 5.0f}, 10.0f},
    {{35.0f, 1.0f, 20.0f}, {5.0f, 2.0f, 5.0f}, 0.0f},
    {{-10.0f, 1.0f, 50.0f}, {20.0f, 2.0f, 1.0f}, 15.0f},
    {{25.0f, 1.0f, 60.0f}, {3.0f, 2.0f, 3.0f}, 0.0f},
    {{-25.0f, 1.0f, 90.0f}, {3.0f, 2.0f, 3.0f}, 30.0f},
    {{10.0f, 1.0f, 100.0f}, {12.0f, 2.0f, 1.0f}, -10.0f},
    {{0.0f, 1.0f, 120.0f}, {2.0f, 2.0f, 2.0f}, 0.0f},
    {{-40.0f, 1.0f, 125.0f}, {4.0f, 2.0f, 2.0f}, 0.0f},
}};

}  // namespace navtest
