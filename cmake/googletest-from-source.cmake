# GoogleTest built from Debian's sources with the cross compiler; its own build
# gives the targets GTest::gtest and GTest::gtest_main, as find_package(GTest)
# would. Built without the project's warning options, which are for the
# project's own code.
set(googletest_source /usr/src/googletest)
if(NOT EXISTS ${googletest_source}/CMakeLists.txt)
  message(FATAL_ERROR "The cross build's tests need GoogleTest's sources in ${googletest_source} "
                      "(Debian package googletest); bash scripts/setup --windows installs them")
endif()
get_directory_property(project_compile_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${googletest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${project_compile_options}")
