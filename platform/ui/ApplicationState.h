#pragma once
// Whether the application object stands: it is built at its first use and destroyed with the other
// static objects when the process ends. Code that runs after those (a library's unload functions at
// process exit) must not reach it then.

namespace ui {

// True between the application object's construction and its destruction.
bool ApplicationAlive();

}  // namespace ui
