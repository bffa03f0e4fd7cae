#pragma once
// The look of every system navigation bar (kit::NavigationBar): its drawing shows the image
// "nav_btn_bg" stretched over the whole bar, and a background image view tagged 4132, when one is
// set, stays behind every view the bar gets later. The app's main stack hides its system bar;
// this shows wherever a navigation controller's bar is visible.
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

class UINavigationBarBackgroundImage {
public:
    static constexpr int backgroundImageViewTag = 4132;
    // With an image: the tagged view covering the bar (made once) shows it, behind everything.
    // Null: the tagged view goes away (nothing happens when there is none).
    static void setBackgroundImage(kit::NavigationBar *bar, const QImage &image);
    // The bar's tagged background view, or null.
    static kit::ImageView *backgroundImageView(const kit::NavigationBar *bar);
    // Puts the tagged view back behind the bar's other views (done by itself once installed).
    static void keepBackgroundImageViewBehind(kit::NavigationBar *bar);
};

class UINavigationBarCustomImage {
public:
    // Changes every navigation bar of the application: the "nav_btn_bg" drawing and the tagged
    // background view kept at the back. Call once after the application object exists.
    static void install();
    static void uninstall();
    static bool isInstalled();
};
