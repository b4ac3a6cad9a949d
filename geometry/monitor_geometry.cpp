#include "geometry/monitor_geometry.h"

#include <algorithm>
#include <charconv>

namespace {

template <typename Int>
bool readNumber(std::string_view& text, Int& value) {
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool readOffset(std::string_view& text, std::int64_t& value) {
  if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
  bool negative = text.front() == '-';
  text.remove_prefix(1);
  if (text.empty() || text.front() == '-' || !readNumber(text, value)) return false;
  if (negative) value = -value;
  return true;
}

}  // namespace

bool parseMonitorOption(std::string_view text, std::int32_t& number, MonitorGeometry& geometry,
                        std::string& error) {
  const std::string original(text);
  error = "--monitor takes N=WIDTHxHEIGHT[+X+Y], not '" + original + "'";
  if (!readNumber(text, number) || text.empty() || text.front() != '=') return false;
  text.remove_prefix(1);
  if (!readNumber(text, geometry.width) || text.empty() ||
      (text.front() != 'x' && text.front() != 'X'))
    return false;
  text.remove_prefix(1);
  if (!readNumber(text, geometry.height)) return false;
  if (geometry.width <= 0 || geometry.height <= 0 || geometry.width > largestMonitorSide ||
      geometry.height > largestMonitorSide) {
    error = "--monitor " + original + ": width and height must be from 1 to 1000000 pixels";
    return false;
  }
  if (!text.empty()) {
    std::int64_t x = 0;
    std::int64_t y = 0;
    if (!readOffset(text, x) || !readOffset(text, y) || !text.empty()) return false;
    if (x < -farthestMonitorOrigin || x > farthestMonitorOrigin || y < -farthestMonitorOrigin ||
        y > farthestMonitorOrigin) {
      error = "--monitor " + original + ": an origin must lie within 1000000000 pixels of 0";
      return false;
    }
    geometry.x = x;
    geometry.y = y;
  }
  error.clear();
  return true;
}

std::vector<MonitorSetting> readMonitorSettings(std::string_view text) {
  constexpr std::string_view separators = ";, \t\r\n";
  std::vector<MonitorSetting> settings;
  for (std::size_t at = 0; (at = text.find_first_not_of(separators, at)) != text.npos;) {
    const std::size_t end = std::min(text.find_first_of(separators, at), text.size());
    MonitorSetting& s = settings.emplace_back();
    s.text = text.substr(at, end - at);
    parseMonitorOption(s.text, s.number, s.geometry, s.error);
    at = end;
  }
  return settings;
}

std::map<std::int32_t, MonitorGeometry> arrangeMonitors(
    const std::set<std::int32_t>& used, const std::map<std::int32_t, MonitorGeometry>& given) {
  std::map<std::int32_t, MonitorGeometry> monitors;
  for (std::int32_t number : used) monitors[number] = MonitorGeometry{};
  for (const auto& [number, geometry] : given) monitors[number] = geometry;
  std::int64_t nextX = 0;
  for (auto& [number, geometry] : monitors) {
    if (!geometry.x) {
      geometry.x = nextX;
      geometry.y = 0;
    }
    nextX = *geometry.x + geometry.width;
  }
  return monitors;
}

namespace {

// The value of a placeholder for a monitor that has its size and origin.
Rational placeholderValue(const MonitorGeometry& m, Placeholder p) {
  switch (p) {
    case Placeholder::Left:
      return Rational::of(*m.x);
    case Placeholder::Top:
      return Rational::of(*m.y);
    case Placeholder::Right:
      return Rational::of(*m.x + m.width);
    case Placeholder::Bottom:
      return Rational::of(*m.y + m.height);
    case Placeholder::Width:
      return Rational::of(m.width);
    case Placeholder::Height:
      return Rational::of(m.height);
  }
  return {};
}

}  // namespace

PlaceholderValue placeholderValues(const std::map<std::int32_t, MonitorGeometry>& monitors) {
  return [&monitors](std::int32_t monitor, Placeholder p) {
    return placeholderValue(monitors.at(monitor), p);
  };
}

DesktopArea desktopArea(const std::map<std::int32_t, MonitorGeometry>& monitors) {
  if (monitors.empty()) return {};
  std::int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
  for (const auto& [number, m] : monitors) {
    left = std::min(left, *m.x);
    top = std::min(top, *m.y);
    right = std::max(right, *m.x + m.width);
    bottom = std::max(bottom, *m.y + m.height);
  }
  return {left, top, right - left, bottom - top};
}
