# The render tool's workings are a library of their own, so that the
# benchmarks time the same code the tool runs.
add_library (sorvadine-render-core STATIC
    tools/render/RenderOptions.cpp
    tools/render/Renderer.cpp
    tools/render/EventLineWriter.cpp
    tools/render/MidiFileWriter.cpp
    tools/render/RenderSummary.cpp)
target_link_libraries (sorvadine-render-core PUBLIC Sorvadine)

add_executable (sorvadine-render tools/render/main.cpp)
target_link_libraries (sorvadine-render PRIVATE sorvadine-render-core)
