# The real program with a product file a test or the soak plants at run time, plus the staff
# export drive the secret leak test asks for. Declared once for the tests and the benchmarks.
include_guard(GLOBAL)
find_package(Qt6 REQUIRED COMPONENTS Test)
qt_add_executable(planted_guest_screen
    ${CMAKE_SOURCE_DIR}/tests/integration/planted_screen_main.cpp
    ${CMAKE_SOURCE_DIR}/tests/integration/planted_staff_drive.cpp)
target_link_libraries(planted_guest_screen PRIVATE gs_shell Qt6::Test)
target_include_directories(planted_guest_screen PRIVATE ${CMAKE_SOURCE_DIR}/tests)
set_target_properties(planted_guest_screen PROPERTIES ENABLE_EXPORTS ON)
