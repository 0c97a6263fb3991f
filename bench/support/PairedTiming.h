#pragma once
// The benchmarks' clocks and their pairs: two sides' batches taken in turns, each side first in every
// other pair, and the median of the pairs' ratios with their spread.
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace amb::bench {

using SteadyClock = std::chrono::steady_clock;

// Pairs of two libraries' (or two folders') batches taken for one ratio: a single pair moves by a
// third with the machine's other work, so a median of fewer pairs moves by a tenth from run to run.
inline constexpr int kPairs = 11;

inline double Seconds(SteadyClock::time_point since) {
  return std::chrono::duration<double>(SteadyClock::now() - since).count();
}

// The CPU time this thread has used, in seconds: what the machine's other work does not lengthen.
inline double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Wall-clock and CPU seconds of one piece of work.
struct Timing {
  double wall = 0, cpu = 0;
};

template <typename Work>
Timing Time(Work&& work) {
  const auto wallStart = SteadyClock::now();
  const double cpuStart = ThreadSeconds();
  work();
  return {Seconds(wallStart), ThreadSeconds() - cpuStart};
}

// The median of some ratios and their spread.
struct Ratio {
  double median = 0, low = 0, high = 0;
  QString Text() const {
    return QStringLiteral("%1 (%2-%3)")
        .arg(QString::number(median, 'f', 2), QString::number(low, 'f', 2), QString::number(high, 'f', 2));
  }
};

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

inline Ratio RatioOf(const std::vector<double>& ratios) {
  if (ratios.empty()) return {};
  const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  return {Median(ratios), *low, *high};
}

// Batches of `base` and of `other` taken in turns, kPairs times while `going` holds: the median CPU
// time of each side in ms per one of its `units`, and the ratio other / base of each pair. Each side
// goes first in every other pair, so that what one batch leaves the next one (the page cache, the
// file system's work) falls on both sides alike.
struct PairedCost {
  double baseMs = 0, otherMs = 0;
  Ratio ratio;
};

template <typename Base, typename Other, typename Going>
PairedCost InTurns(Base&& base, Other&& other, double units, Going&& going) {
  std::vector<double> ratios, bases, others;
  for (int t = 0; t < kPairs && going(); ++t) {
    const bool baseFirst = t % 2 == 0;
    const Timing first = baseFirst ? base() : other();
    const Timing second = baseFirst ? other() : base();
    const Timing& b = baseFirst ? first : second;
    const Timing& o = baseFirst ? second : first;
    bases.push_back(b.cpu / units);
    others.push_back(o.cpu / units);
    ratios.push_back(o.cpu / b.cpu);
  }
  return {Median(bases) * 1000, Median(others) * 1000, RatioOf(ratios)};
}

template <typename Base, typename Other>
PairedCost InTurns(Base&& base, Other&& other, double units) {
  return InTurns(base, other, units, [] { return true; });
}

// The program's side and the floor's, the program's first when `programFirst`. Each side starts
// with the pages the other wrote on their way to the disk, so that neither meets the other's
// writing back.
template <class Program, class Replay>
void BothInTurn(bool programFirst, Program&& program, Replay&& replay) {
  const auto settled = [](auto&& side) {
    ::sync();
    side();
  };
  if (programFirst) {
    settled(program);
    settled(replay);
  } else {
    settled(replay);
    settled(program);
  }
}

}  // namespace amb::bench
