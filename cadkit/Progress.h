#pragma once

#include "cadkit/DrawingSource.h"

#include <cstddef>

namespace cadkit {

// Reports a write's progress: stage 0 once, stage 1 whenever the whole percent changes, stage 2 once.
class ProgressReporter
{
public:
    ProgressReporter(const WriteProgress& progress, std::size_t total)
        : m_progress(progress)
        , m_total(total)
    {
    }

    void start()
    {
        report(0, 0);
        report(1, 0);
    }
    void step(std::size_t done)
    {
        const int percent = m_total == 0 ? 100 : static_cast<int>(done * 100 / m_total);
        if (percent != m_percent) {
            m_percent = percent;
            report(1, percent);
        }
    }
    void finish()
    {
        step(m_total);
        report(2, 100);
    }

private:
    void report(int stage, int percent) const
    {
        if (m_progress)
            m_progress(stage, percent);
    }

    const WriteProgress& m_progress;
    std::size_t m_total;
    int m_percent = 0;
};

} // namespace cadkit
