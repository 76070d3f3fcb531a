# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Read by CPack before it makes a package (CPACK_PROJECT_CONFIG_FILE). CPack
# gives the files in its archives the time in SOURCE_DATE_EPOCH, when set:
# the source date the build was configured with.

set (ENV{SOURCE_DATE_EPOCH} "${CPACK_SORVADINE_SOURCE_DATE_EPOCH}")
