// The stand-in service's control input: a request body read as JSON and then as a scenario.
// Refusals always explain themselves; nothing throws.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "stand-in-service/json_input.h"
#include "stand-in-service/scenario.h"

using namespace tilvesen::stand_in;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto input = ParseJsonInput(body);
  if (!input) {
    return 0;
  }
  // Built once and reused by later inputs, since nothing here changes it.
  static const Hosts hosts;
  std::string error;
  auto scenario = Scenario::Parse(*input, hosts, error);
  if (!scenario) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(scenario->faults.size() <= 64);
  for (const Fault& fault : scenario->faults) {
    FUZZ_CHECK(IsAcceptablePath(fault.path));
    FUZZ_CHECK(fault.status >= 200 && fault.status <= 599);
    FUZZ_CHECK(fault.delayMs >= 0 && fault.delayMs <= 120000);
  }
  // The loop walks a copy, so a change TakeFault makes to scenario->faults cannot upset the
  // iteration. The temporary lives until the loop ends because the range refers to its member.
  for (const Fault& fault : Scenario(*scenario).faults) {
    // A fault that names no host is asked for on the main one. Coming back empty-handed is
    // accepted only when the fault carries a remaining count.
    const auto taken = scenario->TakeFault(fault.host.value_or(hosts.main), fault.path);
    FUZZ_CHECK(taken.has_value() || fault.remaining.has_value());
  }
  return 0;
}
