#pragma once

#include "hosts.h"
#include "journal.h"
#include "pages.h"
#include "scenario.h"
#include "sign_in_desk.h"

namespace tilvesen::stand_in {

// Everything the site and the control interface share; both run on the one main loop.
struct ServiceState {
  ServiceState() : pages(hosts), scenario(Scenario::Defaults(hosts)) {}

  Hosts hosts;
  Pages pages;
  Scenario scenario;
  Journal journal;
  SignInDesk desk;
};

}  // namespace tilvesen::stand_in
