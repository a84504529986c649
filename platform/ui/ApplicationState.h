#pragma once
// The application object's lifetime. It is built at its first use and, by default, destroyed with
// the other static objects when the process ends. A library that a host may keep loaded until the
// process ends (glibc keeps a library mapped once a thread-local object of it was built, whatever
// dlclose asks) leaves the application object to the process instead: at that point the registries
// its objects would leave on destruction, and the host's sessions, may be gone already. Such a
// library destroys it itself while it is unloaded for real.

namespace ui {

// From now on the end of the process leaves the application object and what it owns in place.
void LeaveApplicationToTheProcess();

// Destroys the application object now, with what it owns (a library's unload); a later
// Application() builds a new one.
void DestroyApplication();

}  // namespace ui
