# Benchmarks (Google Benchmark). Figures are ratios against a baseline
# measured in the same run.
find_package (benchmark REQUIRED)

add_subdirectory (bench)
