// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

/** Names each case of a table of cases after its row's name, so that
    gtest's and ctest's lists say which row ran. */
struct rowName
{
    template <typename ParamInfo>
    std::string operator() (const ParamInfo& info) const
    {
        return info.param.name;
    }
};
