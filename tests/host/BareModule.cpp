// A module with none of the entry points but its version: the host must skip each step and say so.
extern "C" __attribute__((visibility("default"))) const char* KordaVersion(void) { return "bare-1"; }
