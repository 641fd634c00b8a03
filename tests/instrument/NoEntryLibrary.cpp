// A library that loads but has no zunaOpcode: the instrument must refuse it.
extern "C" __attribute__((visibility("default"))) int notTheEngineEntry() { return 0; }
