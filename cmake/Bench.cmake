# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Benchmarks (Google Benchmark). Figures are ratios against a baseline
# measured in the same run.
find_package (benchmark REQUIRED)

add_subdirectory (bench)
