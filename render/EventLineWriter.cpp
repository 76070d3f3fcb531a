// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/EventLineWriter.h"

#include <charconv>
#include <string>

void EventLineWriter::write (const std::vector<Renderer::Event>& events, std::ostream& out)
{
    // Lines are gathered in a buffer of fixed size and handed over in large
    // pieces, so the cost grows with the number of events and nothing else.
    constexpr size_t chunkSize = 1 << 16;
    constexpr size_t longestPosition = 24; // more than the digits and sign of any 64-bit position
    static constexpr char hexDigits[] = "0123456789abcdef";

    std::string buffer;
    buffer.reserve (chunkSize + 1024);

    for (const auto& event : events)
    {
        char position[longestPosition];
        const auto end = std::to_chars (position, position + sizeof (position), event.samplePosition).ptr;
        buffer.append (position, end);

        const auto* data = event.message.getRawData();

        for (int i = 0; i < event.message.getRawDataSize(); ++i)
        {
            buffer += ' ';
            buffer += hexDigits[data[i] >> 4];
            buffer += hexDigits[data[i] & 0x0f];
        }

        buffer += '\n';

        if (buffer.size() >= chunkSize)
        {
            out.write (buffer.data(), (std::streamsize) buffer.size());
            buffer.clear();
        }
    }

    out.write (buffer.data(), (std::streamsize) buffer.size());
}
