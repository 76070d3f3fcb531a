# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The render tool's workings are a library of their own, so that the
# benchmarks time the same code the tool runs.
add_library (sorvadine-render-core STATIC
    render/RenderOptions.cpp
    render/Renderer.cpp
    render/EventLineWriter.cpp
    render/MidiFileWriter.cpp
    render/RenderSummary.cpp)
target_link_libraries (sorvadine-render-core PUBLIC Sorvadine)

add_executable (sorvadine-render render/main.cpp)
target_link_libraries (sorvadine-render PRIVATE sorvadine-render-core)

# The version printed by --version is the project's, like the packages'.
target_compile_definitions (sorvadine-render PRIVATE SORVADINE_VERSION="${PROJECT_VERSION}")
