# Benchmarks (Google Benchmark). Figures are ratios against a baseline
# measured in the same run.
find_package (benchmark REQUIRED)

if (EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/bench/CMakeLists.txt")
    add_subdirectory (bench)
endif()
