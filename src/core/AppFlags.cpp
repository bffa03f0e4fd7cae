/*
 * Hands out one flag set per process, reset to its defaults by a sandbox hook added once.
 */
#include "core/AppFlags.h"
#include "platform/Sandbox.h"

AppFlags &AppFlags::shared()
{
    static AppFlags flags;
    static const bool once = [] {
        kit::Sandbox::addResetHook([] { flags = AppFlags(); });
        return true;
    }();
    (void)once;
    return flags;
}
