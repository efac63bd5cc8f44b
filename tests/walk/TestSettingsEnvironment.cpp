// The settings and data this executable's tests write stay in a temporary folder, as in the foundation's.
#include "../foundation/TestSettingsEnvironment.cpp"
