# A small project of its own for the link check, copied in as a CMakeLists.txt by
# tst_widgetfree: `core` reaches the widgets only through Qt's print support, which passes;
# with -DWITH_WIDGETS=ON it also reaches them through a library of its own, which must stop
# the configuration and name the chain.
cmake_minimum_required(VERSION 3.25)
project(LinkCheckFixture LANGUAGES CXX)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport)
include(${ZV_WIDGET_FREE_MODULE})

file(WRITE ${CMAKE_BINARY_DIR}/empty.cpp "")
add_library(printing STATIC ${CMAKE_BINARY_DIR}/empty.cpp)
add_library(fx::printing ALIAS printing)
target_link_libraries(printing PUBLIC Qt6::Gui PRIVATE Qt6::PrintSupport)
add_library(windows STATIC ${CMAKE_BINARY_DIR}/empty.cpp)
target_link_libraries(windows PUBLIC Qt6::Widgets)

add_library(core STATIC ${CMAKE_BINARY_DIR}/empty.cpp)
target_link_libraries(core PUBLIC fx::printing)
if(WITH_WIDGETS)
  target_link_libraries(core PRIVATE windows)
endif()

zv_require_widget_free(core)
get_property(libraries GLOBAL PROPERTY ZV_WIDGET_FREE_LIBRARIES)
message(STATUS "widget-free libraries: ${libraries}")
