#pragma once

#include <functional>

class QObject;

// Runs `function` in the thread of `target` and returns once it has run, while
// the calling thread keeps processing its own events. With a null target the
// Qt application object is the target, created first if the process has none.
// False when the call could not be posted.
bool invokeFunction(const std::function<void()>& function, QObject* target);
