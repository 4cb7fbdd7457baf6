# `cmake --install`: the program (src/app), its assets, a desktop entry and an
# icon, in the usual places under the prefix; `cpack -G DEB` packages the same.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${FREEZESHOT_ASSETS_BELOW_PREFIX})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/freezeshot.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/freezeshot.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME freezeshot)
set(CPACK_PACKAGE_VENDOR "Freezeshot")
set(CPACK_PACKAGE_CONTACT "Freezeshot maintainers <maintainers@freezeshot.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "First-person sniper game: a red-light, green-light race seen from a tower")
set(CPACK_PACKAGE_DESCRIPTION
    "Contestants who move on red are marked and must be shot before they escape; a boss comes out at the end.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries the program links, found by dpkg-shlibdeps, and what
# it opens at run time besides: Mesa's drivers (OpenGL without a GPU) and the
# font that fontconfig is asked for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri, libegl1, fonts-dejavu-core")
include(CPack)
