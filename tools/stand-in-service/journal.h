#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>

namespace tilvesen::stand_in {

// What the service received: requests and what its pages reported back. Bounded, oldest first out.
class Journal {
 public:
  void AddRequest(nlohmann::json request);
  void AddReport(nlohmann::json report);
  nlohmann::json Requests() const;
  nlohmann::json Reports() const;
  void Clear();

 private:
  static constexpr std::size_t kLimit = 5000;
  void Append(std::deque<nlohmann::json>& list, nlohmann::json entry);

  std::uint64_t next_ = 1;
  std::deque<nlohmann::json> requests_;
  std::deque<nlohmann::json> reports_;
};

}  // namespace tilvesen::stand_in
