#pragma once
// Internal: what a boot sets up in the toolkit before anything runs.

namespace uikit {

// Adds the methods the toolkit's classes answer by selector (the application's queries, an alert's
// button action, a scroll view's pan action), as loading the framework does on a device, so that
// they answer from the first instant whether or not anything made one of these objects yet.
void registerMethods();

namespace detail {
void registerApplicationMethods();
void registerAlertMethods();
void registerScrollMethods();
}  // namespace detail

}  // namespace uikit
