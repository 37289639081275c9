/*
 * Times the event loop from inside: each timer tick is compared with the one before on the
 * monotonic clock, and a late one is reported. The constructor takes the first time, so a delay
 * before the first tick counts too.
 */
#include "app/stall_probe.h"

#include <QTimerEvent>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace peekar {

namespace {

constexpr int kTickMs = 2;
constexpr double kReportedMs = 10.0;

double MonotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

StallProbe* StallProbe::StartIfAsked(QObject* parent) {
    const char* asked = std::getenv("PEEKAR_STALL_PROBE");
    // An empty value counts as not asked.
    if (!asked || !*asked) return nullptr;
    return new StallProbe(parent);
}

StallProbe::StallProbe(QObject* parent) : QObject(parent), m_last(MonotonicSeconds()) {
    startTimer(kTickMs, Qt::PreciseTimer);
}

void StallProbe::timerEvent(QTimerEvent*) {
    const double now = MonotonicSeconds();
    const double gapMs = (now - m_last) * 1000.0;
    // Moved on at every tick, so after ticks at 0, 2 and 15 ms only the 13 ms gap is printed.
    m_last = now;
    if (gapMs >= kReportedMs) {
        std::fprintf(stderr, "peekar: event-loop stall %.1f ms ending at %.6f\n", gapMs, now);
    }
}

}  // namespace peekar
