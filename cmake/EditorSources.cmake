# Editor sources: every .cpp under editor/ belongs to the shared library.
file (GLOB SORVADINE_EDITOR_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/editor/*.cpp")
target_sources (Sorvadine PRIVATE ${SORVADINE_EDITOR_SOURCES})
