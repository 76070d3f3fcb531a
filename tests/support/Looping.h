// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <atomic>
#include <thread>

/**
    Runs a body over and over on a thread of its own until destroyed, as a
    host's audio callback or a worker thread does; rounds counts the bodies
    run so far, so that a test can wait until the thread really ran alongside.

    Header only, so that the validation host, which must not link the plug-in
    library, uses it too.
*/
class Looping
{
public:
    template <typename Body>
    explicit Looping (Body body)
        : thread ([this, body]() mutable
                  {
                      while (! stopRequested)
                      {
                          body();
                          ++rounds;
                          std::this_thread::yield();
                      } })
    {
    }

    ~Looping()
    {
        stopRequested = true;
        thread.join();
    }

    std::atomic<int> rounds { 0 };

private:
    std::atomic<bool> stopRequested { false };
    std::thread thread;
};
