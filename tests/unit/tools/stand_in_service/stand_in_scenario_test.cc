/*
 * Takes JSON bodies through ParseJsonInput() and then Scenario::Parse(), and checks for each row
 * of the table whether a scenario comes out or an error text does.
 */
#include <gtest/gtest.h>

#include <string>

#include "json_input.h"
#include "scenario.h"

namespace tilvesen::stand_in {
namespace {

struct ScenarioCase {
  const char* body;
  bool accepted;
};

class ScenarioInputTest : public testing::TestWithParam<ScenarioCase> {};

// A name given as another JSON type is refused with a reason, not thrown out of the parser.
TEST_P(ScenarioInputTest, RefusesWrongTypesWithAReason) {
  const auto input = ParseJsonInput(GetParam().body);
  // The bodies are well-formed JSON, so a refusal further down comes from Scenario::Parse() and
  // not from the step before it.
  ASSERT_TRUE(input.has_value());
  std::string error;
  const auto scenario = Scenario::Parse(*input, Hosts{}, error);
  EXPECT_EQ(scenario.has_value(), GetParam().accepted) << error;
  // The error text must be empty exactly when the scenario is accepted, so a refusal that gives no
  // reason fails here.
  EXPECT_EQ(error.empty(), GetParam().accepted) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScenarioInputTest,
    testing::Values(ScenarioCase{R"({"faults":[{"path":"/","kind":0}]})", false},
                    ScenarioCase{R"({"faults":[{"path":"/","kind":null}]})", false},
                    ScenarioCase{R"({"faults":[{"path":"/","kind":["slow"]}]})", false},
                    ScenarioCase{R"({"sign_in":{"redirect":5}})", false},
                    ScenarioCase{R"({"sign_in":{"redirect":{"normal":true}}})", false},
                    ScenarioCase{R"({"faults":[{"path":"/","kind":"slow"}],"sign_in":{}})", true},
                    ScenarioCase{R"({"sign_in":{"redirect":"wrong_state"}})", true}));

}  // namespace
}  // namespace tilvesen::stand_in
