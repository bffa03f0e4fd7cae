#pragma once
// The base of the tests of screens and views: the sandbox the harness gave the test, the time
// scale policy, a phone-sized key window when the test wants one, and what a user sees of alerts
// and busy tips.
//
// The time scale speeds up only the app's own delays and animations (tips, button updates,
// transitions). What waits on the outside - a server's answer, the network's time-outs, the web
// engine's start - keeps its real length: a test shortens a network time-out with
// kit::HttpClient::setTimeoutScale when the time-out is the point, and makes a reply come "later"
// with a held-back FakeServer reply, never by racing a wall clock.
#include "platform/ui/ViewController.h"
#include "support/Harness.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace test {

class ScreenTest : public ::testing::Test {
public:
    // Ends running animations and runs what waits for the next loop turns (completions,
    // deferred deletions). Also for helpers that drive screens outside a fixture.
    static void settle();

protected:
    // How fast the app's own delays and animations run: at once (on the next loop turn), a
    // hundred times faster (animations end at once, a 1.5 s tip lasts 15 ms), or in real time.
    enum class Pace { Instant, Fast, Real };
    // Whether the fixture makes the key window (screens of the launched app bring their own).
    enum class KeyWindow { Own, None };

    explicit ScreenTest(Pace pace = Pace::Instant, KeyWindow keyWindow = KeyWindow::Own)
        : pace_(pace), keyWindow_(keyWindow)
    {
    }

    void SetUp() override;
    // Ends the window, then resets the sandbox: everything the test made in it (the app, shared
    // objects) goes before the fixture's own members (a FakeServer among them).
    void TearDown() override;

    // Waits for an alert on the key window, and what it says.
    static bool waitForAlert(int timeoutMs = 20000);
    static QString alertTitle();
    static QString alertMessage();
    // The text of the busy tip on the key window now (empty when there is none). A tip that may be
    // gone before the test looks is observed with test::TipRecorder instead.
    static QString hudText();
    // Whether the screen shows nothing but the panel's own background colour from the foot of
    // `above` (a view in the panel) down to the window's foot, apart from where `except` stands
    // (a bar over the panel, or null): a panel over a faded page that must not let the page's
    // ground show, where a phone's number pad stands among others.
    static ::testing::AssertionResult showsOnlyThePanelBelow(kit::View *panel, kit::View *above, kit::View *except = nullptr);

    std::unique_ptr<kit::Window> window;   // the key window, with KeyWindow::Own

private:
    Pace pace_;
    KeyWindow keyWindow_;
};

} // namespace test
