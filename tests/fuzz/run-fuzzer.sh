#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs the state fuzzer for a bounded time from the committed seeds.
# Usage: run-fuzzer.sh FUZZER SEED_CORPUS WORK_DIR
set -eu
fuzzer=$1 seeds=$2 work=$3
seconds=${SORVADINE_FUZZ_SECONDS:-60}
# A fixed seed keeps CI runs alike; set another to explore further.
seed=${SORVADINE_FUZZ_SEED:-1}

mkdir -p "$work/fuzz-corpus" "$work/fuzz-findings"

"$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=8192 \
          -seed="$seed" -print_final_stats=1 -artifact_prefix="$work/fuzz-findings/" \
          "$work/fuzz-corpus" "$seeds"
