/*
 * Records requests and reports in two separately capped lists that draw on one sequence counter,
 * so entries from both can be merged in arrival order.
 */
#include "journal.h"

namespace tilvesen::stand_in {

void Journal::Append(std::deque<nlohmann::json>& list, nlohmann::json entry) {
  entry["seq"] = next_++;
  list.push_back(std::move(entry));
  // The 5001st entry pushes out the first.
  if (list.size() > kLimit) {
    list.pop_front();
  }
}

void Journal::AddRequest(nlohmann::json request) { Append(requests_, std::move(request)); }

void Journal::AddReport(nlohmann::json report) { Append(reports_, std::move(report)); }

nlohmann::json Journal::Requests() const { return nlohmann::json(requests_); }

nlohmann::json Journal::Reports() const { return nlohmann::json(reports_); }

// next_ keeps counting, so sequence numbers do not repeat after a clear.
void Journal::Clear() {
  requests_.clear();
  reports_.clear();
}

}  // namespace tilvesen::stand_in
