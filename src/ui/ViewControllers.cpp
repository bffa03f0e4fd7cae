/*
 * Walks the navigation stack from the root and returns the first screen whose dynamic type,
 * compared through typeid, equals type.
 */
#include "ui/ViewControllers.h"

kit::ViewController *ViewControllers::viewControllerForClass(const kit::NavigationController *navigation,
                                                             const std::type_info &type)
{
    if (!navigation)
        return nullptr;
    for (kit::ViewController *vc : navigation->viewControllers())
        if (vc && typeid(*vc) == type)
            return vc;
    return nullptr;
}
