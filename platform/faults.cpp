#include "platform/faults.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/runtime_error.h"

namespace glrate::platform {

namespace {

std::optional<FaultKind> KindNamed(std::string_view name) {
  if (name == "open") return FaultKind::kOpen;
  if (name == "read") return FaultKind::kRead;
  if (name == "write") return FaultKind::kWrite;
  if (name == "printer") return FaultKind::kPrinter;
  return std::nullopt;
}

std::optional<int> PositiveNumber(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

void FaultInjector::Arm(FaultKind kind, int nth, int error, bool persistent) {
  plans_[static_cast<int>(kind)] = Plan{nth, error, persistent, 0};
}

void FaultInjector::Clear() { plans_ = {}; }

bool FaultInjector::Load(std::string_view faults) {
  struct Item {
    FaultKind kind;
    int nth, error;
    bool persistent;
  };
  std::vector<Item> items;
  while (!faults.empty()) {
    std::size_t comma = faults.find(',');
    std::string_view entry = faults.substr(0, comma);
    faults = comma == std::string_view::npos ? std::string_view{} : faults.substr(comma + 1);
    std::size_t first = entry.find(':');
    std::size_t second = first == std::string_view::npos ? first : entry.find(':', first + 1);
    if (second == std::string_view::npos) return false;
    std::string_view error_text = entry.substr(second + 1);
    bool persistent = !error_text.empty() && error_text.back() == '+';
    if (persistent) error_text.remove_suffix(1);
    auto kind = KindNamed(entry.substr(0, first));
    auto nth = PositiveNumber(entry.substr(first + 1, second - first - 1));
    auto error = PositiveNumber(error_text);
    if (!kind || !nth || !error) return false;
    items.push_back({*kind, *nth, *error, persistent});
  }
  for (const Item& item : items) Arm(item.kind, item.nth, item.error, item.persistent);
  return true;
}

void FaultInjector::LoadFromEnvironment() {
  const char* faults = std::getenv(kFaultEnvironment);
  if (faults == nullptr || *faults == '\0') return;
  if (!Load(faults)) std::fprintf(stderr, "%s: ignored malformed value \"%s\"\n", kFaultEnvironment, faults);
}

void FaultInjector::Check(FaultKind kind, std::source_location where) {
  Plan& plan = plans_[static_cast<int>(kind)];
  if (plan.nth == 0) return;
  ++plan.count;
  if (plan.count == plan.nth || (plan.persistent && plan.count > plan.nth)) Raise(plan.error, where);
}

}  // namespace glrate::platform
