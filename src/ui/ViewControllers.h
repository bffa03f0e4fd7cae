#pragma once
// The category of the navigation stack that finds a screen by its class.
#include "platform/ui/ViewController.h"

#include <typeinfo>

class ViewControllers {
public:
    // The first screen of the stack, from the root upward, whose class is exactly `type` (a screen
    // of a subclass does not count); null when there is none.
    static kit::ViewController *viewControllerForClass(const kit::NavigationController *navigation,
                                                       const std::type_info &type);
    template <class T>
    static T *viewControllerForClass(const kit::NavigationController *navigation)
    {
        return static_cast<T *>(viewControllerForClass(navigation, typeid(T)));
    }
};
