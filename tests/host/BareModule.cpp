// A module with none of the entry points: the host must skip each step and say so.
extern "C" {
__attribute__((visibility("default"))) int KordaBareModuleMarker = 0;
}
