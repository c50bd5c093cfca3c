/*
 * Registers the toolkit's runtime methods: the application's first, then the alerts' and the
 * scroll views'.
 */
#include "uikit/Registry.h"

namespace uikit {

void registerMethods() {
    detail::registerApplicationMethods();
    detail::registerAlertMethods();
    detail::registerScrollMethods();
}

}  // namespace uikit
