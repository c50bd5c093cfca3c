# Installing the simulator: `cmake --install BUILD --prefix P` and the Debian package made by cpack.
#
#   P/bin/springboard-sim
#   P/lib/springboard-sim/libtandro-sim.so            the platform, private to the simulator
#   P/lib/springboard-sim/package/...                 the device package tree, Tandro.dylib included
#   P/lib/springboard-sim/springboard-files/...       SpringBoard's own pictures
#
# The program finds the trees from its own place, so the prefix can be anything; the platform
# library is found through an $ORIGIN-relative run path.
include(GNUInstallDirs)

set(SBSIM_LIB_DIR lib/springboard-sim)
set(SBSIM_LIBRARY_FOLDER ${SBSIM_LIB_DIR}/package/Library/MobileSubstrate/DynamicLibraries)

set_target_properties(springboard-sim PROPERTIES INSTALL_RPATH "$ORIGIN/../${SBSIM_LIB_DIR}")
# Tandro.dylib is loaded into a process that already holds the platform, so it needs no run path;
# neither does the platform.
set_target_properties(tandro-sim Tandro PROPERTIES INSTALL_RPATH "")

install(TARGETS springboard-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tandro-sim LIBRARY DESTINATION ${SBSIM_LIB_DIR} NAMELINK_SKIP)
install(TARGETS Tandro LIBRARY DESTINATION ${SBSIM_LIBRARY_FOLDER} NAMELINK_SKIP)
# The rest of the package tree (the loader filter, the pictures) as the build lays it out, without
# CMake's bookkeeping that shares its folder.
install(DIRECTORY ${CMAKE_BINARY_DIR}/package/ DESTINATION ${SBSIM_LIB_DIR}/package
        PATTERN CMakeFiles EXCLUDE
        PATTERN cmake_install.cmake EXCLUDE
        PATTERN CTestTestfile.cmake EXCLUDE
        PATTERN Makefile EXCLUDE
        PATTERN Tandro.dylib EXCLUDE)
install(DIRECTORY ${CMAKE_BINARY_DIR}/springboard-files/ DESTINATION ${SBSIM_LIB_DIR}/springboard-files)

# The Debian package: `cpack` in the build folder makes springboard-sim_VERSION_amd64.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME springboard-sim)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Tandro developers <tandro@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Simulated iOS 5/6 SpringBoard that runs the Tandro extension")
set(CPACK_PACKAGE_DESCRIPTION "springboard-sim boots a simulated iPhone, iPod touch or iPad running iOS 5 or 6, \
loads the Tandro launcher panel into its SpringBoard, plays scenarios, checks expectations and renders the screen.")
# Debugging information stays in the build; the package carries what runs.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
# Dependencies on the runtime libraries are computed from the binaries; the platform library is the
# package's own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# (The device tree's build target is called package-tree: CPack owns the name "package".)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_BINARY_DIR}/_CPack_Packages/Linux/DEB/springboard-sim-${PROJECT_VERSION}-Linux/usr/${SBSIM_LIB_DIR})
include(CPack)
