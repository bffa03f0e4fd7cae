#pragma once
// A user's mouse wheel over a paged list, through the window: turned on down a notch at a time
// until the list asks its server for another page (past the last row the footer loads one).
//
// The turning stops once the list is loading or its server has been asked: a server on loopback
// may answer within the very notch that asked, so the loading can be over again when the notch
// returns, and a wheel that went on turning then would pull the page after it as well. Then the
// request is waited for, so that on success the server has seen it.
#include "platform/ui/TestSurface.h"
#include "platform/ui/View.h"
#include "support/FakeServer.h"
#include "support/Harness.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace test {

inline ::testing::AssertionResult wheelToNextPage(kit::View *list, const FakeServer &server, const QString &path,
                                                  const std::function<bool()> &loading)
{
    const int before = server.count(path);
    auto asked = [&] { return server.count(path) > before; };
    for (int notch = 0; notch < 40; ++notch) {
        if (::testing::AssertionResult turned = kit::TestSurface::turnWheel(list, 1); !turned)
            return turned;
        if (loading() || asked()) {
            if (waitUntil(asked))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "the list is loading, but its server was never asked at "
                                                 << path.toStdString();
        }
    }
    return ::testing::AssertionFailure() << "forty notches of the wheel asked for no page at " << path.toStdString();
}

} // namespace test
