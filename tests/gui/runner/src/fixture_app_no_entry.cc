// An app library without the entry symbol.
extern "C" __attribute__((visibility("default"))) int tilvesen_something_else() { return 0; }
