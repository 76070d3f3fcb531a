// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tests/host/PluginHost.h"

#include <gtest/gtest.h>

/** Every hosted format, for parameterised tests. */
inline auto allFormats()
{
    return testing::Values (PluginHost::Format::vst3, PluginHost::Format::lv2);
}

inline std::string formatTestName (const testing::TestParamInfo<PluginHost::Format>& info)
{
    return PluginHost::nameOf (info.param).toStdString();
}

/** Lets test failures name the format. */
inline void PrintTo (PluginHost::Format format, std::ostream* out)
{
    *out << PluginHost::nameOf (format);
}
