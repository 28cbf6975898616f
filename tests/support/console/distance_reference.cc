// Distance texts from the C library's digits, for the tests: plain string work, no shortcuts.
#include "support/console/distance_reference.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

namespace trek {
namespace {

/// A positive value as 0.digits x 10^power; no zero before the digits.
struct Decimal {
  std::string digits;
  int power;
};

/// The first 17 significant digits of the exact value of x (positive,
/// finite), cut off. The C library writes a double's digits rounded in the
/// current rounding direction, and a float is exactly a double; toward zero,
/// the digits past the 17th are cut off.
Decimal leading17(float x) {
  char buf[40];
  const int mode = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  std::snprintf(buf, sizeof buf, "%.16e", static_cast<double>(x));
  std::fesetround(mode);
  return {std::string(1, buf[0]) + std::string(buf + 2, buf + 18),
          std::atoi(std::strchr(buf, 'e') + 1) + 1};
}

/// Keeps the first n digits, rounded half up on the next one, and drops
/// trailing zeros; a carry out of the first digit raises the power.
void roundHalfUp(Decimal& d, std::size_t n) {
  if (d.digits.size() > n) {
    const bool up = d.digits[n] >= '5';
    d.digits.resize(n);
    std::size_t i = n;
    while (up && i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    if (up && i == 0) {
      d.digits.insert(d.digits.begin(), '1');
      d.digits.pop_back();
      ++d.power;
    } else if (up) {
      ++d.digits[i - 1];
    }
  }
  const std::size_t last = d.digits.find_last_not_of('0');
  d.digits.erase(last == std::string::npos ? 0 : last + 1);
}

std::string plainNotation(const std::string& sign, const Decimal& d) {
  const int n = static_cast<int>(d.digits.size());
  const int p = d.power;
  if (p <= 0) return sign + "." + std::string(-p, '0') + d.digits;
  if (p < n) return sign + d.digits.substr(0, p) + "." + d.digits.substr(p);
  return sign + d.digits + std::string(p - n, '0');
}

std::string exponentNotation(const std::string& sign, const Decimal& d) {
  std::string text = sign + d.digits.substr(0, 1);
  if (d.digits.size() > 1) text += "." + d.digits.substr(1);
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%+03d", d.power - 1);
  return text + exponent;
}

/// Whether a shortened text reads back as a number the full one could be: within the 32-bit
/// range, and 0 exactly when the full text reads as 0.
bool readsAlike(const std::string& shortened, const std::string& full) {
  const float v = nearestValue(shortened);
  return std::isfinite(v) && (v == 0.0f) == (nearestValue(full) == 0.0f);
}

/// The log file's form of a text longer than 10 characters, and its digits.
std::string storedForm(const std::string& sign, const std::string& full, const Decimal& d) {
  if (const std::string plain = plainNotation(sign, d); plain.size() <= 10) return plain;
  if (d.digits.size() <= 4) return exponentNotation(sign, d);
  // The two four-digit neighbours of the seven digits.
  Decimal down{d.digits.substr(0, 4), d.power};
  Decimal up{std::to_string(std::atoi(down.digits.c_str()) + 1), d.power};
  if (up.digits.size() > 4) up = {"1", d.power + 1};
  roundHalfUp(down, 4);
  roundHalfUp(up, 4);
  const bool halfUp = d.digits[4] >= '5';
  const std::string first = exponentNotation(sign, halfUp ? up : down);
  if (readsAlike(first, full)) return first;
  const std::string second = exponentNotation(sign, halfUp ? down : up);
  if (readsAlike(second, full)) return second;
  return first;  // never needed: one of the two neighbours always reads back
}

}  // namespace

MilesTexts referenceTexts(float x) {
  if (x == 0.0f) return {" 0", " 0", " 0"};
  if (std::isnan(x)) return {" NAN", " NAN", " NAN"};
  const std::string sign = x < 0.0f ? "-" : " ";
  if (std::isinf(x)) return {sign + "INF", sign + "INF", sign + "INF"};
  Decimal d = leading17(std::fabs(x));
  roundHalfUp(d, 16);
  roundHalfUp(d, 7);
  MilesTexts texts;
  texts.plain = plainNotation(sign, d);
  const int n = static_cast<int>(d.digits.size());
  texts.text = d.power - n >= -7 && d.power <= 7 ? texts.plain : exponentNotation(sign, d);
  texts.stored = texts.text.size() <= 10 ? texts.text : storedForm(sign, texts.text, d);
  return texts;
}

float nearestValue(const std::string& text) {
  const float v = std::strtof(text.c_str(), nullptr);
  return std::fabs(v) < std::numeric_limits<float>::min() ? 0.0f : v;
}

Sweep sweepOnCores(std::uint64_t count, unsigned maxThreads,
                   const std::function<std::string(std::uint64_t)>& check) {
  constexpr std::uint64_t kChunk = 4096;
  std::atomic<std::uint64_t> next{0};
  std::mutex found;
  Sweep sweep;
  std::vector<std::thread> workers;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, maxThreads);
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (std::uint64_t first = next.fetch_add(kChunk); first < count;
           first = next.fetch_add(kChunk)) {
        for (std::uint64_t i = first; i < std::min(count, first + kChunk); ++i) {
          std::string fault = check(i);
          if (fault.empty()) continue;
          const std::lock_guard<std::mutex> hold(found);
          if (++sweep.faults <= 10) sweep.first.push_back(std::move(fault));
        }
      }
    });
  }
  for (auto& w : workers) w.join();
  return sweep;
}

}  // namespace trek
