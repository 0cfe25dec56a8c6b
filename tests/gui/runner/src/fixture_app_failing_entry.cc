#include "engine/embedding.h"

// An app library whose entry reports that it could not start.
extern "C" __attribute__((visibility("default"))) int tilvesen_app_main(tilvesen::engine::AppContext*) { return 1; }
