/*
 * Loads a private fontconfig configuration, matches one name pattern against its fonts and returns
 * the winner's file path; a failure at any step gives an empty string.
 */
#include "platform/render/ui/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace platform {

std::string FindUiFont() {
    // A configuration of our own, destroyed here, rather than fontconfig's
    // process-wide one that lives until exit.
    std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(), FcConfigDestroy);
    if (!config) {
        return {};
    }
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(
        FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:style=Bold")), FcPatternDestroy);
    if (!pattern) {
        return {};
    }
    // FcFontMatch needs both substitutions done first: the configuration's rules, then defaults
    // for whatever is still unset.
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(
        FcFontMatch(config.get(), pattern.get(), &result), FcPatternDestroy);
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        return {};
    }
    // The path's memory belongs to the match, so it is copied into the returned string before the
    // match is destroyed.
    return reinterpret_cast<const char*>(file);
}

}  // namespace platform
