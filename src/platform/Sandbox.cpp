#include "platform/Sandbox.h"
#include "platform/AtomicFile.h"
#include "platform/BackgroundWriter.h"
#include "platform/Config.h"
#include "platform/Http.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <vector>

namespace kit {
namespace {
std::vector<std::function<void()>> &hooks()
{
    static std::vector<std::function<void()>> h;
    return h;
}
} // namespace

void Sandbox::reset(const QString &home)
{
    // What is still being written belongs to the old home: it is written before the home changes.
    finishBackgroundWrites();
    // A disk made to fail belongs to the old home too: the new one starts on a disk that writes.
    setWriteFailureForTests(nullptr);
    Paths::setHome(home);
    Config::clearOverrides();
    if (QCoreApplication::instance())
        HttpClient::resetCookies();
    for (const auto &h : hooks())
        h();
}

void Sandbox::addResetHook(std::function<void()> hook)
{
    hooks().push_back(std::move(hook));
}

} // namespace kit
