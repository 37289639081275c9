// A measuring aid for the GUI benchmark: with PEEKAR_STALL_PROBE set in the
// environment, a 2 ms timer runs on the user-interface thread and every gap
// between its ticks of 10 ms or more is printed to stderr with the
// CLOCK_MONOTONIC time it ended at, so that a benchmark can tell how long
// the event loop went without answering while something else happened.
#pragma once

#include <QObject>

namespace peekar {

class StallProbe : public QObject {
public:
    // Starts the probe when the environment asks for it; null otherwise.
    static StallProbe* StartIfAsked(QObject* parent);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    explicit StallProbe(QObject* parent);
    double m_last = 0;
};

}  // namespace peekar
