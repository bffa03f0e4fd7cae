#pragma once
// Process state that lives in the sandbox (defaults, caches, cookies, ...). Services register a
// hook so that a new sandbox (each test gets one) starts them afresh.
#include <QString>
#include <functional>

namespace kit {

class Sandbox {
public:
    // Points the app at a new home folder and runs every reset hook.
    static void reset(const QString &home);
    static void addResetHook(std::function<void()> hook);
};

} // namespace kit
