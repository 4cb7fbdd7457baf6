#pragma once

#include <string>

namespace platform {

// The file of the font the screens are drawn in, asked of fontconfig: DejaVu
// Sans Bold (fonts-dejavu-core), or the closest bold sans-serif this system
// has. Never a path fixed when the program was built, so an installed or
// copied program draws text wherever the font lives. Empty when fontconfig
// knows no font at all (text is then not drawn, and the log says why).
std::string FindUiFont();

}  // namespace platform
