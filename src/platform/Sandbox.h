#pragma once
// Process state that lives in the sandbox (defaults, caches, cookies, ...). Services register a
// hook so that a new sandbox (each test gets one) starts them afresh.
#include <QString>
#include <functional>

namespace kit {

class Sandbox {
public:
    // Waits for the writes under way (see BackgroundWriter.h), ends any write failure a test made,
    // points the app at a new home folder and runs every reset hook. The old home may be removed
    // once it returns.
    static void reset(const QString &home);
    static void addResetHook(std::function<void()> hook);
};

} // namespace kit
