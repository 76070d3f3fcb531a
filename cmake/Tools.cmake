add_executable (sorvadine-render
    tools/render/main.cpp
    tools/render/RenderOptions.cpp
    tools/render/Renderer.cpp)
target_link_libraries (sorvadine-render PRIVATE Sorvadine)
